#include "bilateralFilter.h"

#include "bilateral.h"

#include <algorithm>
#include <cstring>

namespace kestrov {

namespace {

float clampOrLow(float value, float low, float high)
{
    return value > low ? std::min(value, high) : low; // NaN compares false: low
}

} // namespace

bool BilateralFilter::setFloat(std::string_view name, float value)
{
    if (name == "domainSigma")
        m_domainSigma = clampOrLow(value, 0.0f, kMaxDomainSigma);
    else if (name == "rangeSigma")
        m_rangeSigma = clampOrLow(value, kMinRangeSigma, kMaxRangeSigma);
    else
        return false;
    return true;
}

void BilateralFilter::apply(const TFImage &in, TFImage &out)
{
    const double rangeLevels = double(m_rangeSigma) * 255.0;
    // Below a tenth of a level no neighbour of another level has weight,
    // and below a twentieth of a pixel no neighbour at all.
    if (rangeLevels < 0.1 || m_domainSigma < 0.05f) {
        if (out.pixels != in.pixels)
            std::memcpy(out.pixels, in.pixels, std::size_t(in.width) * std::size_t(in.height) * 4);
        return;
    }
    bilateralSmooth(in, out, m_domainSigma, rangeLevels);
}

} // namespace kestrov
