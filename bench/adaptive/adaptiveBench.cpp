// The adaptive mesher against the plain greedy inserter on the same maps:
// triangles ours / reference, time ours / reference on one core, and the
// speed-up from one thread to all, printed as a table of ratios.
//   adaptive_bench [SIZE ...] [--no-reference]   (default sizes 1024 4096)
#include "adaptiveMesher.h"
#include "referenceInserter.h"
#include "terrain.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <malloc.h>
#include <string>
#include <thread>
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

} // namespace

int main(int argc, char **argv)
{
    std::vector<int> sizes;
    bool reference = true;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--no-reference") == 0)
            reference = false;
        else
            sizes.push_back(std::atoi(argv[i]));
    }
    if (sizes.empty())
        sizes = {1024, 4096};
    const int cores = int(std::thread::hardware_concurrency());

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
