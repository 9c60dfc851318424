// "filtersmoothbilateral": float "domainSigma" in pixels and "rangeSigma" in
// units of the full grey range (1.0 = 255 levels). Red, green and blue are
// smoothed, alpha kept. Out-of-range values are clamped: domainSigma to
// 0..kMaxDomainSigma, rangeSigma to kMinRangeSigma..kMaxRangeSigma, NaN to
// the lower bound; both lower bounds leave the picture unchanged.
// Defaults before any value is set: domainSigma 3, rangeSigma 0.1.
#pragma once

#include "filter.h"

namespace kestrov {

inline constexpr float kMaxDomainSigma = 1000.0f;
inline constexpr float kMinRangeSigma = 1e-4f;
inline constexpr float kMaxRangeSigma = 1e4f;

class BilateralFilter final : public Filter {
public:
    bool setFloat(std::string_view name, float value) override;

protected:
    void apply(const TFImage &in, TFImage &out) override;

private:
    float m_domainSigma = 3.0f;
    float m_rangeSigma = 0.1f;
};

} // namespace kestrov
