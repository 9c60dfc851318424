// The readers behind readDepthMap, one per format, and what they share.
#pragma once

#include "heightfield/depthMapReader.h"
#include "heightfield/heightField.h"

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>

namespace depthread {

// What a reader opens (path) and what its messages call it (name): for a
// pipe the path is a copy of its bytes.
struct Source {
    std::string name;
    std::string path;
    // The file as named, for readers that also look at its name or at files
    // beside it (an SRTM tile's name gives its place); "" for a stream.
    std::string fileName{};
    // Set by readers that take the first channel of a colour picture whose
    // channels differ, when given.
    bool *coloursDiffer = nullptr;
    // Told what a person should know about the reading, when given.
    std::function<void(const std::string &)> note{};
};

using FileReader = HeightField (*)(const Source &source, std::int64_t maxPixels);

// "Cannot open "path": reason", the form of every reading error.
std::runtime_error openError(const std::string &path, const std::string &reason);
// "Cannot open "path": it is truncated: what", for a file shorter than its header says.
std::runtime_error truncatedError(const std::string &path, const std::string &what);
// Throws when width x height is not a picture a record could hold; called
// with the header's size before anything is decoded.
void checkSize(const std::string &path, std::int64_t width, std::int64_t height,
               std::int64_t maxPixels);
// Marks a float map's samples that are not numbers or infinite as without
// a height.
void markUndefined(HeightField &field);
// Sets *source.coloursDiffer, when asked for and not set yet, if one of
// count pixels stride bytes apart has first three bytes that differ: a
// colour picture read as grey. Cheap: it stops at the first difference.
void lookForColour(const Source &source, const std::uint8_t *pixels, std::size_t count,
                   std::size_t stride);
// A field of the depth and size, samples 0.
HeightField makeField(int width, int height, SampleDepth depth);
// The file's length in bytes, or -1 when it cannot be had.
std::int64_t fileLength(const std::string &path);

HeightField readPng(const Source &source, std::int64_t maxPixels);
HeightField readTiff(const Source &source, std::int64_t maxPixels);
HeightField readJpeg(const Source &source, std::int64_t maxPixels);
HeightField readBmp(const Source &source, std::int64_t maxPixels);
// P1 to P6: 8-bit (maxval up to 255) and 16-bit samples.
HeightField readNetpbm(const Source &source, std::int64_t maxPixels);
HeightField readPfm(const Source &source, std::int64_t maxPixels);
// Any other picture, through the optional picture module when it is there.
HeightField readThroughModule(const Source &source, std::int64_t maxPixels);

// Any raster GDAL reads, band 1 or the one given: 8-bit bands stay 8-bit,
// every other sample type becomes float with its value as the height; the
// georeference, the heights' unit and the band's no-data and mask come too.
HeightField readThroughGdal(const Source &source, std::int64_t maxPixels, int band = 1,
                            const std::function<void(const std::string &)> &note = {});
// Whether GDAL reads the file while our readers do not: georeferenced TIFF
// and the formats of geodata.
bool gdalTakesTiff(const Source &source);
bool gdalTakes(const Source &source);
// Heights decoded from a colour picture's red, green and blue bands.
HeightField readEncodedElevation(const Source &source, std::int64_t maxPixels,
                                 ElevationEncoding encoding);

} // namespace depthread
