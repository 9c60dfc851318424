/*
 * Translates the window's decoding and reduction choices into the heightfield code's types and
 * calls, and gathers the reader's notes beside the field it returns.
 */
#include "app/mapOpening.h"

#include "heightfield/areaResample.h"
#include "heightfield/depthMapReader.h"
#include "heightfield/mapWindow.h"

const char *decodeName(ElevationDecode decode)
{
    switch (decode) {
    case ElevationDecode::None: return "none";
    case ElevationDecode::TerrainRgb: return "terrain-rgb";
    case ElevationDecode::Terrarium: return "terrarium";
    }
    return "none";
}

OpenedMap openMap(const std::string &path, ElevationDecode decode)
{
    OpenedMap opened;
    ReadRequest request;
    request.decode = decode == ElevationDecode::TerrainRgb  ? ElevationEncoding::TerrainRgb
                     : decode == ElevationDecode::Terrarium ? ElevationEncoding::Terrarium
                                                            : ElevationEncoding::None;
    // Holds a reference to the local result, so it may be called only while openMap is running.
    request.note = [&opened](const std::string &note) { opened.notes.push_back(note); };
    opened.field = readDepthMap(path, request);
    return opened;
}

HeightField reducedMap(const HeightField &map, const MapReduction &r)
{
    // Cropping first means the averaging works on the window alone; a factor of exactly 1 returns
    // the crop as it is.
    HeightField part = cropped(map, PixelWindow{r.column, r.row, r.width, r.height});
    return r.factor == 1 ? part : downsampled(part, r.factor);
}

int reducedLength(int length, double factor) { return resampledLength(length, factor); }
