/*
 * Turns the map-reading options into a TerrainOptions and later applies the crop and the
 * downsampling to a loaded map. parseTerrainOption() takes one name and value per call and refuses
 * repeats and pairs that exclude each other. It knows nothing of the map, so it checks only the
 * values themselves; selectPart() is where they meet the map's real size.
 */
#include "cli/terrainOptions.h"

#include "cli/optionValues.h"

#include "heightfield/areaResample.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Exactly four comma-separated numbers.
template <class T>
std::optional<std::vector<T>> fourOf(std::string_view text)
{
    std::vector<T> numbers;
    for (;;) {
        // Without a further comma, find() gives npos and substr() takes the whole rest, which is
        // the last number. "0,0,512,256" passes here four times.
        const std::size_t comma = text.find(',');
        const auto number = finiteNumberOf<T>(text.substr(0, comma));
        if (!number)
            return std::nullopt;
        numbers.push_back(*number);
        if (comma == std::string_view::npos)
            break;
        text.remove_prefix(comma + 1);
    }
    // Counted only after the whole text is read, so five numbers are refused just as three are.
    if (numbers.size() != 4)
        return std::nullopt;
    return numbers;
}

// Throws when given is true: as a repeat of name when other is empty, otherwise as a clash between
// the two.
void once(bool given, std::string_view name, std::string_view other = {})
{
    if (given)
        throw std::invalid_argument(other.empty()
                                        ? std::string(name) + " given twice"
                                        : std::string(name) + " and " + std::string(other) +
                                              " cannot be given together");
}

} // namespace

void parseTerrainOption(std::string_view name, std::string_view value, TerrainOptions &options)
{
    ReadRequest &read = options.read;
    // Each branch checks for repeats and clashes before it reads the value. A clash is tested in
    // the branches of both options, so it is found whichever comes first. A name that matches no
    // branch is ignored without an error.
    if (name == "--band") {
        once(read.band != 0, name);
        once(read.decode != ElevationEncoding::None, name, "--decode");
        const auto band = finiteNumberOf<int>(value);
        if (!band || *band < 1)
            throw badValue(name, "a band number of 1 or more", value);
        read.band = *band;
    } else if (name == "--nodata") {
        // An optional is needed here, since any finite number, 0 included, can be a no-data value
        // and none is left to mean "not given".
        once(read.noData.has_value(), name);
        const auto number = finiteNumberOf<double>(value);
        if (!number)
            throw badValue(name, "a number", value);
        read.noData = *number;
    } else if (name == "--decode") {
        once(read.decode != ElevationEncoding::None, name);
        once(read.band != 0, name, "--band");
        if (value == "terrain-rgb")
            read.decode = ElevationEncoding::TerrainRgb;
        else if (value == "terrarium")
            read.decode = ElevationEncoding::Terrarium;
        else
            throw badValue(name, "terrain-rgb or terrarium", value);
    } else if (name == "--window") {
        once(options.window.has_value(), name);
        once(options.bounds.has_value(), name, "--bounds");
        const auto n = fourOf<int>(value);
        if (!n || (*n)[0] < 0 || (*n)[1] < 0 || (*n)[2] < 1 || (*n)[3] < 1)
            throw badValue(name,
                           "COL,ROW,W,H in pixels: a corner of 0 or more and a size of 1 or more",
                           value);
        options.window = PixelWindow{(*n)[0], (*n)[1], (*n)[2], (*n)[3]};
    } else if (name == "--bounds") {
        once(options.bounds.has_value(), name);
        once(options.window.has_value(), name, "--window");
        const auto n = fourOf<double>(value);
        // Equal limits are refused too, as they would enclose no area.
        if (!n || !((*n)[0] < (*n)[2]) || !((*n)[1] < (*n)[3]))
            throw badValue(name, "MINX,MINY,MAXX,MAXY with each minimum below its maximum", value);
        options.bounds = MapBounds{(*n)[0], (*n)[1], (*n)[2], (*n)[3]};
    } else if (name == "--max-size") {
        once(options.maxSize != 0, name);
        once(options.resample != 0, name, "--resample");
        const auto size = finiteNumberOf<int>(value);
        if (!size || *size < 1)
            throw badValue(name, "a number of pixels of 1 or more", value);
        options.maxSize = *size;
    } else if (name == "--resample") {
        once(options.resample != 0, name);
        once(options.maxSize != 0, name, "--max-size");
        const auto factor = finiteNumberOf<double>(value);
        // A factor of exactly 1 is accepted and leaves the map at its size, because selectPart()
        // resamples only above 1.
        if (!factor || *factor < 1)
            throw badValue(name, "a factor of 1 or more", value);
        options.resample = *factor;
    }
}

void selectPart(HeightField &map, const TerrainOptions &options)
{
    // Cropping has to come first: the window counts pixels of the full map, and --max-size applies
    // to the part that is left.
    if (options.window)
        map = cropped(map, *options.window);
    else if (options.bounds)
        map = cropped(map, windowOfBounds(map, *options.bounds));
    const int longer = std::max(map.width, map.height);
    // A 4000 x 3000 part with maxSize 1000 gives the factor 4, and an 800 x 600 one stays as it
    // is. The cast keeps the fraction: 1500 over 1000 is 1.5, where whole numbers would give 1.
    const double factor = options.resample > 0 ? options.resample
                          : options.maxSize > 0 && longer > options.maxSize
                              ? double(longer) / options.maxSize
                              : 1;
    if (factor > 1)
        map = downsampled(map, factor);
}
