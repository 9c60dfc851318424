// The picture module: any format Qt's image plugins read, handed back as
// its red channel a band of rows at a time (a picture in another format is
// converted to 32-bit pixels a band at once, never whole).
#include "heightfield/pictureModuleAbi.h"
#include "image/imageIOVideo.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>

extern "C" __attribute__((visibility("default"))) int
vardelo_picture_decode(const char *path, const char *name, long long maxPixels,
                       VardeloPictureAllocate allocate, void *context, char *message,
                       unsigned long messageSize)
{
    try {
        // Opened by the path's bytes; the name's suffix tells formats
        // without a signature (TGA) apart.
        QFile file;
        if (!file.open(::fopen(path, "rb"), QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
            throw std::runtime_error("it cannot be read");
        const QByteArray suffix =
            QFileInfo(QString::fromLocal8Bit(name)).suffix().toLower().toLatin1();
        const QImage picture = decodeBitmap(file, QString(), suffix);
        const int width = picture.width(), height = picture.height();
        if (std::int64_t(width) * height > maxPixels)
            throw std::runtime_error(std::to_string(width) + " x " + std::to_string(height) +
                                     " pixels is larger than the " + std::to_string(maxPixels) +
                                     " pixels an image can hold");
        unsigned char *rows = allocate(context, width, height);
        const int band = std::max(1, (1 << 20) / std::max(1, width));
        for (int y = 0; y < height; y += band) {
            const HeightField part =
                depthMapFromBitmap(picture.copy(0, y, width, std::min(band, height - y)));
            std::memcpy(rows + std::size_t(y) * std::size_t(width), part.heights.data(),
                        part.heights.size());
        }
        return 0;
    } catch (const std::exception &error) {
        // decodeBitmap's messages name the file as "Cannot open "": reason".
        std::string text = error.what();
        const std::string prefix = "Cannot open \"\": ";
        if (text.rfind(prefix, 0) == 0)
            text.erase(0, prefix.size());
        std::snprintf(message, messageSize, "%s", text.c_str());
        return 1;
    }
}
