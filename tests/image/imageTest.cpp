// The image record: creation limits, packing, release, and the exchange
// with Qt bitmaps and image controls.
#include "record/image.h"
#include "app/timage.h"
#include "image/imageIOVideo.h"

#include <QApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>

namespace {

// The tests make image records, pass pixels between them, Qt bitmaps and a control, and compare
// the results with colours computed separately. RecordHolder owns a record and frees it at the end
// of the scope, also when a failed ASSERT leaves the test early. The loading tests first write a
// picture or a broken file to a temporary folder and then read it through loadBitmap. main creates
// the QApplication before any test runs, which the control test depends on.
struct RecordHolder {
    TFImage *record;
    ~RecordHolder() { freeImage(record); }
};

// The requested size, which may be zero or negative, then the size the record must have.
struct SizeCase {
    int width, height, expectWidth, expectHeight;
};

class CreateImageSizes : public testing::TestWithParam<SizeCase> {};

TEST_P(CreateImageSizes, RaisesEachSideToOneAndZeroesPixels)
{
    const SizeCase c = GetParam();
    RecordHolder image{createImage(c.width, c.height)};
    EXPECT_EQ(image.record->width, c.expectWidth);
    EXPECT_EQ(image.record->height, c.expectHeight);
    // ASSERT stops at the first wrong pixel; EXPECT could report 307200 failures for the 640 x 480
    // case.
    for (int i = 0; i < c.expectWidth * c.expectHeight; ++i)
        ASSERT_EQ(image.record->pixels[i], 0u);
}

// The sides are raised independently: -5 x 3 becomes 1 x 3, not 1 x 1.
INSTANTIATE_TEST_SUITE_P(Image, CreateImageSizes,
                         testing::Values(SizeCase{0, 0, 1, 1}, SizeCase{-5, 3, 1, 3},
                                         SizeCase{7, -1, 7, 1}, SizeCase{640, 480, 640, 480}));

TEST(Image, SizesBeyondTheRecordLimitAreRefusedNotWrapped)
{
    // 65536 * 65536 * 4 wraps to 0 in 32 bits; 23171^2 is just past the limit.
    for (auto [w, h] :
         {std::pair{65536, 65536}, std::pair{23171, 23171}, std::pair{2147483647, 2}}) {
        // 23171 * 23171 * 4 is 2147580964, above the largest signed 32-bit value 2147483647, while
        // 23170 squared times 4 is still below it. Only a runtime_error is caught, so a
        // std::bad_alloc from a real allocation attempt would fail the test too.
        try {
            TFImage *image = createImage(w, h);
            freeImage(image);
            ADD_FAILURE() << w << " x " << h << " was allocated";
        } catch (const std::runtime_error &error) {
            EXPECT_STREQ(error.what(), "Can't allocate memory for image");
        }
    }
}

TEST(Image, CreateImageLikeCopiesSizeNotPixels)
{
    RecordHolder pattern{createImage(640, 480)};
    // A non-zero pattern, so that copied pixels would show up against the zeros expected below.
    std::memset(pattern.record->pixels, 0xAB, 640 * 480 * 4);
    RecordHolder like{createImageLike(pattern.record)};
    EXPECT_EQ(like.record->width, 640);
    EXPECT_EQ(like.record->height, 480);
    for (int i = 0; i < 640 * 480; ++i)
        ASSERT_EQ(like.record->pixels[i], 0u);

    try {
        createImageLike(nullptr);
        ADD_FAILURE() << "a null pattern was accepted";
    } catch (const std::runtime_error &error) {
        EXPECT_STREQ(error.what(), "error in updateOrCreateImageLike : image is null");
    }
}

TEST(Image, FreeImageNullsTheHolderAndTakesNullTwice)
{
    TFImage *image = createImage(2, 2);
    freeImage(image);
    EXPECT_EQ(image, nullptr);
    // The first call has set the pointer to null, so this one must do nothing rather than free
    // twice.
    freeImage(image);
    EXPECT_EQ(image, nullptr);
    // There is nothing to compare: the call only has to return.
    clearImage(nullptr);
}

TEST(Image, ClearImageZeroesEveryPixel)
{
    RecordHolder image{createImage(3, 5)};
    std::memset(image.record->pixels, 0xFF, 3 * 5 * 4);
    clearImage(image.record);
    for (int i = 0; i < 15; ++i)
        ASSERT_EQ(image.record->pixels[i], 0u);
}

TEST(Image, MakeColor32PacksRedGreenBlueAlphaIntoBgraBytes)
{
    const TFColor32 colour = makeColor32(0x12, 0x34, 0x56, 0xFF);
    EXPECT_EQ(colour, 0xFF123456u);
    unsigned char bytes[4];
    // The byte order seen here is that of a little-endian machine: 0xFF123456 lies in memory as 56
    // 34 12 FF.
    std::memcpy(bytes, &colour, 4);
    EXPECT_EQ(bytes[0], 0x56);
    EXPECT_EQ(bytes[1], 0x34);
    EXPECT_EQ(bytes[2], 0x12);
    EXPECT_EQ(bytes[3], 0xFF);
}

class BitmapExchange : public testing::Test {
protected:
    // Red is 10 * x + y, so in the small bitmaps used here no two pixels share a colour and
    // swapped rows or columns are noticed. Pixel (4, 2) is (42, 22, 196), for instance.
    static QImage rgb888(int w, int h)
    {
        QImage bitmap(w, h, QImage::Format_RGB888);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                bitmap.setPixelColor(x, y, QColor(10 * x + y, 20 + y, 200 - x));
        return bitmap;
    }
};

TEST_F(BitmapExchange, PureRedTopLeftGivesFFFF0000)
{
    QImage bitmap(2, 2, QImage::Format_RGB888);
    bitmap.fill(Qt::black);
    bitmap.setPixelColor(0, 0, QColor(255, 0, 0));
    RecordHolder record{bitmapToImage(bitmap)};
    EXPECT_EQ(record.record->pixels[0], 0xFFFF0000u);
}

TEST_F(BitmapExchange, RowsAreRowMajorTopDownWithoutPadding)
{
    // Five 24-bit pixels are 15 bytes, padded to 16 in the bitmap's rows.
    QImage bitmap = rgb888(5, 3);
    // Checks the premise of the test: without a padding byte, a copy that ignored the row stride
    // would pass as well.
    ASSERT_EQ(QImage(5, 3, QImage::Format_RGB888).bytesPerLine(), 16);
    RecordHolder record{bitmapToImage(bitmap)};
    ASSERT_EQ(record.record->width, 5);
    ASSERT_EQ(record.record->height, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) {
            // Read from a fresh bitmap, because bitmapToImage converts the one it is given.
            const QColor c = rgb888(5, 3).pixelColor(x, y);
            EXPECT_EQ(record.record->pixels[y * 5 + x],
                      makeColor32(c.red(), c.green(), c.blue(), 255))
                << x << "," << y;
        }
}

TEST_F(BitmapExchange, ThreeByTwoElementFourIsColumnOneOfTheBottomRow)
{
    QImage bitmap = rgb888(3, 2);
    RecordHolder record{bitmapToImage(bitmap)};
    const QColor c = rgb888(3, 2).pixelColor(1, 1);
    // Element 4 is y * width + x = 1 * 3 + 1.
    EXPECT_EQ(record.record->pixels[4], makeColor32(c.red(), c.green(), c.blue(), 255));
}

// The bitmap argument itself ends up as RGB32, so a caller that still needs the original format or
// alpha has to keep a copy.
TEST_F(BitmapExchange, ConvertsTheBitmapInPlaceAndDropsAlpha)
{
    QImage bitmap(2, 1, QImage::Format_ARGB32);
    bitmap.setPixel(0, 0, 0x10203040u);
    bitmap.setPixel(1, 0, 0x80FFFFFFu);
    RecordHolder record{bitmapToImage(bitmap)};
    EXPECT_EQ(bitmap.format(), QImage::Format_RGB32);
    for (int x = 0; x < 2; ++x)
        EXPECT_EQ(record.record->pixels[x] >> 24, 0xFFu);
}

TEST_F(BitmapExchange, AnEmptyBitmapGivesOneZeroPixel)
{
    QImage empty;
    RecordHolder record{bitmapToImage(empty)};
    EXPECT_EQ(record.record->width, 1);
    EXPECT_EQ(record.record->height, 1);
    // The zero includes alpha, unlike converted pixels, whose alpha is 255.
    EXPECT_EQ(record.record->pixels[0], 0u);
}

TEST_F(BitmapExchange, ControlRoundTripKeepsColoursWithOpaqueAlpha)
{
    RecordHolder record{createImage(4, 3)};
    for (int i = 0; i < 12; ++i)
        record.record->pixels[i] = makeColor32(i * 20, 255 - i, i * 7, i); // alpha not 255
    TImage control(TImage::Fit::AutoSize);
    imageToControl(record.record, control);
    EXPECT_EQ(control.size(), QSize(4, 3));
    RecordHolder back{bitmapToImage(control.picture())};
    // The colours come back unchanged, but the alpha values 0 to 11 given above are replaced by
    // 255.
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(back.record->pixels[i], record.record->pixels[i] | 0xFF000000u) << i;

    imageToControl(nullptr, control); // leaves the control as it was
    EXPECT_EQ(control.picture().size(), QSize(4, 3));
}

TEST_F(BitmapExchange, DepthIsTheRedChannelInEveryPictureFormat)
{
    // The width of 37 makes rows need padding in the narrower formats: 111 bytes become 112 in
    // RGB888, and 74 become 76 in RGB16.
    QImage reference(37, 300, QImage::Format_RGB32);
    for (int y = 0; y < reference.height(); ++y)
        for (int x = 0; x < reference.width(); ++x)
            reference.setPixel(x, y, qRgb((x * 7 + y) % 256, (x * y) % 256, 255 - x));
    const HeightField expected = depthMapFromBitmap(reference);
    EXPECT_EQ(expected.at(5, 3), (5 * 7 + 3) % 256);
    for (QImage::Format format :
         {QImage::Format_ARGB32, QImage::Format_RGB888, QImage::Format_RGB16,
          QImage::Format_ARGB32_Premultiplied, QImage::Format_BGR888}) {
        // The expected depth comes from the converted picture, not from the reference, since RGB16
        // keeps only 5 bits of red.
        const QImage converted = reference.convertToFormat(format);
        const HeightField back =
            depthMapFromBitmap(converted.convertToFormat(QImage::Format_RGB32));
        EXPECT_EQ(depthMapFromBitmap(converted).heights, back.heights) << int(format);
    }
    QImage grey = reference.convertToFormat(QImage::Format_Grayscale8);
    EXPECT_EQ(depthMapFromBitmap(grey).heights,
              depthMapFromBitmap(grey.convertToFormat(QImage::Format_RGB32)).heights);
    // An indexed pixel holds a position in the colour table, so the depth has to come from the
    // table's red and not from the stored byte.
    QImage indexed = reference.convertToFormat(QImage::Format_Indexed8);
    EXPECT_EQ(depthMapFromBitmap(indexed).heights,
              depthMapFromBitmap(indexed.convertToFormat(QImage::Format_RGB32)).heights);
}

TEST_F(BitmapExchange, DepthIsTheRedChannel)
{
    QImage bitmap(2, 1, QImage::Format_RGB888);
    // The channels differ widely, so a brightness average or a wrong channel could not give 7 and
    // 250.
    bitmap.setPixelColor(0, 0, QColor(7, 100, 200));
    bitmap.setPixelColor(1, 0, QColor(250, 1, 2));
    const HeightField map = depthMapFromBitmap(bitmap);
    ASSERT_EQ(map.width, 2);
    EXPECT_EQ(map.at(0, 0), 7);
    EXPECT_EQ(map.at(1, 0), 250);
    RecordHolder record{bitmapToImage(bitmap)};
    // The path through a record has to give the same depth as reading the bitmap directly.
    EXPECT_EQ(depthMapFromRecord(*record.record).heights, map.heights);
}

class PictureFormats : public testing::TestWithParam<const char *> {};

TEST_P(PictureFormats, LoadWithTheirRedChannelAsDepth)
{
    QTemporaryDir dir;
    // Columns step by 16 from 0 to 240 with equal channels, so JPEG's coarser colour storage has
    // no colour to lose.
    QImage grey(16, 8, QImage::Format_RGB888);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x)
            grey.setPixelColor(x, y, QColor(x * 16, x * 16, x * 16));
    const QString path = dir.filePath(QStringLiteral("map.") + QString::fromLatin1(GetParam()));
    // With no format named, Qt picks the writer from the file's suffix. Quality 100 keeps the
    // lossy error small.
    ASSERT_TRUE(grey.save(path, nullptr, 100)) << GetParam();
    const HeightField map = depthMapFromBitmap(loadBitmap(path));
    ASSERT_EQ(map.width, 16);
    ASSERT_EQ(map.height, 8);
    // Lossy formats may stray by a level or two.
    for (int x = 0; x < 16; ++x)
        EXPECT_NEAR(map.at(x, 4), x * 16, 3) << GetParam() << " column " << x;
}

