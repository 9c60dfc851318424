// The exact integer tests the mesher decides with: orientation, in-circle
// and a triangle's plane at a sample. Heights are integers (see
// sampleGrid.h) and the bound a fraction num / den of height steps, so the
// promise never rests on a float comparison.
#pragma once

#include <cstdint>

namespace adaptive {

__extension__ typedef __int128 Int128;

// Twice the signed area of (a, b, c) in (column, row) axes; > 0 for the
// mesh's counter-clockwise order (top-left, top-right, bottom-left).
inline std::int64_t orient(std::int64_t ax, std::int64_t ay, std::int64_t bx, std::int64_t by,
                           std::int64_t cx, std::int64_t cy)
{
    return (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
}

// > 0 when d lies strictly inside the circle through the counter-clockwise
// triangle (a, b, c). Exact for any coordinates below 2^31.
inline bool inCircle(std::int64_t ax, std::int64_t ay, std::int64_t bx, std::int64_t by,
                     std::int64_t cx, std::int64_t cy, std::int64_t dx, std::int64_t dy)
{
    const std::int64_t adx = ax - dx, ady = ay - dy, bdx = bx - dx, bdy = by - dy, cdx = cx - dx,
                       cdy = cy - dy;
    // Within a base tile the differences stay below 2^14 and every product
    // fits 64 bits; merged tiles take the 128-bit way.
    constexpr std::int64_t kSmall = 1 << 14;
    const std::uint64_t spread = std::uint64_t(adx + kSmall) | std::uint64_t(ady + kSmall) |
                                 std::uint64_t(bdx + kSmall) | std::uint64_t(bdy + kSmall) |
                                 std::uint64_t(cdx + kSmall) | std::uint64_t(cdy + kSmall);
    if (spread < std::uint64_t(2 * kSmall)) {
        const std::int64_t ad = adx * adx + ady * ady, bd = bdx * bdx + bdy * bdy,
                           cd = cdx * cdx + cdy * cdy;
        return ad * (bdx * cdy - cdx * bdy) + bd * (cdx * ady - adx * cdy) +
                   cd * (adx * bdy - bdx * ady) >
               0;
    }
    const Int128 ad = Int128(adx) * adx + Int128(ady) * ady;
    const Int128 bd = Int128(bdx) * bdx + Int128(bdy) * bdy;
    const Int128 cd = Int128(cdx) * cdx + Int128(cdy) * cdy;
    const Int128 det = ad * (Int128(bdx) * cdy - Int128(cdx) * bdy) +
                       bd * (Int128(cdx) * ady - Int128(adx) * cdy) +
                       cd * (Int128(adx) * bdy - Int128(bdx) * ady);
    return det > 0;
}

// The allowed deviation: |surface - sample| <= num / den height steps.
struct ErrorBound {
    std::int64_t num = 0;
    std::int64_t den = 1;

    // True when a worst deviation |A * surface - A * h| of `deviation` over
    // a triangle of twice-area `area` breaks the bound.
    bool exceeded(std::int64_t deviation, std::int64_t area) const
    {
        return Int128(deviation) * den > Int128(num) * area;
    }
};

// A triangle's plane scaled by its twice-area A: A * z(x, y) =
// base + slopeX * (x - x0) + slopeY * (y - y0), all integers.
struct Plane {
    std::int64_t x0, y0, base, slopeX, slopeY, area;
};

inline Plane planeOf(std::int64_t ax, std::int64_t ay, std::int64_t az, std::int64_t bx,
                     std::int64_t by, std::int64_t bz, std::int64_t cx, std::int64_t cy,
                     std::int64_t cz)
{
    const std::int64_t area = orient(ax, ay, bx, by, cx, cy);
    const std::int64_t slopeX = (bz - az) * (cy - ay) - (cz - az) * (by - ay);
    const std::int64_t slopeY = (cz - az) * (bx - ax) - (bz - az) * (cx - ax);
    return {ax, ay, area * az, slopeX, slopeY, area};
}

} // namespace adaptive
