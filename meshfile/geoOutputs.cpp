/*
 * Handles what a georeference adds to an export: the .prj file beside an STL, the ground and model
 * size for a summary, and a note when the model stays in pixel units. The option check uses the
 * same test that decides whether a .prj is wanted, and belongs before writePrjFile, which needs a
 * georeference to exist. The text functions return an empty string for a map without one.
 */
#include "meshfile/geoOutputs.h"

#include "geotag/geoTags.h"
#include "heightfield/heightFieldOps.h"
#include "meshfile/meshFile.h"
#include "output/atomicFile.h"
#include "output/outputPath.h"
#include "solid/modelExport.h"
#include "solid/solidBuilder.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace {

// 1234.56 -> "1,234.6"
std::string oneDecimal(double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.1f", value);
    std::string digits = text;
    const std::size_t point = digits.find('.');
    const std::size_t first = digits[0] == '-' ? 1 : 0;
    // Commas go in from the right, so the positions still to come do not shift: 1234567.8 becomes
    // 1234,567.8 and then 1,234,567.8. Counting from first keeps a comma from following a minus
    // sign, as in -123.4.
    for (std::size_t at = point; at > first + 3; at -= 3)
        digits.insert(at - 3, 1, ',');
    return digits;
}

// A length on the ground: km from 1 km on, else m.
std::string groundLength(double metres)
{
    return metres >= 1000 ? oneDecimal(metres / 1000) + " km" : oneDecimal(metres) + " m";
}

bool isStl(ExportFormat format)
{
    return format == ExportFormat::StlAscii || format == ExportFormat::StlBinary;
}

} // namespace

void checkGeoOptions(const HeightField &map, const SolidOptions &solid, ExportFormat format)
{
    if (wantsPrj(format, solid) && !map.geo)
        throw std::invalid_argument("a .prj needs a georeferenced map, and this one's file has "
                                    "no georeference");
}

// The prj option has no effect on formats other than the two STL ones, so checkGeoOptions accepts
// it there even without a georeference.
bool wantsPrj(ExportFormat format, const SolidOptions &solid) { return solid.prj && isStl(format); }

std::string prjPathOf(const std::string &meshPath) { return outputPath(meshPath, ".prj"); }

void writePrjFile(const GeoReference &geo, const std::string &meshPath)
{
    const std::string text = prjText(geo);
    writeFileAtomically(prjPathOf(meshPath), {},
                        [&](ByteSink &sink) { sink.write(text.data(), text.size()); });
}

std::string groundSummary(const HeightField &map, const SolidOptions &solid)
{
    if (!map.geo || map.empty())
        return "";
    const GeoReference &geo = *map.geo;
    // Lengths run from the first sample to the last, one step fewer than there are samples: 1001
    // columns of 30 m make 30.0 km.
    std::string text = " (ground " + groundLength((map.width - 1) * geo.groundPixelWidth) + " × " +
                       groundLength((map.height - 1) * geo.groundPixelHeight);
    const ModelRequest request = modelRequestOf(solid);
    const ModelFrame frame = checkedFrame(map, request);
    // A model in pixel units has no real size to report, so only the ground size is given.
    if (frame.millimetres || frame.metres) {
        const HeightRange range = heightRange(map);
        const double top = frame.z(range.high);
        // A solid reaches down to the bottom of its base, an open surface only to its lowest
        // sample.
        const double bottom = solid.solid ? bottomLevel(map, frame) : frame.z(range.low);
        text += ", model " + oneDecimal((map.width - 1) * frame.pitch) + " × " +
                oneDecimal((map.height - 1) * frame.pitchY) + " × " + oneDecimal(top - bottom) +
                (frame.millimetres ? " mm" : " m");
    }
    return text + ")";
}

std::string pixelUnitsNote(const HeightField &map, const SolidOptions &solid)
{
    if (!map.geo || solid.trueScale)
        return "";
    const GeoReference &geo = *map.geo;
    return "its pixels are " + oneDecimal(geo.groundPixelWidth) + " m × " +
           oneDecimal(geo.groundPixelHeight) +
           " m on the ground, but the model is in pixel units (heights in " + geo.heightUnit +
           "); --true-scale writes it in metres";
}