INSTANTIATE_TEST_SUITE_P(Image, PictureFormats, testing::Values("bmp", "png", "tif", "jpg"));

// The file name also steers the test, which makes a directory for "folder". reason is text the
// error message must contain.
struct BadFile {
    const char *name;
    QByteArray content; // written unless null
    const char *reason;
};

class LoadBitmapErrors : public testing::TestWithParam<BadFile> {};

TEST_P(LoadBitmapErrors, NameTheFileAndTheReason)
{
    QTemporaryDir dir;
    const BadFile c = GetParam();
    const QString path = dir.filePath(QString::fromUtf8(c.name));
    if (!c.content.isNull()) {
        // The file is closed, and so flushed, when this block ends, before loadBitmap opens the
        // path.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.content);
    }
    if (QString::fromUtf8(c.name) == QLatin1String("folder")) {
        ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder")));
    }
    try {
        loadBitmap(path);
        ADD_FAILURE() << "loaded " << c.name;
    } catch (const std::runtime_error &error) {
        const std::string message = error.what();
        EXPECT_NE(message.find(path.toStdString()), std::string::npos) << message;
        EXPECT_NE(message.find(c.reason), std::string::npos) << message;
    }
}

// Builds a 24-bit BMP: a 14-byte file header, a 40-byte info header and always 16 bytes of pixels,
// whatever size is declared. That makes 70 bytes in all, so a large w and h cost nothing to write.
QByteArray bitmapHeader(int w, int h)
{
    QByteArray bytes(54, '\0');
    // Copies the value in the machine's byte order, which matches the format's only on a
    // little-endian machine.
    auto put32 = [&](int at, quint32 v) { std::memcpy(bytes.data() + at, &v, 4); };
    bytes[0] = 'B';
    bytes[1] = 'M';
    put32(2, 54 + 16);
    // The pixel data starts right after both headers, 14 + 40 = 54.
    put32(10, 54);
    put32(14, 40);
    put32(18, quint32(w));
    put32(22, quint32(h));
    bytes[26] = 1;
    bytes[28] = 24;
    return bytes + QByteArray(16, '\x7f');
}

