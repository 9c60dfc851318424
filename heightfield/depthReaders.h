// The readers behind readDepthMapFile, one per format, and what they share.
#pragma once

#include "heightField.h"

#include <cstdint>
#include <stdexcept>
#include <string>

namespace depthread {

// "Cannot open "path": reason", the form of every reading error.
std::runtime_error openError(const std::string &path, const std::string &reason);
// Throws when width x height is not a picture a record could hold; called
// with the header's size before anything is decoded.
void checkSize(const std::string &path, std::int64_t width, std::int64_t height,
               std::int64_t maxPixels);
// Throws when a float map has samples that are not numbers (or infinite).
void checkDefined(const std::string &path, const HeightField &field);
// A field of the depth and size, samples 0.
HeightField makeField(int width, int height, SampleDepth depth);

HeightField readPng(const std::string &path, std::int64_t maxPixels);
HeightField readTiff(const std::string &path, std::int64_t maxPixels);
HeightField readPgm(const std::string &path, std::int64_t maxPixels);
HeightField readPfm(const std::string &path, std::int64_t maxPixels);

// TIFF samples of more than 8 bits or floats, read from the first directory.
bool isDeepTiff(const std::string &path);

} // namespace depthread
