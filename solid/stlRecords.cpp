/*
 * Builds the two pieces of a binary STL in memory the caller provides: the 84-byte header and one
 * 50-byte record per triangle. Counts and floats are copied as native bytes, hence the check on
 * the host's byte order.
 */
#include "solid/stlRecords.h"

#include "output/facetNormal.h"

#include <bit>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>

static_assert(std::endian::native == std::endian::little, "binary STL needs a little-endian host");

namespace {

constexpr std::size_t kRecordSize = 50;

Normal normalOf(const MeshVertex &a, const MeshVertex &b, const MeshVertex &c)
{
    const double p1[3] = {a.x, a.y, a.z}, p2[3] = {b.x, b.y, b.z}, p3[3] = {c.x, c.y, c.z};
    return facetNormal(p1, p2, p3);
}

} // namespace

void stlBinaryHeader(char header[84], std::uint64_t facets)
{
    // Tested before the narrowing below, which would turn 2^32 facets into a count of 0.
    if (facets > std::numeric_limits<std::uint32_t>::max())
        throw std::runtime_error("The model has " + std::to_string(facets) +
                                 " facets, more than a binary STL file can count");
    std::memset(header, 'a', 80);
    const auto count = std::uint32_t(facets);
    std::memcpy(header + 80, &count, 4);
}

void stlBinaryRecord(char *out, const MeshVertex &a, const MeshVertex &b, const MeshVertex &c)
{
    const Normal n = normalOf(a, b, c);
    std::memcpy(out, &n, 12);
    std::memcpy(out + 12, &a, 12);
    std::memcpy(out + 24, &b, 12);
    std::memcpy(out + 36, &c, 12);
    // Twelve floats fill bytes 0 to 47.
    out[48] = out[49] = 0;
}
