// Picture bytes through the loader into a record, a depth map and every
// writer, into memory. Decoding may refuse the bytes; nothing may crash.
#include "heightfield/heightField.h"
#include "image/imageIOVideo.h"
#include "obj/objWriter.h"
#include "record/image.h"
#include "stl/gridTables.h"
#include "stl/stlAsciiWriter.h"
#include "stl/stlBinaryWriter.h"

#include <QBuffer>
#include <QImageReader>

#include <cstddef>
#include <cstdint>
#include <stdexcept>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    // Keeps each run small: a header may claim gigapixels that are legal
    // for the loader but would make the fuzzer crawl.
    {
        QImageReader probe(&buffer);
        const QSize claimed = probe.size();
        if (claimed.isValid() && std::int64_t(claimed.width()) * claimed.height() > 1 << 22)
            return 0;
        buffer.seek(0);
    }
    QImage bitmap;
    try {
        bitmap = decodeBitmap(buffer, QStringLiteral("fuzz input"));
    } catch (const std::runtime_error &) {
        return 0;
    }
    TFImage *record = bitmapToImage(bitmap);
    const HeightField map = depthMapFromRecord(*record);
    freeImage(record);
    if (std::int64_t(map.width) * map.height > 1 << 16)
        return 0;

    CountingSink sink;
    writeObj(map, sink);
    GridTables tables;
    FillGridTables(tables, map);
    writeStlAscii(tables, "fuzz", sink);
    writeStlBinary(tables, sink);
    const std::int64_t facets = 2 * std::int64_t(map.width - 1) * (map.height - 1);
    CountingSink binary;
    writeStlBinary(tables, binary);
    if (binary.count != std::size_t(84 + 50 * facets))
        __builtin_trap();
    return 0;
}
