#include "app/mapOpening.h"

#include "heightfield/depthMapReader.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

// The geodata reader brings the decoding, the crop and the area averaging
// the command line uses; a tree without it opens maps as they are and
// crops them here.
#if __has_include("heightfield/mapWindow.h")
#define VARDELO_WINDOW_GEODATA 1
#include "heightfield/areaResample.h"
#include "heightfield/mapWindow.h"
#endif

const char *decodeName(ElevationDecode decode)
{
    switch (decode) {
    case ElevationDecode::None: return "none";
    case ElevationDecode::TerrainRgb: return "terrain-rgb";
    case ElevationDecode::Terrarium: return "terrarium";
    }
    return "none";
}

#ifdef VARDELO_WINDOW_GEODATA

OpenedMap openMap(const std::string &path, ElevationDecode decode)
{
    OpenedMap opened;
    ReadRequest request;
    request.decode = decode == ElevationDecode::TerrainRgb  ? ElevationEncoding::TerrainRgb
                     : decode == ElevationDecode::Terrarium ? ElevationEncoding::Terrarium
                                                            : ElevationEncoding::None;
    request.note = [&opened](const std::string &note) { opened.notes.push_back(note); };
    opened.field = readDepthMap(path, request);
    return opened;
}

HeightField reducedMap(const HeightField &map, const MapReduction &r)
{
    HeightField part = cropped(map, PixelWindow{r.column, r.row, r.width, r.height});
    return r.factor == 1 ? part : downsampled(part, r.factor);
}

int reducedLength(int length, double factor) { return resampledLength(length, factor); }

#else

OpenedMap openMap(const std::string &path, ElevationDecode decode)
{
    if (decode != ElevationDecode::None)
        throw std::runtime_error("Cannot open \"" + path + "\" as " + decodeName(decode) +
                                 ": this build decodes no elevation tiles");
    return {readDepthMap(path), {}};
}

namespace {

template <typename T>
std::vector<T> croppedSamples(const std::vector<T> &samples, const HeightField &map,
                              const MapReduction &r)
{
    std::vector<T> out;
    if (samples.empty())
        return out;
    out.reserve(std::size_t(r.width) * std::size_t(r.height));
    for (int row = r.row; row < r.row + r.height; ++row) {
        const auto first = samples.begin() + std::ptrdiff_t(map.index(r.column, row));
        out.insert(out.end(), first, first + r.width);
    }
    return out;
}

} // namespace

HeightField reducedMap(const HeightField &map, const MapReduction &r)
{
    if (r.width <= 0 || r.height <= 0 || r.column < 0 || r.row < 0 ||
        r.width > map.width - r.column || r.height > map.height - r.row)
        throw std::invalid_argument("the window reaches past the map");
    if (r.factor != 1)
        throw std::invalid_argument("this build downsamples no maps");
    HeightField part;
    part.width = r.width;
    part.height = r.height;
    part.depth = map.depth;
    part.heights = croppedSamples(map.heights, map, r);
    part.wide = croppedSamples(map.wide, map, r);
    part.real = croppedSamples(map.real, map, r);
    part.validity = croppedSamples(map.validity, map, r);
    part.geo = map.geo;
    if (part.geo) {
        part.geo->originX += r.column * part.geo->pixelWidth;
        part.geo->originY -= r.row * part.geo->pixelHeight;
    }
    return part;
}

int reducedLength(int length, double factor)
{
    return std::max(1, int(std::lround(length / factor)));
}

#endif
