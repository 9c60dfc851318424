// The adaptive mesher on small maps and bounds taken from the fuzz input:
// any depth, flat runs and cliffs, samples without a height, bounds from 0
// to huge. Every mesh must pass the brute-force checker, and two thread
// counts give the same bytes.
#include "adaptive/adaptiveMesher.h"
#include "fuzzReader.h"
#include "tests/adaptive/meshChecker.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzReader in{data, size};
    HeightField field;
    field.width = 1 + in.take<std::uint8_t>() % 72;
    field.height = 1 + in.take<std::uint8_t>() % 72;
    const auto kind = in.take<std::uint8_t>();
    // Few levels make flat ground and exact ties; many make noise.
    const int levels = 1 + in.take<std::uint8_t>();
    const double bounds[] = {0, 0.5, 1, 4, 1e9};
    const auto pick = in.take<std::uint8_t>();
    double bound = bounds[pick % 5];
    if (pick >= 128) {
        const auto raw = in.take<float>();
        bound = std::isfinite(raw) ? std::fabs(double(raw)) : 2.5;
    }
    const int threads = 2 + in.take<std::uint8_t>() % 6;

    const std::size_t n = field.sampleCount();
    switch (kind % 3) {
    case 0:
        field.heights.resize(n);
        for (auto &s : field.heights)
            s = std::uint8_t(in.take<std::uint8_t>() % levels * (255 / levels));
        break;
    case 1:
        field.depth = SampleDepth::U16;
        field.wide.resize(n);
        for (auto &s : field.wide)
            s = std::uint16_t(in.take<std::uint16_t>() % (levels * 257));
        break;
    default:
        field.depth = SampleDepth::F32;
        field.real.resize(n);
        for (auto &s : field.real)
            s = float(in.take<std::uint8_t>() % levels) * 0.37f + 10.0f;
        break;
    }

    // Then, when the input goes on, samples without a height: each is
    // missing when its byte falls under the density (NaN in a float map).
    const auto density = in.take<std::uint8_t>();
    if (density != 0) {
        field.validity.resize(n);
        for (std::size_t i = 0; i < n; ++i) {
            field.validity[i] = in.take<std::uint8_t>() >= density;
            if (!field.validity[i] && field.depth == SampleDepth::F32)
                field.real[i] = std::nanf("");
        }
    }

    AdaptiveOptions options;
    options.maxError = bound;
    options.threads = 1;
    const TriangleMesh one = meshAdaptive(field, options);
    if (!checkMesh(field, one, bound).empty())
        __builtin_trap();
    options.threads = threads;
    const TriangleMesh many = meshAdaptive(field, options);
    auto same = [](const auto &a, const auto &b) {
        return a.size() == b.size() &&
               (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(a[0])) == 0);
    };
    if (!same(one.vertices, many.vertices) || !same(one.triangles, many.triangles))
        __builtin_trap();
    return 0;
}
