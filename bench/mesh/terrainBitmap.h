// The window benches' map: a smooth size x size grey terrain saved as a
// bitmap at path, opened through the window as a user's file would be.
#pragma once

#include <QImage>
#include <QString>

#include <cmath>

inline bool saveTerrainBitmap(const QString &path, int size)
{
    QImage bitmap(size, size, QImage::Format_RGB888);
    for (int r = 0; r < size; ++r)
        for (int c = 0; c < size; ++c) {
            const int g = int(60 + 60 * std::sin(c * 8.0 / size) * std::cos(r * 11.0 / size));
            bitmap.setPixel(c, r, qRgb(g, g, g));
        }
    return bitmap.save(path, "BMP");
}
