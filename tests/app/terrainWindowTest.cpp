// Maps that lie on the Earth in the main window: what the status line and
// View > Map info tell of them, the viewer's true proportions, the samples
// without a height passed through, encoded elevation read again through
// the decode menu, and the step that crops and shrinks a large map.
#include "app/form4.h"
#include "app/mapInfoPanel.h"
#include "app/sceneViewer.h"
#include "app/startup.h"
#include "tests/support/guiTest.h"

#include <QAction>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

GeoReference utm(double groundX, double groundY)
{
    GeoReference g;
    g.crsName = "WGS 84 / UTM zone 33N";
    g.originX = 500000;
    g.originY = 6000000;
    g.pixelWidth = groundX;
    g.pixelHeight = groundY;
    g.groundPixelWidth = groundX;
    g.groundPixelHeight = groundY;
    g.heightUnitKnown = true;
    return g;
}

// A float map of width x height samples rising to the east by step a
// column, from base.
HeightField floatMap(int width, int height, float base = 100, float step = 1)
{
    HeightField map{width, height, {}, SampleDepth::F32};
    map.real.resize(map.sampleCount());
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; ++c)
            map.real[map.index(c, r)] = base + step * float(c);
    return map;
}

HeightField byteMap(int width, int height)
{
    HeightField map{width, height, std::vector<std::uint8_t>(std::size_t(width) * height)};
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; ++c)
            map.heights[map.index(c, r)] = std::uint8_t(10 + c + r);
    return map;
}

// The first `count` samples without a height, a float map's far below
// any height, as a DEM's no-data value is.
HeightField withHoles(HeightField map, std::size_t count)
{
    map.validity.assign(map.sampleCount(), 1);
    std::fill_n(map.validity.begin(), count, std::uint8_t(0));
    if (!map.real.empty())
        std::fill_n(map.real.begin(), count, -32767.0f);
    return map;
}

HeightField placed(HeightField map, GeoReference geo)
{
    map.geo = std::move(geo);
    return map;
}

// The box of the map's rendered pixels, as width / height: grey ones, not
// the floor's white lines nor the coloured axes and background.
double drawnAspect(TGLSceneViewer *viewer)
{
    const QImage image = viewer->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
    int left = image.width(), right = -1, top = image.height(), bottom = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (const QRgb p = image.pixel(x, y);
                qRed(p) < 250 && qRed(p) == qGreen(p) && qGreen(p) == qBlue(p)) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
    if (right < left)
        return 0;
    return double(right - left + 1) / double(bottom - top + 1);
}

} // namespace

Q_DECLARE_METATYPE(HeightField)

class TerrainWindowTest : public QObject, protected guitest::WindowFixture {
    Q_OBJECT

    // Opens map through the window's open path, as if read from a file of
    // that name with the reader's notes.
    QString open(const HeightField &map, const std::vector<std::string> &notes = {},
                 const QString &name = QStringLiteral("map.tif"))
    {
        w().readMap = [map, notes](const std::string &, ElevationDecode) {
            return OpenedMap{map, notes};
        };
        const QString path = m_dir.filePath(name);
        w().chooseOpenFile = [path] { return path; };
        guitest::throughEventLoop([this] { w().OpenBMPfile1->trigger(); });
        return path;
    }

    QString panelText(const char *row) { return w().mapInfoPanel()->value(row)->text(); }

    double convertedAspect()
    {
        w().Button1->click();
        QCoreApplication::processEvents();
        return drawnAspect(w().GLSceneViewer1);
    }

private slots:
    void init() { m_windows.emplace(guitest::shownWindows()); }
    void cleanup() { m_windows.reset(); }

