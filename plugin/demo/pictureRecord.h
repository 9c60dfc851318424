// Picture files to and from image records, through QImage. A record pixel
// and a QImage ARGB32 pixel are the same 32-bit value.
#pragma once

#include "record/tfimage.h"

#include <string>
#include <vector>

// An image record that owns its pixels.
struct OwnedRecord {
    std::vector<TFColor32> pixels;
    TFImage record{};
};

OwnedRecord makeRecord(int width, int height);

// Throws std::runtime_error when the file cannot be read as a picture.
OwnedRecord readPicture(const std::string &path);

// Writes a PNG file. With keepAlpha false every pixel is written opaque, as
// Vardelo shows records (several filters put 0 into the alpha byte). Throws
// std::runtime_error when the file cannot be written.
void writePng(const TFImage &record, const std::string &path, bool keepAlpha);
