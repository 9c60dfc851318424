/*
 * Moves pictures between files and records whose rows follow one another without gaps, so pixel
 * (x, y) is at index y * width + x. Both directions go row by row through QImage scan lines.
 */
#include "plugin/demo/pictureRecord.h"

#include <QImage>
#include <QString>

#include <cstring>
#include <stdexcept>

OwnedRecord makeRecord(int width, int height)
{
    OwnedRecord owned;
    owned.pixels.assign(size_t(width) * size_t(height), 0);
    // The record points into the vector's own buffer. Moving an OwnedRecord keeps that pointer
    // valid, but a copy's record would still point at the pixels of the original.
    owned.record = TFImage{width, height, owned.pixels.data()};
    return owned;
}

OwnedRecord readPicture(const std::string &path)
{
    QImage picture;
    if (!picture.load(QString::fromStdString(path)) || picture.isNull())
        throw std::runtime_error("cannot read the picture " + path);
    picture = picture.convertToFormat(QImage::Format_ARGB32);
    OwnedRecord owned = makeRecord(picture.width(), picture.height());
    const size_t rowBytes = size_t(picture.width()) * 4;
    for (int y = 0; y < picture.height(); ++y)
        std::memcpy(owned.pixels.data() + size_t(y) * size_t(picture.width()),
                    picture.constScanLine(y), rowBytes);
    return owned;
}

void writePng(const TFImage &record, const std::string &path, bool keepAlpha)
{
    QImage picture(record.width, record.height,
                   keepAlpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    for (int y = 0; y < record.height; ++y) {
        auto *row = reinterpret_cast<TFColor32 *>(picture.scanLine(y));
        const TFColor32 *source = record.pixels + size_t(y) * size_t(record.width);
        // Format_RGB32 expects 0xFF in the top byte, so 0x00123456 is stored as 0xFF123456.
        for (int x = 0; x < record.width; ++x)
            row[x] = keepAlpha ? source[x] : (source[x] | 0xFF000000u);
    }
    if (!picture.save(QString::fromStdString(path), "PNG"))
        throw std::runtime_error("cannot write " + path);
}
