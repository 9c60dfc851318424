// vardelo-export: writes the OBJ, ASCII STL, binary STL, 3MF, PLY or GLB
// mesh of each depth map given on the command line, as the program's Export
// menu does: the full grid or an adaptive mesh, sized and closed on request.
#include "adaptiveExport.h"
#include "depthMapFile.h"
#include "glbWriter.h"
#include "heightFieldOps.h"
#include "imageIOVideo.h"
#include "modelExport.h"
#include "objWriter.h"
#include "options.h"
#include "outputPath.h"
#include "plyWriter.h"
#include "progressBar.h"
#include "stlAsciiWriter.h"
#include "stlBinaryWriter.h"
#include "threeMfWriter.h"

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
    case ExportFormat::ThreeMf: return {kThreeMfSuffix, "Done...Save 3MF in "};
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

ModelFormat modelFormatOf(ExportFormat format)
{
    switch (format) {
    case ExportFormat::Obj: return ModelFormat::Obj;
    case ExportFormat::StlAscii: return ModelFormat::StlAscii;
    case ExportFormat::StlBinary: return ModelFormat::StlBinary;
    case ExportFormat::ThreeMf:
    case ExportFormat::Ply:
    case ExportFormat::Glb: break;
    }
    return ModelFormat::ThreeMf;
}

ModelRequest modelRequestOf(const SolidOptions &solid, const MeshedMap *meshed = nullptr)
{
    ModelRequest request;
    request.size = {solid.size, solid.height, solid.base};
    request.solid = solid.solid;
    if (meshed)
        request.top = &meshed->mesh;
    return request;
}

// Sized, closed and 3MF models; plain pixel-unit surfaces keep the grid
// writers and their bytes.
bool needsModel(ExportFormat format, const SolidOptions &solid)
{
    return format == ExportFormat::ThreeMf || solid.any();
}

// A sized or closed model as PLY or GLB: the model's mesh, each vertex the
// grey of the height it stands for; GLB in metres.
void writeColouredModel(ExportFormat format, const HeightField &map, const ModelRequest &request,
                        const std::string &source, const std::string &path,
                        const ExportEvents &events)
{
    const ModelFrame frame = checkedFrame(map, request);
    const TriangleMesh mesh = buildModel(map, request);
    // z = (h - zOrigin) * zScale, so the grey of z is the grey of h.
    const GreyScale heights = greyScaleOf(map);
    const GreyScale grey = frame.zScale > 0
                               ? GreyScale{(heights.offset - frame.zOrigin) * frame.zScale,
                                           heights.perUnit / frame.zScale}
                               : heights;
    if (format == ExportFormat::Ply)
        writePlyFile(mesh, grey, source, path, events);
    else
        writeGlbFile(mesh, grey, {frame.millimetres ? 0.001 : 1.0, source}, path, events);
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
        if (needsModel(format, solid) &&
            (format == ExportFormat::Ply || format == ExportFormat::Glb))
            writeColouredModel(format, map, modelRequestOf(solid, meshed), source, path, events);
        else if (needsModel(format, solid))
            writeModelFile(modelFormatOf(format), map, modelRequestOf(solid, meshed), path, events);
        else if (meshed)
            writeMeshFile(format, *meshed, source, path, events);
        else
            switch (format) {
            case ExportFormat::Obj: writeObjFile(map, path, events); break;
            case ExportFormat::StlAscii:
                writeStlAsciiFile(tables, std::move(map), path, events);
                break;
            case ExportFormat::StlBinary:
                writeStlBinaryFile(tables, std::move(map), path, events);
                break;
            case ExportFormat::Ply: writePlyFile(map, source, path, events); break;
            case ExportFormat::Glb: writeGlbFile(map, {1, source}, path, events); break;
            case ExportFormat::ThreeMf: break;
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
    std::printf("%s%s%s\n", infoOf(format).doneText, path.c_str(),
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
    if (map.width < 2 || map.height < 2) {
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
        auto pathOf = [&](ExportFormat format) {
            return options.output.empty() ? outputPath(input, infoOf(format).suffix)
                                          : options.output;
        };
        std::optional<MeshedMap> meshed;
        if (options.mesh.kind == MeshKind::Adaptive) {
            MeshOptions mesh = options.mesh;
            if (mesh.maxError && mesh.maxError->millimetres)
                mesh.maxError = ErrorBound{checkedFrame(map, modelRequestOf(options.solid))
                                               .heightUnits(mesh.maxError->value)};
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