    void theWindowTellsWhatTheMapHolds_data()
    {
        QTest::addColumn<HeightField>("map");
        QTest::addColumn<QString>("loaded");    // after "Image ... loaded (Dimensions ...)"
        QTest::addColumn<QString>("details");   // what follows
        QTest::addColumn<QStringList>("panel"); // crs, pixel size, heights, no data, size
        QTest::newRow("UTM float") << placed(floatMap(40, 20), utm(30, 30)) << " 32-bit float"
                                   << " — WGS 84 / UTM zone 33N, pixels 30 × 30 m"
                                   << QStringList{"WGS 84 / UTM zone 33N", "30 × 30 m",
                                                  "100 to 139 m", "none", "40 × 20 samples"};
        GeoReference feet = utm(15.53, 30.87);
        feet.crsName = "NAD83 / Texas Central (ftUS)";
        feet.heightUnit = "ft";
        feet.heightToMetres = 0.3048;
        QTest::newRow("non-square pixels, heights in feet, holes")
            << placed(withHoles(floatMap(40, 20), 8), feet) << " 32-bit float"
            << " — NAD83 / Texas Central (ftUS), pixels 15.53 × 30.87 m — no data 1.0 %"
            << QStringList{"NAD83 / Texas Central (ftUS)", "15.53 × 30.87 m", "100 to 139 ft",
                           "8 samples (1.0 %)", "40 × 20 samples"};
        GeoReference mercator = utm(64187.51, 64187.51);
        mercator.crsName = "WGS 84 / Pseudo-Mercator";
        mercator.heightUnitKnown = false;
        QTest::newRow("8-bit picture on the ground, no height unit")
            << placed(byteMap(8, 4), mercator) << ""
            << " — WGS 84 / Pseudo-Mercator, pixels 64188 × 64188 m"
            << QStringList{"WGS 84 / Pseudo-Mercator", "64188 × 64188 m",
                           "10 to 20 m (the file names no unit: metres taken)", "none",
                           "8 × 4 samples"};
        // Without a georeference the status line reads as ever.
        QTest::newRow("plain float with holes")
            << withHoles(floatMap(10, 10), 50) << " 32-bit float"
            << " — no data 50.0 %"
            << QStringList{"none", "not on the ground (no georeference)", "100 to 109",
                           "50 samples (50.0 %)", "10 × 10 samples"};
        QTest::newRow("plain picture")
            << byteMap(8, 4) << ""
            << ""
            << QStringList{"none", "not on the ground (no georeference)", "10 to 20 grey levels",
                           "none", "8 × 4 samples"};
    }

    void theWindowTellsWhatTheMapHolds()
    {
        QFETCH(HeightField, map);
        QFETCH(QString, loaded);
        QFETCH(QString, details);
        QFETCH(QStringList, panel);
        QCOMPARE(w().mapInfoPanel()->value("crs")->text(), QStringLiteral("no map"));
        const QString path = open(map);
        QVERIFY2(guitest::errors().isEmpty(), qPrintable(guitest::errors().join('\n')));
        QCOMPARE(w().statusText(),
                 QStringLiteral("Image %1 loaded (Dimensions Width:%2 Height: %3)")
                         .arg(path)
                         .arg(map.width)
                         .arg(map.height) +
                     loaded + details);

        QVERIFY(!w().mapInfoPanel()->isVisible());
        w().MapInfo1->trigger();
        QVERIFY(w().mapInfoPanel()->isVisible());
        const QStringList shown{panelText("crs"), panelText("pixelSize"), panelText("heights"),
                                panelText("noData"), panelText("size")};
        QCOMPARE(shown, panel);
        QCOMPARE(panelText("encoding"), QStringLiteral("none"));

        // The working map, the one meshed and exported, keeps its place on
        // the Earth and its holes, after a filter too.
        for (const HeightField *held : {&w().loadedField(), &w().workingField()}) {
            QCOMPARE(held->geo.has_value(), map.geo.has_value());
            QCOMPARE(held->validity, map.validity);
        }
        guitest::throughEventLoop([this] { w().InvertDepthmap1->trigger(); });
        QVERIFY2(guitest::errors().isEmpty(), qPrintable(guitest::errors().join('\n')));
        QCOMPARE(w().workingField().geo.has_value(), map.geo.has_value());
        QCOMPARE(w().workingField().validity, map.validity);
    }

