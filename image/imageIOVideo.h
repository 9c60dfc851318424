// Moving pictures between Qt images, image controls and image records.
#pragma once

#include "heightfield/heightField.h"
#include "record/tfimage.h"

#include <QImage>
#include <QString>

class QIODevice;

// A new record of the bitmap's pixels with alpha 255, owned by the caller.
// Converts the bitmap to 32-bit opaque pixels in place, as its alpha is dropped.
TFImage *bitmapToImage(QImage &bitmap);
// Loads a picture file; throws std::runtime_error naming the file and the
// reason when it cannot be read or is larger than a record can hold.
QImage loadBitmap(const QString &path);
// The same from bytes already read; name is what the error messages call them.
// format, when given, is tried first, as a file's suffix would be.
QImage decodeBitmap(QIODevice &source, const QString &name, const QByteArray &format = {});
// The depth map of a picture: its red channel.
HeightField depthMapFromBitmap(const QImage &bitmap);
// A greyscale picture of a map's 8-bit view (byteView), for the preview and
// the 8-bit filters of a 16-bit or float map.
QImage byteViewPicture(const HeightField &map);
