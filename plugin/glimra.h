/* Glimra: seven vision filters over the image record (tfimage.h), for any
 * host that can call C. Load the library, resolve the exports by name.
 *
 * Common contract:
 * - Every export reads `input` and writes only the pixel bytes of `output`;
 *   it never allocates, resizes or frees a record. `input` and `output` may
 *   be the same record.
 * - Both records must be non-null, have pixels, a width and height of at
 *   least 1, at most 536870911 pixels and the same size. Otherwise the call
 *   returns at once and `output` is left untouched.
 * - An error raised by the vision library (for example an invalid parameter)
 *   is caught inside the export; `output` is then left untouched. Nothing is
 *   reported: the exports return no value.
 * - Byte k of a pixel (0 = least significant: blue, green, red, alpha) is
 *   channel k of the image worked on. Unless stated otherwise a filter works
 *   on the grey plane 0.299 * byte0 + 0.587 * byte1 + 0.114 * byte2. */
#ifndef GLIMRA_H
#define GLIMRA_H

#include "record/tfimage.h"

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(__GNUC__)
#define GLIMRA_API __attribute__((visibility("default")))
#else
#define GLIMRA_API
#endif

/* Canny edges of the grey plane, aperture 3; the thresholds may come in
 * either order (the smaller links edges, the larger finds strong ones).
 * Every output pixel is (e, e, e, e) with e = 0 or 255. */
GLIMRA_API void filterCvCanny(const TFImage *input, TFImage *output, int32_t lowThreshold,
                              int32_t highThreshold);

/* Outlines of the regions whose grey is above `threshold`, each in a colour
 * drawn from the C library's rand() (three values per contour, each AND 255:
 * byte 2, byte 1, byte 0; never seeded here) on black. `filled` != 0 fills
 * the regions. `approximate` == 1 marks the vertices of a Douglas-Peucker
 * polygon of accuracy `epsilon` (>= 0) as (0, 0, 255, 0). Byte 3 is 0. */
GLIMRA_API void filterCvContours(const TFImage *input, TFImage *output, int32_t threshold,
                                 int32_t filled, int32_t approximate, int32_t epsilon);

/* Distance D of each pixel whose grey is above `threshold` to the nearest
 * one that is not (5x5 chamfer, exact along rows and columns), shown as
 * L = round(sqrt(5000 D) + 0.5) AND 255; output (L, 255-L, 255-L, 255-L). */
GLIMRA_API void filterCvDistTransform(const TFImage *input, TFImage *output, int32_t threshold);

/* Gradient Hough circles of the grey plane (accumulator at half
 * resolution, centres at least height / 4 apart, edge threshold 200,
 * centre threshold 100), drawn over a copy of the input: a dot of radius 3
 * as (0, 255, 0, 0), then the outline as (0, 0, 255, 0). Images fewer than
 * 4 rows high leave `output` untouched. */
GLIMRA_API void filterCvHoughCircles(const TFImage *input, TFImage *output);

/* Probabilistic Hough segments of the grey plane as it is (every non-zero
 * pixel votes; 1 pixel, 1 degree, 50 votes, length >= 50, gaps <= 10),
 * drawn over a copy of the input as 1-pixel lines (0, 0, 255, 0). */
GLIMRA_API void filterCvHoughLines2(const TFImage *input, TFImage *output);

/* Log-polar resampling of all four channels around (centreX, centreY):
 * column rho = magnitude * ln(r), rows one full turn; bilinear, pixels from
 * outside the source become (0, 0, 0, 0). `inverse` != 0 maps that result
 * back to Cartesian pixels. `magnitude` is a float; above 0 is meaningful. */
GLIMRA_API void filterCvLogPolar(const TFImage *input, TFImage *output, int32_t centreX,
                                 int32_t centreY, float magnitude, int32_t inverse);

/* Mixed second derivative (x order 1, y order 1, 3x3) of the grey plane,
 * saturated to 0..255; every output pixel is (s, s, s, s). */
GLIMRA_API void filterCvSobel(const TFImage *input, TFImage *output);

#ifdef __cplusplus
}
#endif

#endif