    // The reader's word about a colour picture read as grey reaches the
    // status line, naming the menu that decodes it.
    void aColourPictureReadAsGreyIsAWarning()
    {
        open(byteMap(4, 4), {"\"t.png\" is a colour picture read as grey (its red channel); if it "
                             "is an encoded elevation tile, it looks like --decode terrain-rgb"});
        QVERIFY(w().statusText().endsWith(
            " — Warning: \"t.png\" is a colour picture read as grey (its red channel); if it is an "
            "encoded elevation tile, it looks like File › Decode elevation › Terrain-RGB"));
    }

    // Ground pixels twice as long north-south as east-west: the square,
    // nearly flat map is drawn half as wide for its depth. At 1 m pixels
    // and heights in metres its points are the pixel map's, to the bit.
    void georeferencedMapsAreDrawnAtTrueProportions()
    {
        const auto positions = [this] {
            std::vector<Vec3f> out;
            for (const GridPoint &p : scene().points.table->points)
                out.push_back(p.position());
            return out;
        };
        const HeightField plain = floatMap(64, 64, 0, 0.001f);
        open(plain);
        const double plainAspect = convertedAspect();
        QVERIFY(plainAspect > 0);
        const std::vector<Vec3f> plainPoints = positions();

        open(placed(plain, utm(1, 1)));
        w().Button1->click();
        const std::vector<Vec3f> unitPoints = positions();
        QVERIFY(
            std::equal(unitPoints.begin(), unitPoints.end(), plainPoints.begin(), plainPoints.end(),
                       [](Vec3f a, Vec3f b) { return a.x == b.x && a.y == b.y && a.z == b.z; }));

        open(placed(plain, utm(30, 60)));
        const double trueAspect = convertedAspect();
        QVERIFY2(trueAspect < 0.7 * plainAspect,
                 qPrintable(QStringLiteral("%1 against %2").arg(trueAspect).arg(plainAspect)));
        // Heights in metres over the 3,840 m long side, times the height
        // factor at its start, one half.
        const auto &points = scene().points.table->points;
        const auto [low, high] =
            std::minmax_element(points.begin(), points.end(),
                                [](const GridPoint &a, const GridPoint &b) { return a.y < b.y; });
        // The X letter just beyond the east side, half as far out as the
        // south side's Z.
        QCOMPARE(scene().textX.position.x, float(0.25 + 0.2));
        QCOMPARE(scene().textZ.position.z, float(0.5 + 0.2));
        QCOMPARE(low->y, 0.0f);
        QCOMPARE(high->y, float(double(plain.real.back()) * 0.5 / 3840.0));
    }

    // A map larger than the set size is offered a window and a factor;
    // Cancel keeps the map that was open.
    void aLargeMapIsOpenedInPart()
    {
        const QString first = open(byteMap(8, 4), {}, QStringLiteral("small.png"));
        w().largeMapSamples = 100;
        std::optional<MapReduction> choice;
        std::pair<int, int> offered;
        w().chooseReduction = [&](int width, int height) {
            offered = {width, height};
            return choice;
        };
        const HeightField big = placed(withHoles(floatMap(20, 10), 3), utm(30, 30));
        open(big, {}, QStringLiteral("big.tif"));
        QCOMPARE(offered, std::make_pair(20, 10));
        QCOMPARE(w().sourcePath(), first);
        QCOMPARE(w().loadedField().width, 8);

        choice = MapReduction{2, 1, 6, 5, 1};
        const QString path = open(big, {}, QStringLiteral("big.tif"));
        QVERIFY2(guitest::errors().isEmpty(), qPrintable(guitest::errors().join('\n')));
        const HeightField &part = w().loadedField();
        QCOMPARE(std::make_pair(part.width, part.height), std::make_pair(6, 5));
        QCOMPARE(part.heightAt(0, 0), 102.0);
        QCOMPARE(part.geo->originX, 500000 + 2 * 30.0);
        QCOMPARE(part.geo->originY, 6000000 - 1 * 30.0);
        // The holes were in the top row, left of the window.
        QVERIFY(part.validity.empty() ||
                std::all_of(part.validity.begin(), part.validity.end(), [](auto v) { return v; }));
        QVERIFY(w().statusText().startsWith(
            QStringLiteral("Image %1 loaded (Dimensions Width:6 Height: 5)").arg(path)));

        // A window off the map is refused; the part stays.
        choice = MapReduction{18, 0, 6, 5, 1};
        open(big, {}, QStringLiteral("big.tif"));
        QCOMPARE(guitest::errors().size(), 1);
        QCOMPARE(w().loadedField().width, 6);
    }

