/*
 * Converts between Qt images, 32-bit records and height maps, and loads pictures from files. A
 * path is checked and opened, then passed as a device to the decoder, which looks at the declared
 * size before it reads pixels; a failure on the way becomes a std::runtime_error naming the
 * picture. Heights come from the red channel, read in the way each pixel format stores it, and a
 * map becomes a picture again through its 8-bit view.
 */
#include "image/imageIOVideo.h"

#include "heightfield/heightFieldOps.h"
#include "record/image.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>

namespace {

// Format_RGB32 rows are 0xffRRGGBB words: in memory blue, green, red, alpha,
// the record's own pixel order.
void makeOpaque32(QImage &bitmap)
{
    if (bitmap.format() != QImage::Format_RGB32)
        bitmap.convertTo(QImage::Format_RGB32);
}

std::runtime_error loadError(const QString &path, const QString &reason)
{
    return std::runtime_error(
        QStringLiteral("Cannot open \"%1\": %2").arg(path, reason).toStdString());
}

} // namespace

TFImage *bitmapToImage(QImage &bitmap)
{
    // A null bitmap is no error here; it asks for a 0 x 0 record and skips the conversion.
    if (bitmap.isNull())
        return createImage(0, 0);
    makeOpaque32(bitmap);
    TFImage *record = createImage(bitmap.width(), bitmap.height());
    for (int y = 0; y < record->height; ++y) {
        // constScanLine reads shared pixels as they are, where scanLine would first make a copy of
        // them.
        const auto *source = reinterpret_cast<const TFColor32 *>(bitmap.constScanLine(y));
        TFColor32 *target = record->pixels + std::size_t(y) * std::size_t(record->width);
        // RGB32 may carry any alpha byte written by imageToControl; records
        // made from bitmaps are opaque.
        for (int x = 0; x < record->width; ++x)
            target[x] = source[x] | 0xFF000000u;
    }
    return record;
}

QImage loadBitmap(const QString &path)
{
    const QFileInfo info(path);
    // A folder also exists, so this test has to come first for the message to say what is wrong.
    if (info.isDir())
        throw loadError(path, QStringLiteral("it is a folder, not a picture"));
    if (!info.exists())
        throw loadError(path, QStringLiteral("no such file"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw loadError(path, file.errorString());
    return decodeBitmap(file, path);
}

QImage decodeBitmap(QIODevice &source, const QString &name, const QByteArray &format)
{
    QImageReader reader(&source, format);
    // The header's size is checked before any pixel is decoded, so a file
    // claiming an absurd size is refused instead of exhausting memory.
    const QSize size = reader.size();
    // The product is taken in 64 bits, as 50000 x 50000 is already past a 32-bit int. A format
    // that cannot tell its size beforehand gives an invalid one and is held only by the allocation
    // limit below.
    if (size.isValid() && std::int64_t(size.width()) * size.height() > kMaxImagePixels)
        throw loadError(
            name, QStringLiteral("%1 x %2 pixels is larger than the %3 pixels an image can hold")
                      .arg(size.width())
                      .arg(size.height())
                      .arg(kMaxImagePixels));
    // The limit is in megabytes, at 4 bytes a pixel, and applies to the whole process. The
    // division rounds down, hence the 1 added: 100 million pixels would give 381 + 1.
    QImageReader::setAllocationLimit(int(kMaxImagePixels * 4 / (std::int64_t(1024) * 1024)) + 1);
    QImage image = reader.read();
    if (image.isNull())
        throw loadError(name, reader.errorString());
    return image;
}

HeightField depthMapFromBitmap(const QImage &bitmap)
{
    HeightField map;
    if (bitmap.isNull())
        return map;
    map.width = bitmap.width();
    map.height = bitmap.height();
    map.heights.resize(std::size_t(map.width) * std::size_t(map.height));
    // Start of row y in the map, whose rows follow each other without padding.
    auto target = [&](int y) {
        return map.heights.data() + std::size_t(y) * std::size_t(map.width);
    };

    // The common formats are read in place; others are converted a band of
    // rows at a time, so a big picture is never copied whole.
    switch (bitmap.format()) {
    // Both formats hold red in bits 16 to 23, and the cast drops the alpha above it: 0xFF804020
    // gives 0x80, or 128. Premultiplied pixels go through the conversion below, as their red is
    // scaled by alpha.
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
        for (int y = 0; y < map.height; ++y) {
            const auto *source = reinterpret_cast<const TFColor32 *>(bitmap.constScanLine(y));
            std::uint8_t *row = target(y);
            for (int x = 0; x < map.width; ++x)
                row[x] = std::uint8_t(source[x] >> 16);
        }
        return map;
    case QImage::Format_Grayscale8:
        // Copied row by row because Qt pads each scan line to a multiple of 4 bytes: a row 5
        // pixels wide takes 8 bytes there and 5 in the map.
        for (int y = 0; y < map.height; ++y)
            std::memcpy(target(y), bitmap.constScanLine(y), std::size_t(map.width));
        return map;
    case QImage::Format_RGB888:
        for (int y = 0; y < map.height; ++y) {
            const std::uint8_t *source = bitmap.constScanLine(y);
            std::uint8_t *row = target(y);
            // Pixels are three bytes in the order red, green, blue, so red is the first of each.
            for (int x = 0; x < map.width; ++x)
                row[x] = source[std::ptrdiff_t(3) * x];
        }
        return map;
    case QImage::Format_Indexed8: {
        const QList<QRgb> table = bitmap.colorTable();
        // Red is looked up once per palette entry. With 256 slots every index byte stays inside
        // the array, and an index past the end of a shorter table reads as height 0.
        std::uint8_t red[256] = {};
        for (int i = 0; i < int(table.size()) && i < 256; ++i)
            red[i] = std::uint8_t(qRed(table[i]));
        for (int y = 0; y < map.height; ++y) {
            const std::uint8_t *source = bitmap.constScanLine(y);
            std::uint8_t *row = target(y);
            for (int x = 0; x < map.width; ++x)
                row[x] = red[source[x]];
        }
        return map;
    }
    default: break;
    }
    constexpr int kBandRows = 256;
    for (int top = 0; top < map.height; top += kBandRows) {
        // The last band takes what is left: 600 rows go as 256, 256 and 88.
        const int rows = std::min(kBandRows, map.height - top);
        const QImage band =
            bitmap.copy(0, top, map.width, rows).convertToFormat(QImage::Format_RGB32);
        for (int y = 0; y < rows; ++y) {
            const auto *source = reinterpret_cast<const TFColor32 *>(band.constScanLine(y));
            std::uint8_t *row = target(top + y);
            for (int x = 0; x < map.width; ++x)
                row[x] = std::uint8_t(source[x] >> 16);
        }
    }
    return map;
}

QImage byteViewPicture(const HeightField &map)
{
    if (map.empty())
        return {};
    const std::vector<std::uint8_t> grey = byteView(map);
    QImage picture(map.width, map.height, QImage::Format_Grayscale8);
    // QImage reports a failed allocation by being null, not by throwing, and the rows below need
    // real memory to write to.
    if (picture.isNull())
        throw std::bad_alloc();
    for (int y = 0; y < map.height; ++y)
        std::memcpy(picture.scanLine(y), grey.data() + map.index(0, y), std::size_t(map.width));
    return picture;
}
