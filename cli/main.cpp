// vardelo-export: writes the OBJ, ASCII STL, binary STL, 3MF, PLY or GLB
// mesh of each depth map given on the command line, as the program's Export
// menu does: the full grid or an adaptive mesh, sized and closed on request.
#include "depthMapFile.h"
#include "heightFieldOps.h"
#include "imageIOVideo.h"
#include "meshFile.h"
#include "options.h"
#include "outputPath.h"
#include "progressBar.h"
#include "temporaryFiles.h"

#include <QFile>
#include <QImage>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <exception>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>

namespace {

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

// 16-bit and float maps keep their depth; 8-bit pictures are read as ever.
HeightField readDepthMap(const std::string &input, bool invert)
{
    HeightField map;
    if (isHighPrecisionDepthMap(input)) {
        map = readDepthMapFile(input);
    } else {
        // The decoded picture is dropped before the export needs its memory.
        const QImage picture = loadBitmap(QFile::decodeName(input.c_str()));
        map = redChannel(picture);
    }
    if (invert)
        invertHeights(map);
    return map;
}

// The input's file name, which PLY and GLB files carry.
std::string fileNameOf(const std::string &input)
{
    const std::size_t slash = input.rfind('/');
    return slash == std::string::npos ? input : input.substr(slash + 1);
}

// Writes one file: a model when one is asked for, else the adaptive mesh
// when given, else the grid of map; returns false after reporting a
// failure. The STL writers keep the map in their tables, so the last format
// takes it over.
bool writeOne(ExportFormat format, HeightField map, const std::string &source,
              const std::string &path, const SolidOptions &solid, ProgressBar &bar,
              const MeshedMap *meshed = nullptr)
{
    try {
        ExportEvents events{{}, [&](double f) { bar.update(f); }};
        bar.start(path);
        GridTables tables;
        writeExportFile({format, {}, solid, source}, std::move(map), meshed, path, events, tables);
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
    std::printf("%s%s%s\n", doneTextOf(format), path.c_str(),
                meshed ? meshSummary(*meshed).c_str() : "");
    std::fflush(stdout);
    return true;
}

// For --mesh adaptive: meshes map once for all its formats; returns false
// after reporting a failure. A map without a grid cell has no surface to
// mesh and keeps the grid export, with a note.
bool meshInput(const std::string &input, const HeightField &map, const MeshOptions &options,
               ProgressBar &bar, std::optional<MeshedMap> &meshed)
{
    if (!hasSurface(map)) {
        const std::string note = "note: \"" + input + "\" is " + std::to_string(map.width) + " x " +
                                 std::to_string(map.height) +
                                 " pixels, too few for a surface (at least 2 x 2): written as "
                                 "the grid export writes it, without triangles";
        report(note.c_str());
        return true;
    }
    try {
        bar.start(input + " (meshing)");
        meshed = meshForExport(map, options, [&](double f) { bar.update(f); });
        bar.finish();
    } catch (const std::bad_alloc &) {
        bar.finish();
        report(("Cannot mesh \"" + input + "\": out of memory").c_str());
        return false;
    } catch (const std::exception &error) {
        bar.finish();
        report(("Cannot mesh \"" + input + "\": " + error.what()).c_str());
        return false;
    }
    return true;
}

// Where input's file of format goes.
std::string outputPathOf(const Options &options, const std::string &input, ExportFormat format)
{
    return options.output.empty() ? outputPath(input, suffixOf(format)) : options.output;
}

// Refuses, before anything is written, a run that would write two inputs'
// files under one name or over an input; returns false after reporting it.
bool outputNamesAreDistinct(const Options &options)
{
    std::vector<PlannedOutput> plan;
    for (const std::string &input : options.inputs)
        for (ExportFormat format : options.formats)
            plan.push_back({input, outputPathOf(options, input, format)});
    try {
        refuseOutputClashes(plan);
    } catch (const std::invalid_argument &error) {
        report((std::string("Nothing written: ") + error.what()).c_str());
        return false;
    }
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
    removeTemporaryFilesOnSignals();
    if (!outputNamesAreDistinct(options))
        return 2;

    if (std::find(options.formats.begin(), options.formats.end(), ExportFormat::ThreeMf) !=
            options.formats.end() &&
        !(options.solid.size > 0))
        report("note: without --size, 3MF files are written with one model unit (a pixel, a "
               "height unit) as 1 mm");

    ProgressBar bar;
    bool failed = false, refused = false;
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
        // A model that cannot be made from this map writes none of its files.
        if (std::any_of(options.formats.begin(), options.formats.end(),
                        [&](ExportFormat f) { return needsModel(f, options.solid); })) {
            try {
                checkedFrame(map, modelRequestOf(options.solid));
            } catch (const std::invalid_argument &error) {
                report(("Cannot make a model of \"" + input + "\": " + error.what()).c_str());
                refused = true;
                continue;
            }
        }
        auto pathOf = [&](ExportFormat format) { return outputPathOf(options, input, format); };
        std::optional<MeshedMap> meshed;
        if (options.mesh.kind == MeshKind::Adaptive) {
            const MeshOptions mesh = boundInHeightUnits(map, options.mesh, options.solid);
            if (!meshInput(input, map, mesh, bar, meshed)) {
                failed = true;
                continue;
            }
            // Plain adaptive files need only the mesh; models also take the map.
            if (meshed &&
                std::none_of(options.formats.begin(), options.formats.end(),
                             [&](ExportFormat f) { return needsModel(f, options.solid); }))
                map = HeightField{};
        }
        const MeshedMap *mesh = meshed ? &*meshed : nullptr;
        const std::vector<ExportFormat> &formats = options.formats;
        for (std::size_t i = 0; i + 1 < formats.size(); ++i)
            failed |= !writeOne(formats[i], map, fileNameOf(input), pathOf(formats[i]),
                                options.solid, bar, mesh);
        failed |= !writeOne(formats.back(), std::move(map), fileNameOf(input),
                            pathOf(formats.back()), options.solid, bar, mesh);
    }
    return refused ? 2 : failed ? 1 : 0;
}
