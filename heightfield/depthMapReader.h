// The one way a depth map file is opened: the reader is chosen by the
// file's first bytes, never by its name. Plain C++: no toolkit.
#pragma once

#include "heightfield/heightField.h"
#include "record/image.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

// Reads path at its own depth: 8-bit pictures (BMP, PNG, JPEG, TIFF, PGM,
// PPM, PBM, and what the optional picture module decodes) give their first
// channel (red for colour); 16-bit PNG, TIFF and PGM stay 16-bit; float
// TIFF and PFM stay float. "-" is standard input; a pipe or FIFO is read
// once to its end. The header's size is checked against maxPixels and the
// file's length before the samples are allocated. Throws std::runtime_error
// "Cannot open "path": reason" on anything it cannot read whole.
HeightField readDepthMap(const std::string &path, std::int64_t maxPixels = kMaxImagePixels);

// Heights packed into a colour picture's channels, as web map tiles hold them.
enum class ElevationEncoding : std::uint8_t {
    None,
    TerrainRgb, // -10000 + (R * 65536 + G * 256 + B) * 0.1 m
    Terrarium,  // R * 256 + G + B / 256 - 32768 m
};

// How a map is to be read, beyond the file itself.
struct ReadRequest {
    // The band of a multi-band raster, from 1; 0 takes the first through
    // whichever reader fits the file, a later one is read through GDAL.
    int band = 0;
    // Decodes heights from the red, green and blue bands: a float field.
    ElevationEncoding decode = ElevationEncoding::None;
    // A sample value that means "no height", besides the file's own.
    std::optional<double> noData;
    // Told what a person should know about the reading (a colour picture
    // read as grey, heights taken as metres for want of a unit).
    std::function<void(const std::string &)> note;
};

// readDepthMap as asked: the band, the decoding and the no-data value.
// Samples without a height (the file's no-data value, mask or alpha band,
// the declared value, NaN and infinities) are marked in the field's validity.
HeightField readDepthMap(const std::string &path, const ReadRequest &request,
                         std::int64_t maxPixels = kMaxImagePixels);
