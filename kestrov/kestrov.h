/* Kestrov, the image-filter library: create a filter by name, hand it named
 * parameters, run it, delete it.
 *
 * Filters and their parameters:
 *   "invert"                 "inImage", "outImage"
 *   "filterBlur"             "inImage", "outImage", "mode" (integer 0 Fast,
 *                            1 Fast anisotropic, 2 Gaussian), "radius" (integer)
 *   "filtersmoothbilateral"  "inImage", "outImage", "domainSigma" (float, pixels),
 *                            "rangeSigma" (float, 1.0 = the full grey range)
 *
 * Contract for callers:
 * - The caller owns both image records; the library reads "inImage", writes
 *   the pixels of "outImage" in place and keeps no use of either after run.
 * - "outImage" must have the size of "inImage"; otherwise run writes nothing.
 * - An unknown filter name gives NULL. Every call with a NULL handle, an
 *   unknown parameter name or a NULL record does nothing and returns 0.
 * - No call ever lets an error escape; each returns 1 when it did its work.
 * - A handle lives until deleteFilter; deleteFilter(NULL) does nothing. */
#ifndef KESTROV_H
#define KESTROV_H

#include "tfimage.h"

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
