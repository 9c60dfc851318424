// vardelo-export: writes the OBJ, ASCII STL, binary STL, PLY or GLB mesh of each
// depth map given on the command line, as the program's Export menu does.
#include "glbWriter.h"
#include "imageIOVideo.h"
#include "objWriter.h"
#include "options.h"
#include "outputPath.h"
#include "plyWriter.h"
#include "progressBar.h"
#include "stlAsciiWriter.h"
#include "stlBinaryWriter.h"

#include <QFile>
#include <QImage>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <exception>
#include <new>
#include <stdexcept>
#include <string>

namespace {

struct FormatInfo {
    std::string_view suffix;
    const char *doneText;
};

FormatInfo infoOf(ExportFormat format)
{
    switch (format) {
    case ExportFormat::Obj: return {kObjSuffix, "Done...Save OBJ in "};
    case ExportFormat::StlAscii: return {kStlAsciiSuffix, "Done...Save STL (ASCII) in "};
    case ExportFormat::StlBinary: return {kStlBinarySuffix, "Done...Save STL (Binary) in "};
    case ExportFormat::Ply: return {kPlySuffix, "Done...Save PLY in "};
    case ExportFormat::Glb: return {kGlbSuffix, "Done...Save GLB in "};
    }
    return {};
}

void report(const char *message) { std::fprintf(stderr, "vardelo-export: %s\n", message); }

// The red channel, taken a band of rows at a time, so the 32-bit copy the
// conversion makes of a picture in another format never exists at full size.
HeightField redChannel(const QImage &picture)
{
    const int width = picture.width(), height = picture.height();
    HeightField map{width, height,
                    std::vector<std::uint8_t>(std::size_t(width) * std::size_t(height))};
    const int band = std::max(1, (1 << 20) / std::max(1, width));
    for (int y = 0; y < height; y += band) {
        const HeightField part =
            depthMapFromBitmap(picture.copy(0, y, width, std::min(band, height - y)));
        std::copy(part.heights.begin(), part.heights.end(),
                  map.heights.begin() + std::ptrdiff_t(y) * width);
    }
    return map;
}

HeightField readDepthMap(const std::string &input, bool invert)
{
    HeightField map;
    {
        // The decoded picture is dropped before the export needs its memory.
        const QImage picture = loadBitmap(QFile::decodeName(input.c_str()));
        map = redChannel(picture);
    }
    if (invert)
        for (auto &h : map.heights)
            h = std::uint8_t(255 - h);
    return map;
}

// The input's file name, which PLY and GLB files carry.
std::string fileNameOf(const std::string &input)
{
    const std::size_t slash = input.rfind('/');
    return slash == std::string::npos ? input : input.substr(slash + 1);
}

// Writes one file; returns false after reporting a failure. The STL writers
// keep the map in their tables, so the last format takes it over.
bool writeOne(ExportFormat format, HeightField map, const std::string &source,
              const std::string &path, ProgressBar &bar)
{
    try {
        ExportEvents events{{}, [&](double f) { bar.update(f); }};
        bar.start(path);
        GridTables tables;
        switch (format) {
        case ExportFormat::Obj: writeObjFile(map, path, events); break;
        case ExportFormat::StlAscii: writeStlAsciiFile(tables, std::move(map), path, events); break;
        case ExportFormat::StlBinary:
            writeStlBinaryFile(tables, std::move(map), path, events);
            break;
        case ExportFormat::Ply: writePlyFile(map, source, path, events); break;
        case ExportFormat::Glb: writeGlbFile(map, {1, source}, path, events); break;
        }
        bar.finish();
    } catch (const std::bad_alloc &) {
        bar.finish();
        report(("Cannot write \"" + path + "\": out of memory").c_str());
        return false;
    } catch (const std::exception &error) {
        bar.finish();
        report(error.what());
        return false;
    }
    std::printf("%s%s\n", infoOf(format).doneText, path.c_str());
    std::fflush(stdout);
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    Options options;
    try {
        options = parseOptions(std::vector<std::string_view>(argv + 1, argv + argc));
    } catch (const std::invalid_argument &error) {
        report(error.what());
        std::fputs("Try 'vardelo-export --help'.\n", stderr);
        return 2;
    }
    if (options.help) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    // Past a file size limit a write should fail with an error we report and
    // clean up after, not kill the process with a half-written file.
    std::signal(SIGXFSZ, SIG_IGN);

    ProgressBar bar;
    bool failed = false;
    for (const std::string &input : options.inputs) {
        HeightField map;
        try {
            map = readDepthMap(input, options.invert);
        } catch (const std::bad_alloc &) {
            report(("Cannot open \"" + input + "\": out of memory").c_str());
            failed = true;
            continue;
        } catch (const std::exception &error) {
            report(error.what());
            failed = true;
            continue;
        }
        auto pathOf = [&](ExportFormat format) {
            return options.output.empty() ? outputPath(input, infoOf(format).suffix)
                                          : options.output;
        };
        const std::vector<ExportFormat> &formats = options.formats;
        for (std::size_t i = 0; i + 1 < formats.size(); ++i)
            failed |= !writeOne(formats[i], map, fileNameOf(input), pathOf(formats[i]), bar);
        failed |= !writeOne(formats.back(), std::move(map), fileNameOf(input),
                            pathOf(formats.back()), bar);
    }
    return failed ? 1 : 0;
}
