#include "formats/outputSize.h"

namespace {

int digitsOf(std::uint64_t n)
{
    int digits = 1;
    for (; n >= 10; n /= 10)
        ++digits;
    return digits;
}

} // namespace

std::uint64_t estimatedFileBytes(ExportFormat format, std::uint64_t vertices,
                                 std::uint64_t triangles)
{
    // Per vertex and per triangle as the writers lay them out; the text
    // formats' figures were measured on a noisy 1024 x 1024 map.
    switch (format) {
    case ExportFormat::Obj:
        // "f a b c": three numbers as long as the vertex count.
        return 14 * vertices + (3 + 3 * std::uint64_t(digitsOf(vertices))) * triangles;
    case ExportFormat::StlAscii: return 154 * triangles;
    case ExportFormat::StlBinary: return 84 + 50 * triangles;
    case ExportFormat::ThreeMf: return 10 * triangles; // compressed XML
    case ExportFormat::Ply: return 15 * vertices + 13 * triangles;
    case ExportFormat::Glb: return 28 * vertices + 12 * triangles;
    }
    return 0;
}

std::uint64_t estimatedGridFileBytes(ExportFormat format, int columns, int rows)
{
    if (columns < 1 || rows < 1)
        return 0;
    const std::uint64_t cells = std::uint64_t(columns - 1) * std::uint64_t(rows - 1);
    return estimatedFileBytes(format, std::uint64_t(columns) * std::uint64_t(rows), 2 * cells);
}
