// 16-bit and float depth maps in the main window: the status line names
// the depth, the preview shows the 8-bit view, conversion and export keep
// the fractional heights, and the height factor treats a 16-bit map as its
// 8-bit twin.
#include "app/form4.h"
#include "app/sceneViewer.h"
#include "app/startup.h"
#include "app/timage.h"
#include "tests/support/guiTest.h"

#include <QAction>
#include <QFile>
#include <QSlider>
#include <QTemporaryDir>

#include <cstring>

class HighPrecisionTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    // A 16-bit greyscale PNG of width x height samples from sample(column, row).
    template <class Sample>
    QString writePng16(const QString &name, int width, int height, Sample &&sample)
    {
        // The sample function returns an int that is narrowed to 16 bits, so values above 65535
        // wrap around.
        QImage picture(width, height, QImage::Format_Grayscale16);
        for (int r = 0; r < height; ++r) {
            auto *row = reinterpret_cast<quint16 *>(picture.scanLine(r));
            for (int c = 0; c < width; ++c)
                row[c] = quint16(sample(c, r));
        }
        const QString path = m_dir.filePath(name);
        if (!picture.save(path, "PNG"))
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

    // A greyscale PFM (little-endian, rows bottom to top).
    QString writePfm(const QString &name, int width, int height, const std::vector<float> &samples)
    {
        // "Pf" means one channel, and the negative scale marks the samples as little-endian. They
        // are copied as they lie in memory, which matches that mark on a little-endian machine.
        QByteArray bytes = QStringLiteral("Pf\n%1 %2\n-1\n").arg(width).arg(height).toLatin1();
        // The caller lists samples from the top row down, while the file starts with the bottom
        // one. For {-2, 0.25, 8, 1000.5} in a 2 x 2 map, 8 and 1000.5 are written first.
        for (int r = height - 1; r >= 0; --r)
            bytes.append(reinterpret_cast<const char *>(samples.data() + r * width),
                         qsizetype(width * sizeof(float)));
        const QString path = m_dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

    // A file that cannot be opened reads as empty, so objHeights finds no vertices and the
    // comparison in the test fails.
    static QByteArray read(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The height texts of the OBJ's vertex lines.
    static QList<QByteArray> objHeights(const QByteArray &obj)
    {
        // The prefix "v " with its space keeps out other records such as "vn". Splitting "v x y z"
        // puts the third coordinate, the height, at index 3. Heights stay text, so the tests also
        // check how the numbers are printed.
        QList<QByteArray> heights;
        for (const QByteArray &line : obj.split('\n'))
            if (line.startsWith("v "))
                heights << line.trimmed().split(' ').value(3);
        return heights;
    }

    static void open(TForm4 &w, const QString &path)
    {
        // The path is captured by value because the handler stays in the window after this
        // function returns.
        w.chooseOpenFile = [path] { return path; };
        guitest::throughEventLoop([&] { w.OpenBMPfile1->trigger(); });
    }

    // The converted mesh's point table.
    static std::vector<GridPoint> convert(TForm4 &w)
    {
        // Returns a copy of the points, so a result can be kept and compared after the next map is
        // converted. With no table the result is empty.
        w.Button1Click();
        const auto &table = w.GLSceneViewer1->scene().points.table;
        return table ? table->points : std::vector<GridPoint>{};
    }

private slots:
    void init() { guitest::errors().clear(); }

    void opensAndExportsAtTheFileDepth_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("depthText");
        QTest::addColumn<QList<QByteArray>>("heights");
        QTest::addColumn<int>("previewGrey"); // of the third sample
        // The heights are the samples divided by 257, which maps 0..65535 onto 0..255: 1000 / 257
        // is 3.8910506. The third, 30000, gives about 116.73 and shows as grey 117.
        QTest::newRow("16-bit PNG")
            << "png"
            << "16-bit" << QList<QByteArray>{"0", "3.8910506", "116.731514", "255"} << 117;
        // Float samples keep their own values as heights, even below 0 or above 255. The preview
        // grey fits a stretch from the smallest to the largest sample: (8 + 2) / 1002.5 * 255 is
        // about 2.54, rounded to 3.
        QTest::newRow("float PFM")
            << "pfm"
            << "32-bit float" << QList<QByteArray>{"-2", "0.25", "8", "1000.5"} << 3;
    }

    void opensAndExportsAtTheFileDepth()
    {
        QFETCH(QString, kind);
        QFETCH(QString, depthText);
        QFETCH(QList<QByteArray>, heights);
        QFETCH(int, previewGrey);
        // Read row by row through 2 * r + c, so the third sample, 30000, is at column 0 of row 1,
        // the pixel checked in the preview.
        const int wide[] = {0, 1000, 30000, 65535};
        const QString path =
            kind == "png" ? writePng16("m.png", 2, 2, [&](int c, int r) { return wide[2 * r + c]; })
                          : writePfm("m.pfm", 2, 2, {-2, 0.25f, 8, 1000.5f});
        VardeloWindows windows = createWindows();
        TForm4 &w = *windows.main;
        open(w, path);
        QVERIFY2(guitest::errors().isEmpty(), qPrintable(guitest::errors().join('\n')));
        QCOMPARE(w.statusText(), QStringLiteral("Image %1 loaded (Dimensions Width:2 Height: 2) %2")
                                     .arg(path, depthText));
        QVERIFY(w.highPrecisionLoaded());
        QCOMPARE(qGray(w.Image1->picture().pixel(0, 1)), previewGrey);

        // The export is triggered straight after opening, without a call to Button1Click.
        guitest::throughEventLoop([&] { w.ExportObjItem->trigger(); });
        QVERIFY2(guitest::errors().isEmpty(), qPrintable(guitest::errors().join('\n')));
        const QString obj = m_dir.filePath("m.obj");
        QCOMPARE(w.statusText(), QStringLiteral("Done...Save OBJ in ") + obj);
        QCOMPARE(objHeights(read(obj)), heights);
    }

    // Opening an 8-bit picture after a 16-bit map leaves no trace of it.
    void anEightBitPictureAfterASixteenBitMapIsReadAsEver()
    {
        VardeloWindows windows = createWindows();
        TForm4 &w = *windows.main;
        open(w, writePng16("deep.png", 2, 1, [](int c, int) { return 1000 * c + 1; }));
        QImage grey(2, 1, QImage::Format_Grayscale8);
        grey.setPixel(0, 0, 0), grey.setPixel(1, 0, 0);
        grey.scanLine(0)[0] = 7, grey.scanLine(0)[1] = 9;
        const QString bytePath = m_dir.filePath("byte.png");
        QVERIFY(grey.save(bytePath, "PNG"));
        open(w, bytePath);
        QVERIFY(!w.highPrecisionLoaded());
        // An 8-bit picture adds no depth text after the dimensions.
        QCOMPARE(w.statusText(),
                 QStringLiteral("Image %1 loaded (Dimensions Width:2 Height: 1)").arg(bytePath));
        guitest::throughEventLoop([&] { w.ExportObjItem->trigger(); });
        // Whole heights show that the 8-bit samples were used; the earlier map's 1001 would have
        // given about 3.89.
        QCOMPARE(objHeights(read(m_dir.filePath("byte.obj"))), (QList<QByteArray>{"7", "9"}));
    }

    // At every height factor a 16-bit map of whole grey levels gives its
    // 8-bit twin's points, and fractional levels land between the steps.
    void theHeightFactorScalesSixteenBitHeightsAsEightBitOnes()
    {
        VardeloWindows windows = createWindows();
        TForm4 &w = *windows.main;
        auto grey = [](int c, int r) { return (c * 29 + r * 71) % 256; };
        QImage eight(16, 12, QImage::Format_Grayscale8);
        for (int r = 0; r < 12; ++r)
            for (int c = 0; c < 16; ++c)
                eight.scanLine(r)[c] = uchar(grey(c, r));
        const QString eightPath = m_dir.filePath("eight.png");
        QVERIFY(eight.save(eightPath, "PNG"));
        // Multiplying by 257 carries a grey level to 16 bits exactly: 0 stays 0 and 255 becomes
        // 65535.
        const QString twinPath =
            writePng16("twin.png", 16, 12, [&](int c, int r) { return 257 * grey(c, r); });
        // Adding 128 lifts each level by just under half a step, 128 / 257. At level 255 the sum,
        // 65663, would wrap to 127, which is why the comparison below leaves that level out.
        const QString halfPath =
            writePng16("half.png", 16, 12, [&](int c, int r) { return 257 * grey(c, r) + 128; });
        for (int position : {128, 37, 256}) {
            // Set before the three maps are opened, so all of them are converted at the same
            // factor.
            w.TrackBar5->setValue(position);
            open(w, eightPath);
            const std::vector<GridPoint> expected = convert(w);
            open(w, twinPath);
            const std::vector<GridPoint> twin = convert(w);
            // The sizes must agree first, since memcmp reads twin.size() points from both arrays.
            // It compares whole points byte for byte, not only their heights.
            QCOMPARE(twin.size(), expected.size());
            QVERIFY(std::memcmp(twin.data(), expected.data(), twin.size() * sizeof(GridPoint)) ==
                    0);
            open(w, halfPath);
            const std::vector<GridPoint> half = convert(w);
            for (std::size_t i = 0; i < half.size(); ++i)
                if (expected[i].rgba[0] < 255) {
                    QVERIFY(half[i].y > expected[i].y);
                    // The bound is one grey step at this factor: 1/16 = 0.0625 at position 256 and
                    // half of that at 128. A fractional level must stay below the next whole one.
                    QVERIFY(half[i].y < expected[i].y + float(position / 256.0 / 16));
                }
        }
    }

    void aFilterOnASixteenBitMapKeepsMoreThanEightBits()
    {
        VardeloWindows windows = createWindows();
        TForm4 &w = *windows.main;
        open(w, writePng16("ramp.png", 64, 8, [](int c, int) { return c * 1000; }));
        // Moving the slider is enough to filter the map; the working field is read right
        // afterwards.
        w.TrackBar1->setValue(6);
        QVERIFY2(guitest::errors().isEmpty(), qPrintable(guitest::errors().join('\n')));
        const HeightField &working = w.workingField();
        QCOMPARE(working.depth, SampleDepth::U16);
        int between = 0;
        // A multiple of 257 is a whole 8-bit level. Had the filter gone through 8 bits and back,
        // every sample would be such a multiple and the count would be 0.
        for (std::uint16_t s : working.wide)
            between += s % 257 != 0;
        QVERIFY(between > int(working.wide.size()) / 2);
        guitest::throughEventLoop([&] { w.InvertDepthmap1->trigger(); });
        // Sample 5 lies in the top row and was written as 5000. Its inverse, 60535, is not a
        // multiple of 257, so the inversion also has to work at 16 bits.
        QCOMPARE(w.workingField().wide[5], std::uint16_t(65535 - 5000));
    }
};

VARDELO_GUI_TEST_MAIN(HighPrecisionTest)
#include "highPrecisionTest.moc"
