// vardelo-export: writes the OBJ, ASCII STL, binary STL, 3MF, PLY or GLB
// mesh of each depth map given on the command line, as the program's Export
// menu does: the full grid or an adaptive mesh, sized and closed on request.
// Each input goes through one pipeline: open, filter, mesh, write.
#include "cli/options.h"
#include "cli/optionsUsage.h"
#include "cli/progressBar.h"
#include "cli/runStats.h"
#include "heightfield/depthMapReader.h"
#include "heightfield/heightFieldOps.h"
#include "meshfile/cameraFile.h"
#include "meshfile/geoOutputs.h"
#include "meshfile/meshFile.h"
#include "output/outputPath.h"
#include "output/temporaryFiles.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <exception>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>

namespace {

void report(const std::string &message)
{
    std::fprintf(stderr, "vardelo-export: %s\n", message.c_str());
}

// The input's file name, which PLY and GLB files carry.
std::string fileNameOf(const std::string &input)
{
    const std::size_t slash = input.rfind('/');
    return slash == std::string::npos ? input : input.substr(slash + 1);
}

// A step of the pipeline as its failure is reported: "Cannot VERB "FILE":
// REASON", unless the step's own messages already name the file.
struct Step {
    const char *verb;
    bool messagesNameTheFile;
    int exitStatus; // of a run in which this step failed
};
constexpr Step kOpen{"open", true, 1};
constexpr Step kCrop{"crop or downsample", false, 2}; // refused: nothing is written for it
constexpr Step kModel{"make a model of", false, 2};   // refused: nothing is written for it
constexpr Step kMesh{"mesh", false, 1};
constexpr Step kWrite{"write", true, 1};

// The whole run: its options, the progress bar and the exit status so far.
struct Run {
    const Options &options;
    ProgressBar bar;
    int exitStatus = 0;

    // Does work; on a failure clears the bar, reports it and keeps the
    // worst exit status (a refused model over a failed file). Returns
    // whether work succeeded.
    template <class Work>
    bool step(const Step &kind, const std::string &file, Work &&work)
    {
        const std::string failed = "Cannot " + std::string(kind.verb) + " \"" + file + "\": ";
        std::string message;
        try {
            work();
            return true;
        } catch (const std::bad_alloc &) {
            message = failed + "out of memory";
        } catch (const std::exception &error) {
            message = kind.messagesNameTheFile ? error.what() : failed + error.what();
        }
        bar.finish();
        report(message);
        exitStatus = std::max(exitStatus, kind.exitStatus);
        return false;
    }

