/* Kestrov, the image-filter library: create a filter by name, hand it named
 * parameters, run it, delete it.
 *
 * Filters and their parameters:
 *   "invert"                 "inImage", "outImage": 255 minus each of red,
 *                            green and blue; alpha kept.
 *   "filterBlur"             "inImage", "outImage", "mode" (integer 0 Fast,
 *                            1 Fast anisotropic, 2 Gaussian), "radius" (integer
 *                            pixels, sigma = radius / 3). All four channels
 *                            alike; radius 0 returns the input in every mode.
 *                            Fast: three running-sum boxes per axis.
 *                            Fast anisotropic: recursive domain transform that
 *                            smooths along surfaces and keeps steps; fixed edge
 *                            sensitivity, range sigma 0.1 of the full range
 *                            measured on the largest channel difference.
 *                            Gaussian: within a level of direct convolution.
 *   "filtersmoothbilateral"  "inImage", "outImage", "domainSigma" (float, pixels),
 *                            "rangeSigma" (float, 1.0 = the full grey range):
 *                            red, green and blue each smoothed by its own
 *                            levels, within a level of the direct sum; alpha
 *                            kept.
 * Every filter replicates the border pixels outwards. Cost per pixel does
 * not grow with radius or sigma.
 *
 * Parameter values out of range are clamped to the nearest meaningful one:
 * mode to 0..2, radius to 0..10000, domainSigma to 0..1000 and rangeSigma
 * to 0.0001..10000, NaN to the lower bound. The lower bounds leave the
 * picture unchanged. Unset parameters: mode 0, radius 0, domainSigma 3,
 * rangeSigma 0.1.
 *
 * Contract for callers:
 * - The caller owns both image records; the library reads "inImage", writes
 *   the pixels of "outImage" in place and keeps no use of either after run.
 * - "outImage" must have the size of "inImage"; otherwise run writes nothing.
 * - An unknown filter name gives NULL. Every call with a NULL handle, a
 *   handle already deleted, an unknown parameter name or a NULL record does
 *   nothing and returns 0; so does run while either image is missing.
 * - No call ever lets an error escape; each returns 1 when it did its work.
 * - A handle lives until deleteFilter; deleteFilter(NULL) does nothing.
 * - Filters may use several threads inside run; calls return only when
 *   all work is done. */
#ifndef KESTROV_H
#define KESTROV_H

#include "record/tfimage.h"

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define KESTROV_API __attribute__((visibility("default")))

typedef void *KestrovFilter;

KESTROV_API int32_t initialize(void);
KESTROV_API KestrovFilter createFilter(const char *name);
KESTROV_API int32_t setParameterImage(KestrovFilter filter, const char *name, TFImage *image);
KESTROV_API int32_t setParameterInteger(KestrovFilter filter, const char *name, int64_t value);
KESTROV_API int32_t setParameterFloat(KestrovFilter filter, const char *name, float value);
KESTROV_API int32_t run(KestrovFilter filter);
KESTROV_API int32_t deleteFilter(KestrovFilter filter);

#ifdef __cplusplus
}
#endif

#endif
