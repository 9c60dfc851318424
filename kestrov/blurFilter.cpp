/*
 * Keeps a clamped blur mode and radius and runs the blur they select. setInteger stores the
 * values; apply derives sigma from the radius and passes both images to one of three blur
 * functions.
 */
#include "kestrov/blurFilter.h"

#include "kestrov/boxBlur.h"
#include "kestrov/domainTransform.h"
#include "kestrov/gaussian.h"

#include <algorithm>
#include <cstring>

namespace kestrov {

bool BlurFilter::setInteger(std::string_view name, std::int64_t value)
{
    if (name == "mode")
        m_mode = blurMode(value);
    else if (name == "radius")
        m_radius = blurRadius(value);
    else
        return false;
    return true;
}

void BlurFilter::apply(const TFImage &in, TFImage &out)
{
    if (m_radius == 0) {
        // memcpy must not be given overlapping buffers, so an in-place call skips it.
        if (out.pixels != in.pixels)
            std::memcpy(out.pixels, in.pixels, std::size_t(in.width) * std::size_t(in.height) * 4);
        return;
    }
    const double sigma = m_radius / 3.0;
    switch (m_mode) {
    case 0: boxGaussian(in, out, sigma); break;
    case 1: domainTransformBlur(in, out, sigma); break;
    default: gaussianBlur(in, out, sigma); break;
    }
}

} // namespace kestrov
