// "filterBlur": integer "mode" (0 Fast, 1 Fast anisotropic, 2 Gaussian) and
// "radius" in pixels, sigma = radius / 3. All four channels alike; borders
// by replication. Radius 0 gives the input unchanged in every mode.
// Out-of-range values are clamped: mode to 0..2, radius to 0..kMaxRadius.
// Defaults before any value is set: mode 0, radius 0.
#pragma once

#include "kestrov/filter.h"

#include <algorithm>

namespace kestrov {

inline constexpr std::int64_t kMaxRadius = 10000;

// The clamping of "mode" and "radius".
inline int blurMode(std::int64_t value) { return int(std::clamp<std::int64_t>(value, 0, 2)); }
inline int blurRadius(std::int64_t value)
{
    return int(std::clamp<std::int64_t>(value, 0, kMaxRadius));
}

class BlurFilter final : public Filter {
public:
    bool setInteger(std::string_view name, std::int64_t value) override;

protected:
    void apply(const TFImage &in, TFImage &out) override;

private:
    int m_mode = 0;
    int m_radius = 0;
};

} // namespace kestrov
