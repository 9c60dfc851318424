// Depth maps of more than 8 bits per sample, recognised by their content:
// 16-bit PNG (grey, grey + alpha, RGB, RGBA), 16-bit and 32-bit float TIFF
// (the first channel), 16-bit binary PGM (P5, maxval above 255) and PFM.
// Colour pictures give the red channel. Plain C++: no toolkit.
#pragma once

#include "heightField.h"
#include "image.h"

#include <cstdint>
#include <string>

// What the file's first bytes (and, for TIFF, its first directory) say.
enum class DepthFileKind {
    Other, // not one of the formats below, or 8 bits deep: a bitmap
    Png,   // 16-bit PNG
    Tiff,  // TIFF of more than 8 bits per sample, or float samples
    Pgm,   // P5 with maxval above 255
    Pfm,   // Pf (grey) or PF (colour)
};

// Never throws: a file that cannot be read is Other, for the bitmap
// loader to report.
DepthFileKind sniffDepthFile(const std::string &path);
inline bool isHighPrecisionDepthMap(const std::string &path)
{
    return sniffDepthFile(path) != DepthFileKind::Other;
}

// Reads a file sniffDepthFile does not call Other, at its own depth (U16 or
// F32; a TIFF whose first channel is 8-bit beside deeper ones gives U8). The
// size is checked against maxPixels (the limit of an image record unless a
// caller wants less) before any pixel is decoded. Throws std::runtime_error
// "Cannot open "path": reason" when the file cannot be read, is damaged or
// truncated, too large, or a float map has undefined (NaN) samples.
HeightField readDepthMapFile(const std::string &path, std::int64_t maxPixels = kMaxImagePixels);
