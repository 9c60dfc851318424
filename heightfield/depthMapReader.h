// The one way a depth map file is opened: the reader is chosen by the
// file's first bytes, never by its name. Plain C++: no toolkit.
#pragma once

#include "heightfield/heightField.h"
#include "record/image.h"

#include <cstdint>
#include <string>

// Reads path at its own depth: 8-bit pictures (BMP, PNG, JPEG, TIFF, PGM,
// PPM, PBM, and what the optional picture module decodes) give their first
// channel (red for colour); 16-bit PNG, TIFF and PGM stay 16-bit; float
// TIFF and PFM stay float. "-" is standard input; a pipe or FIFO is read
// once to its end. The header's size is checked against maxPixels and the
// file's length before the samples are allocated. Throws std::runtime_error
// "Cannot open "path": reason" on anything it cannot read whole.
HeightField readDepthMap(const std::string &path, std::int64_t maxPixels = kMaxImagePixels);