    bool anyModel() const
    {
        return std::any_of(options.formats.begin(), options.formats.end(),
                           [&](ExportFormat f) { return needsModel(f, options.solid); });
    }
};

// The adaptive mesh of map for all its formats, or none for a map without a
// grid cell, which keeps the grid export, with a note.
std::optional<MeshedMap> meshAdaptively(Run &run, const std::string &input, const HeightField &map)
{
    if (!hasSurface(map)) {
        report("note: \"" + input + "\" is " + std::to_string(map.width) + " x " +
               std::to_string(map.height) +
               " pixels, too few for a surface (at least 2 x 2): written as the grid export "
               "writes it, without triangles");
        return std::nullopt;
    }
    const MeshOptions bound = boundInHeightUnits(map, run.options.mesh, run.options.solid);
    run.bar.start(input + " (meshing)");
    MeshedMap meshed = meshForExport(map, bound, [&](double f) { run.bar.update(f); });
    run.bar.finish();
    return meshed;
}

// Writes one file: a model when one is asked for, else the adaptive mesh
// when given, else the grid of map; then its Done line, and with --stats
// the line of its stages (stats holds the input's read and mesh times).
void writeFile(Run &run, ExportFormat format, HeightField map, const std::string &input,
               const std::string &path, const MeshedMap *meshed, const std::string &ground,
               FileStats stats)
{
    if (run.options.stats)
        stats.triangles = fileTriangles(map, meshed, run.options.solid);
    const StageClock clock;
    const bool written = run.step(kWrite, path, [&] {
        run.bar.start(path);
        GridTables tables;
        writeExportFile({format, {}, run.options.solid, fileNameOf(input)}, std::move(map), meshed,
                        path, {{}, [&](double f) { run.bar.update(f); }}, tables);
        run.bar.finish();
    });
    if (!written)
        return;
    stats.writeSeconds = clock.seconds();
    std::printf("%s%s%s%s\n", doneTextOf(format), path.c_str(),
                meshed ? fileSummary(*meshed, run.options.solid).c_str() : "", ground.c_str());
    if (run.options.stats)
        std::printf("%s\n", statsLine(path, stats, peakMemoryBytes()).c_str());
    std::fflush(stdout);
}

// The one file of a plain binary STL run, meshed and written in one pass
// (streamsWhileMeshing), then its Done line and stats.
void streamFile(Run &run, const HeightField &map, const std::string &input, const std::string &path,
                const std::string &ground, FileStats stats)
{
    const ExportFormat format = run.options.formats.front();
    StreamedFile file;
    const StageClock clock;
    const bool written = run.step(kWrite, path, [&] {
        const MeshFileRequest request{format,
                                      boundInHeightUnits(map, run.options.mesh, run.options.solid),
                                      run.options.solid, fileNameOf(input)};
        run.bar.start(path);
        try {
            file =
                streamAdaptiveFile(request, map, path, {{}, [&](double f) { run.bar.update(f); }});
        } catch (const std::invalid_argument &error) {
            // Refused by the mesher: reported as a failed mesh is.
            throw std::invalid_argument("Cannot " + std::string(kMesh.verb) + " \"" + input +
                                        "\": " + error.what());
        }
        run.bar.finish();
    });
    if (!written)
        return;
    stats.meshSeconds = clock.seconds();
    stats.streamed = true;
    stats.triangles = file.triangles;
    std::printf("%s%s%s%s\n", doneTextOf(format), path.c_str(),
                meshSummary(MeshedMap{{}, file.maxError, {}}, file.triangles).c_str(),
                ground.c_str());
    if (run.options.stats)
        std::printf("%s\n", statsLine(path, stats, peakMemoryBytes()).c_str());
    std::fflush(stdout);
}

// Where input's file of format goes.
std::string outputPathOf(const Options &options, const std::string &input, ExportFormat format)
{
    return options.output.empty() ? outputPath(input, suffixOf(format)) : options.output;
}

// A pixel-unit millimetre file is one millimetre a pixel: say so when that
// is larger than the beds most printers have.
constexpr int kPrinterBedMillimetres = 250;

void noteOversizedPackage(const Options &options, const std::string &input, const HeightField &map)
{
    const bool millimetres = std::any_of(options.formats.begin(), options.formats.end(),
                                         [](ExportFormat f) { return formatOf(f).millimetres; });
    const int wide = map.width - 1, deep = map.height - 1;
    // At true scale the Done line gives the model's size.
    if (!millimetres || options.solid.size > 0 || options.solid.trueScale ||
        std::max(wide, deep) <= kPrinterBedMillimetres)
        return;
    report("note: \"" + input + "\" is " + std::to_string(wide) + " x " + std::to_string(deep) +
           " mm as 3MF, more than most printers' beds; --size W makes it W mm wide");
}

// A depth photo: unprojected once, then each format's file written.
void exportDepthPhoto(Run &run, const std::string &input, const HeightField &map)
{
    const Options &options = run.options;
    // Intrinsics that fit no picture write none of its files.
    if (!run.step(kModel, input, [&] { intrinsicsOf(options.camera, map.width, map.height); }))
        return;
    CameraModel model;
    if (!run.step(kMesh, input, [&] {
            run.bar.start(input + " (meshing)");
            model = cameraModelOf(map, options.camera, options.mesh,
                                  [&](double f) { run.bar.update(f); });
            run.bar.finish();
        }))
        return;
    for (const ExportFormat format : options.formats) {
        const std::string path = outputPathOf(options, input, format);
        const bool written = run.step(kWrite, path, [&] {
            run.bar.start(path);
            writeCameraFile(format, model, fileNameOf(input), path,
                            {{}, [&](double f) { run.bar.update(f); }});
            run.bar.finish();
        });
        if (written) {
            std::printf("%s%s%s\n", doneTextOf(format), path.c_str(), cameraSummary(model).c_str());
            std::fflush(stdout);
        }
    }
}

// One input through the pipeline; a failed step reports and ends it.
void exportInput(Run &run, const std::string &input)
{
    const Options &options = run.options;
    HeightField map;
    FileStats stats;
    const StageClock readClock;
    ReadRequest read = options.terrain.read;
    read.note = [&](const std::string &text) {
        run.bar.finish();
        report("note: " + text);
    };
    if (!run.step(kOpen, input, [&] { map = readDepthMap(input, read); }))
        return;
    if (!run.step(kCrop, input, [&] { selectPart(map, options.terrain); }))
        return;
    if (options.camera.given())
        return exportDepthPhoto(run, input, map);
    // A map without one height writes none of its files.
    if (!run.step(kModel, input, [&] { applyNoDataChoice(map, options.noData); }))
        return;
    if (options.invert)
        invertHeights(map);
    noteOversizedPackage(options, input, map);
    const std::string note = pixelUnitsNote(map, options.solid);
    if (!note.empty())
        report("note: \"" + input + "\": " + note);
    // A model that cannot be made from this map writes none of its files.
    const bool models = run.anyModel();
    std::string ground;
    if (!run.step(kModel, input, [&] {
            if (models)
                checkedFrame(map, modelRequestOf(options.solid));
            for (const ExportFormat format : options.formats)
                checkGeoOptions(map, options.solid, format);
            ground = groundSummary(map, options.solid);
        }))
        return;
    stats.readSeconds = readClock.seconds();
    // A plain binary STL alone is written as it is meshed.
    if (options.formats.size() == 1 &&
        streamsWhileMeshing(options.formats.front(), options.mesh, options.solid) &&
        hasSurface(map))
        return streamFile(run, map, input, outputPathOf(options, input, options.formats.front()),
                          ground, stats);
    std::optional<MeshedMap> meshed;
    const StageClock meshClock;
    if (options.mesh.kind == MeshKind::Adaptive &&
        !run.step(kMesh, input, [&] { meshed = meshAdaptively(run, input, map); }))
        return;
    stats.meshSeconds = meshClock.seconds();
    // Plain adaptive files need only the mesh; models also take the map.
    if (meshed && !models)
        map = HeightField{};
    const std::vector<ExportFormat> &formats = options.formats;
    for (std::size_t i = 0; i < formats.size(); ++i) {
        const std::string path = outputPathOf(options, input, formats[i]);
        // The STL writers keep the map in their tables, so the last format
        // takes it over.
        HeightField mapOfFile;
        if (i + 1 < formats.size())
            mapOfFile = map;
        else
            mapOfFile = std::move(map);
        writeFile(run, formats[i], std::move(mapOfFile), input, path, meshed ? &*meshed : nullptr,
                  ground, stats);
    }
}

// Refuses, before anything is written, a run that would write two inputs'
// files under one name or over an input; returns false after reporting it.
bool outputNamesAreDistinct(const Options &options)
{
    std::vector<PlannedOutput> plan;
    for (const std::string &input : options.inputs)
        for (ExportFormat format : options.formats) {
            plan.push_back({input, outputPathOf(options, input, format)});
            if (wantsPrj(format, options.solid))
                plan.push_back({input, prjPathOf(plan.back().output)});
        }
    try {
        refuseOutputClashes(plan);
    } catch (const std::invalid_argument &error) {
        report(std::string("Nothing written: ") + error.what());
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
        if (!options.help && !options.version)
            checkDepthPhotoOptions(options);
    } catch (const std::invalid_argument &error) {
        report(error.what());
        std::fputs("Try 'vardelo-export --help'.\n", stderr);
        return 2;
    }
    if (options.help) {
        std::fputs(usageText().c_str(), stdout);
        return 0;
    }
    if (options.version) {
        std::printf("vardelo-export %s\n", VARDELO_VERSION);
        return 0;
    }
    // Past a file size limit a write should fail with an error we report and
    // clean up after, not kill the process with a half-written file.
    std::signal(SIGXFSZ, SIG_IGN);
    removeTemporaryFilesOnSignals();
    if (!outputNamesAreDistinct(options))
        return 2;
    // A depth photo's 3MF is in metres, an open surface by nature.
    const bool relief = !options.camera.given();
    if (relief && !(options.solid.size > 0) && !options.solid.trueScale &&
        std::any_of(options.formats.begin(), options.formats.end(),
                    [](ExportFormat f) { return formatOf(f).millimetres; }))
        report("note: without --size, 3MF files are written with one model unit (a pixel, a "
               "height unit) as 1 mm");
    if (relief && !options.solid.solid &&
        std::any_of(options.formats.begin(), options.formats.end(),
                    [](ExportFormat f) { return formatOf(f).millimetres; }))
        report("note: 3MF files are written as open surfaces, which slicers cannot print; "
               "--solid closes them");

    if (options.solid.prj &&
        std::none_of(options.formats.begin(), options.formats.end(),
                     [&](ExportFormat f) { return wantsPrj(f, options.solid); }))
        report("note: --prj writes a .prj beside STL files only, and no STL format is asked for");

    Run run{options, {}, 0};
    for (const std::string &input : options.inputs)
        exportInput(run, input);
    return run.exitStatus;
}
