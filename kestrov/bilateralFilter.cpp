/*
 * Clamps each sigma as it is set, so that apply works only with finite, in-range values; apply
 * then either copies the picture through or hands it to bilateralSmooth.
 */
#include "kestrov/bilateralFilter.h"

#include "kestrov/bilateral.h"

#include <algorithm>
#include <cstring>

namespace kestrov {

namespace {

float clampOrLow(float value, float low, float high)
{
    return value > low ? std::min(value, high) : low; // NaN compares false: low
}

} // namespace

float bilateralDomainSigma(float value) { return clampOrLow(value, 0.0f, kMaxDomainSigma); }
float bilateralRangeSigma(float value) { return clampOrLow(value, kMinRangeSigma, kMaxRangeSigma); }

bool bilateralKeepsAll(float domainSigma, float rangeSigma)
{
    // The range sigma is compared in levels: its lower bound 1e-4 gives 0.0255, under the 0.1
    // limit.
    return double(rangeSigma) * 255.0 < 0.1 || domainSigma < 0.05f;
}

bool BilateralFilter::setFloat(std::string_view name, float value)
{
    if (name == "domainSigma")
        m_domainSigma = bilateralDomainSigma(value);
    else if (name == "rangeSigma")
        m_rangeSigma = bilateralRangeSigma(value);
    else
        return false;
    return true;
}

void BilateralFilter::apply(const TFImage &in, TFImage &out)
{
    if (bilateralKeepsAll(m_domainSigma, m_rangeSigma)) {
        // When filtering in place the pixels are already there, and memcpy must not be given
        // overlapping buffers.
        if (out.pixels != in.pixels)
            std::memcpy(out.pixels, in.pixels, std::size_t(in.width) * std::size_t(in.height) * 4);
        return;
    }
    // The range sigma goes in as levels: the default 0.1 becomes 25.5.
    bilateralSmooth(in, out, m_domainSigma, double(m_rangeSigma) * 255.0);
}

} // namespace kestrov
