// The adaptive mesher against the plain greedy inserter on the same maps:
// triangles ours / reference, time ours / reference on one core, and the
// speed-up from one thread to all, printed as a table of ratios.
//   adaptive_bench [SIZE ...] [--no-reference]   (default sizes 1024 4096)
//   adaptive_bench --scaling N [SIZE [THREADS]]   one and all (or THREADS)
//   adaptive_bench --write-smooth SIZE PATH        the smooth terrain as a PGM
//   adaptive_bench --write-noisy SIZE PATH         the noisy terrain as a PGM
//   adaptive_bench --holes N [SIZE [THREADS]]      30 % no-data against the full map
//   threads alternately, N rounds on the noisy map at bound 1 (default
//   4096), with the mesh's hash; --holes: the same terrains with irregular
//   blobs of no-data over 30 % of the samples, time and triangles as
//   ratios to the full map's at the same bound, N alternating rounds
#include "adaptive/adaptiveMesher.h"
#include "bench/adaptive/referenceInserter.h"
#include "bench/support/terrain.h"
#include "parallel/threadPool.h"
#include "tests/adaptive/testMaps.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <malloc.h>
#include <string>
#include <vector>

namespace {

double seconds(const std::chrono::steady_clock::time_point &since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// The process's resident set now, and its peak since the last reset.
long statusKb(const char *key)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(key, 0) == 0)
            return std::atol(line.c_str() + std::strlen(key));
    return 0;
}

void resetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

struct Run {
    std::size_t triangles, vertices;
    double seconds;
};

Run ours(const HeightField &field, double bound, int threads)
{
    AdaptiveOptions options;
    options.maxError = bound;
    options.threads = threads;
    const auto start = std::chrono::steady_clock::now();
    const TriangleMesh mesh = meshAdaptive(field, options);
    return {mesh.triangles.size(), mesh.vertices.size(), seconds(start)};
}

// FNV-1a over the vertex and triangle bytes: equal meshes, equal hashes.
std::uint64_t meshHash(const TriangleMesh &mesh)
{
    std::uint64_t h = 1469598103934665603ull;
    auto add = [&](const void *data, std::size_t bytes) {
        const auto *p = static_cast<const unsigned char *>(data);
        for (std::size_t i = 0; i < bytes; ++i)
            h = (h ^ p[i]) * 1099511628211ull;
    };
    add(mesh.vertices.data(), mesh.vertices.size() * sizeof(MeshVertex));
    add(mesh.triangles.data(), mesh.triangles.size() * sizeof(MeshTriangle));
    return h;
}

// The speed-up alone, on a shared machine: rounds alternate so a burst of
// load hits both sides, and the best of each side is the figure.
int scaling(int rounds, int size, int many)
{
    const HeightField field = makeTerrain(size, true);
    AdaptiveOptions options;
    options.maxError = 1;
    double best1 = 1e30, bestAll = 1e30, worst1 = 0, worstAll = 0;
    for (int round = 0; round < rounds; ++round)
        for (const int threads : {1, many}) {
            options.threads = threads;
            const auto start = std::chrono::steady_clock::now();
            const TriangleMesh mesh = meshAdaptive(field, options);
            const double t = seconds(start);
            (threads == 1 ? best1 : bestAll) = std::min(threads == 1 ? best1 : bestAll, t);
            (threads == 1 ? worst1 : worstAll) = std::max(threads == 1 ? worst1 : worstAll, t);
            std::printf("threads %s: %.3f s, %zu triangles, hash %016llx\n",
                        threads == 1 ? "1" : "many", t, mesh.triangles.size(),
                        static_cast<unsigned long long>(meshHash(mesh)));
            std::fflush(stdout);
        }
    std::printf("best 1 thread %.3f s (worst %.3f), best many %.3f s (worst %.3f), speed-up "
                "%.2fx (best of each)\n",
                best1, worst1, bestAll, worstAll, best1 / bestAll);
    return 0;
}