    // File > Decode elevation reads the open tile again with the decode.
    void theDecodeMenuReadsTheMapAgain()
    {
        std::vector<ElevationDecode> asked;
        const HeightField grey = byteMap(4, 4);
        const HeightField decoded = floatMap(4, 4, 3000);
        w().readMap = [&](const std::string &, ElevationDecode decode) {
            asked.push_back(decode);
            return OpenedMap{decode == ElevationDecode::None ? grey : decoded, {}};
        };
        // Chosen before a map is open, it only sets how maps are read.
        w().DecodeTerrarium1->trigger();
        QVERIFY(asked.empty());
        w().DecodeNone1->trigger();

        const QString path = m_dir.filePath(QStringLiteral("tile.png"));
        QFile(path).open(QIODevice::WriteOnly);
        w().chooseOpenFile = [path] { return path; };
        guitest::throughEventLoop([this] { w().OpenBMPfile1->trigger(); });
        guitest::throughEventLoop([this] { w().DecodeTerrainRgb1->trigger(); });
        QVERIFY2(guitest::errors().isEmpty(), qPrintable(guitest::errors().join('\n')));
        QCOMPARE(asked, (std::vector{ElevationDecode::None, ElevationDecode::TerrainRgb}));
        QVERIFY(w().DecodeTerrainRgb1->isChecked());
        QCOMPARE(w().loadedField().heightAt(1, 0), 3001.0);
        QVERIFY(
            w().statusText().endsWith(QStringLiteral(" 32-bit float — decoded as terrain-rgb")));
        w().MapInfo1->trigger();
        QCOMPARE(panelText("encoding"), QStringLiteral("terrain-rgb"));

        // A decode that fails keeps the map and the choice before it.
        w().readMap = [](const std::string &, ElevationDecode) -> OpenedMap {
            throw std::runtime_error("Cannot open \"tile.png\": not three bands");
        };
        guitest::throughEventLoop([this] { w().DecodeTerrarium1->trigger(); });
        QCOMPARE(guitest::errors().size(), 1);
        QVERIFY(w().DecodeTerrainRgb1->isChecked());
        QVERIFY(!w().DecodeTerrarium1->isChecked());
        QCOMPARE(w().elevationDecode(), ElevationDecode::TerrainRgb);
        QCOMPARE(w().loadedField().heightAt(1, 0), 3001.0);

        // So does a large map's step cancelled.
        w().readMap = [&](const std::string &, ElevationDecode) { return OpenedMap{grey, {}}; };
        w().largeMapSamples = 4;
        w().chooseReduction = [](int, int) { return std::optional<MapReduction>(); };
        guitest::throughEventLoop([this] { w().DecodeNone1->trigger(); });
        QVERIFY(w().DecodeTerrainRgb1->isChecked());
        QCOMPARE(w().elevationDecode(), ElevationDecode::TerrainRgb);
        QCOMPARE(w().loadedField().heightAt(1, 0), 3001.0);
    }

