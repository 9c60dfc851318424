// "filtersmoothbilateral": float "domainSigma" in pixels and "rangeSigma" in
// units of the full grey range (1.0 = 255 levels). Red, green and blue are
// smoothed, alpha kept. Out-of-range values are clamped: domainSigma to
// 0..kMaxDomainSigma, rangeSigma to kMinRangeSigma..kMaxRangeSigma, NaN to
// the lower bound; both lower bounds leave the picture unchanged.
// Defaults before any value is set: domainSigma 3, rangeSigma 0.1.
#pragma once

#include "kestrov/filter.h"

namespace kestrov {

inline constexpr float kMaxDomainSigma = 1000.0f;
inline constexpr float kMinRangeSigma = 1e-4f;
inline constexpr float kMaxRangeSigma = 1e4f;

// The clamping of "domainSigma" and "rangeSigma".
float bilateralDomainSigma(float value);
float bilateralRangeSigma(float value);
// Whether clamped sigmas leave every picture as it is: below a tenth of a
// level's share of the range no neighbour of another level has weight, and
// below a twentieth of a pixel no neighbour at all.
bool bilateralKeepsAll(float domainSigma, float rangeSigma);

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
