// vardelo_read_map FILE [gdal|libtiff]: reads FILE as vardelo-export does,
// or through GDAL or our libtiff reader whatever the file says, and prints
// "seconds peak-KiB samples".
#include "heightfield/depthMapReader.h"
#include "heightfield/depthReaders.h"

#include <chrono>
#include <cstdio>
#include <exception>
#include <string>
#include <sys/resource.h>

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fputs("usage: vardelo_read_map FILE [gdal|libtiff]\n", stderr);
        return 2;
    }
    const std::string path = argv[1];
    const std::string through = argc > 2 ? argv[2] : "";
    try {
        const depthread::Source source{path, path, path};
        // Through GDAL the module is loaded first, untimed: the formats are
        // compared, not the one-off cost of loading GDAL (which the default
        // mode, as vardelo-export runs, includes).
        if (through == "gdal")
            depthread::gdalTakes(source);
        const auto start = std::chrono::steady_clock::now();
        // "libtiff" is how vardelo-export reads a TIFF without georeference.
        const HeightField map =
            through == "gdal"      ? depthread::readThroughGdal(source, kMaxImagePixels)
            : through == "libtiff" ? depthread::readTiff(source, kMaxImagePixels)
                                   : readDepthMap(path);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        std::printf("%.4f %ld %zu\n", seconds, usage.ru_maxrss, map.sampleCount());
    } catch (const std::exception &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