// The map with holes against the full map: alternating rounds, best of
// each side, on THREADS threads (0 = all).
int holes(int rounds, int size, int threads)
{
    std::printf("| map | bound | triangles full | triangles holed / full | time full (s) | "
                "time holed / full |\n|---|---|---|---|---|---|\n");
    for (const bool noisy : {true, false}) {
        const HeightField full = makeTerrain(size, noisy);
        const HeightField holed = withBlobs(full, 0.3);
        for (const double bound : {1.0, 4.0}) {
            double bestFull = 1e30, bestHoled = 1e30;
            std::size_t fullTriangles = 0, holedTriangles = 0;
            for (int round = 0; round < rounds; ++round) {
                const Run f = ours(full, bound, threads), h = ours(holed, bound, threads);
                bestFull = std::min(bestFull, f.seconds);
                bestHoled = std::min(bestHoled, h.seconds);
                fullTriangles = f.triangles;
                holedTriangles = h.triangles;
            }
            std::printf("| %s %d² | %g | %zu | %.3f | %.3f | %.3f |\n", noisy ? "noisy" : "smooth",
                        size, bound, fullTriangles, double(holedTriangles) / double(fullTriangles),
                        bestFull, bestHoled / bestFull);
            std::fflush(stdout);
        }
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    std::vector<int> sizes;
    bool reference = true;
    if (argc == 4 && (std::strcmp(argv[1], "--write-smooth") == 0 ||
                      std::strcmp(argv[1], "--write-noisy") == 0)) {
        // For timing whole programs on the same map (scripts/bench-startup.sh,
        // bench/adaptive/streamBench.sh).
        const HeightField field =
            makeTerrain(std::atoi(argv[2]), std::strcmp(argv[1], "--write-noisy") == 0);
        std::ofstream out(argv[3], std::ios::binary);
        out << "P5\n" << field.width << ' ' << field.height << "\n255\n";
        out.write(reinterpret_cast<const char *>(field.heights.data()),
                  std::streamsize(field.heights.size()));
        return out ? 0 : 1;
    }
    if (argc >= 3 && std::strcmp(argv[1], "--scaling") == 0)
        return scaling(std::atoi(argv[2]), argc >= 4 ? std::atoi(argv[3]) : 4096,
                       argc >= 5 ? std::atoi(argv[4]) : 0);
    if (argc >= 3 && std::strcmp(argv[1], "--holes") == 0)
        return holes(std::atoi(argv[2]), argc >= 4 ? std::atoi(argv[3]) : 4096,
                     argc >= 5 ? std::atoi(argv[4]) : 0);
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--no-reference") == 0)
            reference = false;
        else
            sizes.push_back(std::atoi(argv[i]));
    }
    if (sizes.empty())
        sizes = {1024, 4096};
    const int cores = parallel::hardwareThreads();

    std::printf("| map | bound | triangles ours | ours / reference | time 1 core (s) | ours / "
                "reference time | time %d threads (s) | speed-up | peak extra B/px |\n",
                cores);
    std::printf("|---|---|---|---|---|---|---|---|---|\n");
    for (const int size : sizes)
        for (const bool noisy : {true, false}) {
            const HeightField field = makeTerrain(size, noisy);
            for (const double bound : {0.0, 1.0, 4.0, 16.0}) {
                const Run one = ours(field, bound, 1);
                malloc_trim(0);
                const long before = statusKb("VmRSS:");
                resetPeak();
                const Run all = ours(field, bound, 0);
                const long peak = statusKb("VmHWM:") - before;
                Run ref{0, 0, 0};
                if (reference) {
                    const auto start = std::chrono::steady_clock::now();
                    ref.triangles = referenceMesh(field, bound).triangles.size();
                    ref.seconds = seconds(start);
                }
                // The output itself: its vertex and triangle arrays.
                const double out = double(sizeof(MeshVertex) * all.vertices +
                                          sizeof(MeshTriangle) * all.triangles);
                std::printf(
                    "| %s %d² | %g | %zu | %s | %.2f | %s | %.3f | %.1fx | %.1f |\n",
                    noisy ? "noisy" : "smooth", size, bound, one.triangles,
                    reference ? std::to_string(double(one.triangles) / double(ref.triangles))
                                    .substr(0, 5)
                                    .c_str()
                              : "-",
                    one.seconds,
                    reference ? std::to_string(one.seconds / ref.seconds).substr(0, 5).c_str()
                              : "-",
                    all.seconds, one.seconds / all.seconds,
                    (double(peak) * 1024 - out) / double(field.sampleCount()));
                std::fflush(stdout);
            }
        }
    return 0;
}
