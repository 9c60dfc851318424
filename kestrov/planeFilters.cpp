/*
 * Applies the blur and bilateral filters to a single plane of floats instead of a picture record.
 * Each entry point first validates its input, throwing before out is written, then normalises the
 * parameters, and either copies the plane or passes it to the chosen algorithm. The range argument
 * tells how wide the sample values spread, so edge sensitivity can be scaled to it.
 */
#include "kestrov/planeFilters.h"

#include "kestrov/bilateral.h"
#include "kestrov/bilateralFilter.h"
#include "kestrov/blurFilter.h"
#include "kestrov/boxBlur.h"
#include "kestrov/domainTransform.h"
#include "kestrov/gaussian.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <stdexcept>

namespace kestrov {

namespace {

void checkPlane(const float *in, const float *out, int width, int height, double range)
{
    if (!in || !out || width <= 0 || height <= 0)
        throw std::invalid_argument("a plane to filter needs samples and a size of at least 1 x 1");
    // The negated test catches NaN as well as zero and negative ranges; infinity needs the second
    // test.
    if (!(range > 0.0) || !std::isfinite(range))
        throw std::invalid_argument("a plane's range must be positive and finite");
    const std::size_t count = std::size_t(width) * std::size_t(height);
    // One NaN or infinity would spread through recursions and running sums into other samples, so
    // the whole plane is scanned first. The size check above has to come before this read.
    if (std::find_if_not(in, in + count, [](float v) { return std::isfinite(v); }) != in + count)
        throw std::invalid_argument("a plane to filter has undefined or infinite samples");
}

void copyPlane(const float *in, float *out, int width, int height)
{
    // In-place calls already hold the result.
    if (out != in)
        std::copy_n(in, std::size_t(width) * std::size_t(height), out);
}

} // namespace

void blurPlane(const float *in, float *out, int width, int height, std::int64_t mode,
               std::int64_t radius, double range)
{
    checkPlane(in, out, width, height, range);
    const int r = blurRadius(radius);
    if (r == 0) {
        copyPlane(in, out, width, height);
        return;
    }
    // A radius of 6 gives sigma 2.
    const double sigma = r / 3.0;
    switch (blurMode(mode)) {
    case 0: boxGaussianPlane(in, out, width, height, sigma); break;
    case 1: domainTransformPlane(in, out, width, height, sigma, range); break;
    default: gaussianBlurPlane(in, out, width, height, sigma); break;
    }
}

void bilateralPlane(const float *in, float *out, int width, int height, float domainSigma,
                    float rangeSigma, double range)
{
    checkPlane(in, out, width, height, range);
    const float domain = bilateralDomainSigma(domainSigma);
    const float fraction = bilateralRangeSigma(rangeSigma);
    if (bilateralKeepsAll(domain, fraction)) {
        copyPlane(in, out, width, height);
        return;
    }
    // The range sigma is a fraction until here: 0.1 with a range of 50 becomes 5 in sample units.
    bilateralSmoothPlane(in, out, width, height, domain, double(fraction) * range, range);
}

} // namespace kestrov