INSTANTIATE_TEST_SUITE_P(Image, LoadBitmapErrors,
                         testing::Values(BadFile{"missing.bmp", QByteArray(), "no such file"},
                                         BadFile{"folder", QByteArray(), "folder"},
                                         BadFile{"empty.bmp", QByteArray(""), ""},
                                         BadFile{"garbage.bmp", QByteArray("not a picture at all"),
                                                 ""},
                                         BadFile{"huge.bmp", bitmapHeader(100000, 100000), ""}));

// The header promises 64 * 3 * 64 = 12288 bytes of pixels and 16 follow. Such a file still loads,
// whereas the 100000 x 100000 one above, which would need 30 GB, is refused.
TEST(Image, ATruncatedBitmapLoadsAtItsHeaderSize)
{
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("truncated.bmp")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bitmapHeader(64, 64));
    // Writes out buffered bytes before loadBitmap reads the file by name.
    file.close();
    const QImage image = loadBitmap(file.fileName());
    EXPECT_EQ(image.size(), QSize(64, 64));
}

} // namespace

int main(int argc, char **argv)
{
    // Runs first so that GoogleTest's own flags are taken out of argv before Qt sees it.
    testing::InitGoogleTest(&argc, argv);
    // Widgets need an application; the offscreen platform needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt chooses its platform while this object is constructed, so the variable must already be
    // set. The object lives until all tests have run.
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