    // Through the real opener: a GeoTIFF in UTM made by GDAL, 30 m pixels,
    // heights in metres, five of its 200 samples no-data.
    void aGeoTiffShowsWhereItLies()
    {
        const QString path = m_dir.filePath(QStringLiteral("utm.tif"));
        const char *script = R"(
import sys
import numpy as np
from osgeo import gdal, osr
gdal.UseExceptions()
ds = gdal.GetDriverByName('GTiff').Create(sys.argv[1], 20, 10, 1, gdal.GDT_Float32)
ds.SetGeoTransform([500000, 30, 0, 6000000, 0, -30])
srs = osr.SpatialReference()
srs.ImportFromEPSG(32633)
ds.SetProjection(srs.ExportToWkt())
band = ds.GetRasterBand(1)
band.SetNoDataValue(-32767)
band.SetUnitType('m')
heights = np.full((10, 20), 250, np.float32)
heights[0, :5] = -32767
band.WriteArray(heights)
ds = None
)";
        QProcess python;
        // Debian's python3, which has GDAL's bindings and numpy.
        python.start(QStringLiteral("/usr/bin/python3"),
                     {QStringLiteral("-c"), QString::fromUtf8(script), path});
        QVERIFY(python.waitForFinished(60000));
        QVERIFY2(python.exitCode() == 0, python.readAllStandardError().constData());
        w().chooseOpenFile = [path] { return path; };
        guitest::throughEventLoop([this] { w().OpenBMPfile1->trigger(); });
        QVERIFY2(guitest::errors().isEmpty(), qPrintable(guitest::errors().join('\n')));
        QVERIFY2(w().statusText().endsWith(
                     QStringLiteral(" — WGS 84 / UTM zone 33N, pixels 30 × 30 m — no data 2.5 %")),
                 qPrintable(w().statusText()));
        w().MapInfo1->trigger();
        QCOMPARE(panelText("crs"), QStringLiteral("WGS 84 / UTM zone 33N"));
        QCOMPARE(panelText("heights"), QStringLiteral("250 to 250 m"));
        QCOMPARE(panelText("noData"), QStringLiteral("5 samples (2.5 %)"));
    }

    // Through the real opener: a terrain-RGB tile of known heights.
    void aTerrainRgbTileDecodesToItsHeights()
    {
        const double heights[] = {13.7, 3751.0, 0.0, -10.5};
        QImage tile(2, 2, QImage::Format_RGB888);
        for (int i = 0; i < 4; ++i) {
            const long code = std::lround((heights[i] + 10000) * 10);
            tile.setPixel(i % 2, i / 2,
                          qRgb(int(code >> 16), int(code >> 8) & 255, int(code & 255)));
        }
        const QString path = m_dir.filePath(QStringLiteral("fuji.png"));
        QVERIFY(tile.save(path, "PNG"));
        w().chooseOpenFile = [path] { return path; };
        guitest::throughEventLoop([this] { w().OpenBMPfile1->trigger(); });
        QVERIFY(w().loadedField().isByte());
        const QString asGrey = w().statusText();
        guitest::throughEventLoop([this] { w().DecodeTerrainRgb1->trigger(); });
        QVERIFY2(guitest::errors().isEmpty(), qPrintable(guitest::errors().join('\n')));
        for (int i = 0; i < 4; ++i)
            QVERIFY(std::abs(w().loadedField().heightAt(i % 2, i / 2) - heights[i]) < 0.051);
        // Read as grey, its differing channels were warned of; decoded, not.
        QVERIFY2(asGrey.contains(QStringLiteral(" — Warning: ")), qPrintable(asGrey));
        QVERIFY(!w().statusText().contains(QStringLiteral("Warning")));
        QVERIFY(w().statusText().endsWith(QStringLiteral(" — decoded as terrain-rgb")));
    }

    // Through the real resampler: a large map opened at half its size, the
    // mean of each 2 x 2 block, its pixels twice as large on the ground.
    void aLargeMapIsOpenedDownsampled()
    {
        w().largeMapSamples = 10;
        w().chooseReduction = [](int width, int height) {
            return std::optional<MapReduction>(MapReduction{0, 0, width, height, 2});
        };
        open(placed(floatMap(8, 4, 100), utm(30, 30)));
        QVERIFY2(guitest::errors().isEmpty(), qPrintable(guitest::errors().join('\n')));
        const HeightField &half = w().loadedField();
        QCOMPARE(std::make_pair(half.width, half.height), std::make_pair(4, 2));
        QCOMPARE(half.heightAt(1, 0), 102.5);
        QVERIFY(w().statusText().endsWith(QStringLiteral("pixels 60 × 60 m")));
    }
};

VARDELO_GUI_TEST_MAIN(TerrainWindowTest)
#include "terrainWindowTest.moc"
