// The readers behind readDepthMap, one per format, and what they share.
#pragma once

#include "heightfield/heightField.h"

#include <cstdint>
#include <stdexcept>
#include <string>

namespace depthread {

// What a reader opens (path) and what its messages call it (name): for a
// pipe the path is a copy of its bytes.
struct Source {
    std::string name;
    std::string path;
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
// Throws when a float map has samples that are not numbers (or infinite).
void checkDefined(const std::string &path, const HeightField &field);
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

} // namespace depthread
