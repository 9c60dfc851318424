// Kestrov's blur and bilateral smoothing on one float plane, for hosts that
// keep more than a record's 8 bits a channel: width x height samples,
// row-major, whose full range is `range` (255 for grey levels, 65535 for
// 16-bit samples, the span of a float map). Parameters mean and clamp as
// for "filterBlur" and "filtersmoothbilateral" in kestrov.h; the range sigma
// and the anisotropic blur's edge sensitivity are fractions of `range`.
// Borders are replicated. out may be in; results are neither rounded nor
// clamped. Throws std::invalid_argument for an empty plane, a sample that
// is not finite, or a range that is not positive and finite.
#pragma once

#include <cstdint>

namespace kestrov {

void blurPlane(const float *in, float *out, int width, int height, std::int64_t mode,
               std::int64_t radius, double range);
void bilateralPlane(const float *in, float *out, int width, int height, float domainSigma,
                    float rangeSigma, double range);

} // namespace kestrov
