// Convert > Adaptive mesh... and View > Error map through the main window.
#include "adaptive/adaptiveMesher.h"
#include "app/adaptiveController.h"
#include "app/adaptiveDialog.h"
#include "app/errorLegend.h"
#include "app/form3.h"
#include "app/form4.h"
#include "app/sceneViewer.h"
#include "app/startup.h"
#include "output/facetNormal.h"
#include "tests/support/guiTest.h"

#include <QAction>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTemporaryDir>

#include <functional>
#include <optional>

namespace {

// Equal channels leave out tinted pixels, such as the red of the error map.
bool isLightGrey(QRgb p) { return qRed(p) > 200 && qRed(p) == qGreen(p) && qGreen(p) == qBlue(p); }
bool isRed(QRgb p) { return qRed(p) > 200 && qGreen(p) < 40 && qBlue(p) < 40; }

// The frame is converted first so that every pixel reads as plain RGB whatever format it was
// grabbed in; a match adds 1 through the bool.
int pixelsWhere(TGLSceneViewer *viewer, bool (*test)(QRgb))
{
    const QImage image = viewer->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += test(image.pixel(x, y));
    return n;
}

// The English locale groups thousands (21182 becomes 21,182), which fixes the expected text
// whatever the machine's own locale is.
QString triangles(std::size_t n) { return QLocale(QLocale::English).toString(qulonglong(n)); }

} // namespace

// Drives the main window through its actions and buttons, then compares its scene, status text and
// drawn pixels with a mesh the test makes itself. The window's choosers are replaced by lambdas
// that answer at once, so no dialog waits for a user. A map must be opened before a conversion,
// and a conversion made before the error map can be switched on.
class AdaptiveWindowTest : public QObject, protected guitest::WindowFixture {
    Q_OBJECT

    // Opens a grey bitmap and returns its map as the window will mesh it.
    HeightField open(int width, int height, const std::function<int(int, int)> &grey)
    {
        QImage bitmap(width, height, QImage::Format_RGB888);
        HeightField map{width, height, std::vector<std::uint8_t>(std::size_t(width) * height)};
        for (int r = 0; r < height; ++r)
            for (int c = 0; c < width; ++c) {
                const int g = grey(c, r);
                bitmap.setPixel(c, r, qRgb(g, g, g));
                map.heights[map.index(c, r)] = std::uint8_t(g);
            }
        // The name holds only the size, so a second map of the same size in this folder replaces
        // the first.
        const QString path = m_dir.filePath(QStringLiteral("map%1x%2.bmp").arg(width).arg(height));
        if (!bitmap.save(path, "BMP"))
            qFatal("cannot write %s", qPrintable(path));
        // The path is captured by value because the chooser stays installed after this function
        // returns.
        w().chooseOpenFile = [path] { return path; };
        w().OpenBMPfile1Click();
        return map;
    }

    void convertAdaptive(double value, bool percent = false)
    {
        // Stays installed too: a later trigger of the action gets the same bound until another
        // chooser is set.
        w().chooseAdaptiveBound = [=] { return AdaptiveBound{value, percent}; };
        w().AdaptiveMesh1->trigger();
    }

private slots:
    // Runs before every test function and data row, so no scene, status or checked action carries
    // over from the one before.
    void init() { m_windows.emplace(guitest::shownWindows()); }
    void cleanup() { m_windows.reset(); }

    void conversionShowsTheIndexedMeshAndItsCount_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("percent");
        QTest::addColumn<double>("bound"); // height units
        QTest::addColumn<QString>("boundText");
        QTest::newRow("grey levels") << 1.0 << false << 1.0 << QStringLiteral("max error 1");
        // the map spans 20 to 220
        QTest::newRow("percent") << 10.0 << true << 20.0
                                 << QStringLiteral("max error 20 (10% of the height range)");
        QTest::newRow("zero") << 0.0 << false << 0.0 << QStringLiteral("max error 0");
    }

    void conversionShowsTheIndexedMeshAndItsCount()
    {
        QFETCH(double, value);
        QFETCH(bool, percent);
        QFETCH(double, bound);
        QFETCH(QString, boundText);
        QVERIFY(!w().ErrorMap1->isEnabled());
        // A gentle ramp from 20 to 220: smooth enough to thin out.
        const HeightField map =
            open(120, 90, [](int c, int r) { return 20 + c * 100 / 119 + r * 100 / 89; });
        // Puts the grid strip into the scene first, so that the later check that it went has
        // something to lose.
        w().Button1->click();
        QVERIFY(scene().mesh.vertexCount() > 0);

        convertAdaptive(value, percent);
        // Calls the mesher directly with the bound already in height units (10% of 220 - 20 is
        // 20), so the window's conversion of the percentage is tested and the counts compare
        // exactly.
        const TriangleMesh expected = meshAdaptive(map, {bound, 0, {}});
        QCOMPARE(w().statusText(), QStringLiteral("Adaptive mesh: %1 triangles, %2")
                                       .arg(triangles(expected.triangles.size()), boundText));
        QCOMPARE(scene().indexedMesh.triangleCount(), expected.triangles.size());
        QCOMPARE(scene().indexedMesh.vertexCount(), expected.vertices.size());
        QCOMPARE(scene().mesh.vertexCount(), std::size_t(0)); // the strip went
        QVERIFY(w().ErrorMap1->isEnabled());
        QCOMPARE(w().currentAdaptiveBound(), std::optional<double>(bound)); // Export Mesh offers it
        QVERIFY(!m_windows->progress->isVisible());
        QVERIFY(pixelsWhere(w().GLSceneViewer1, isLightGrey) > 0);

        // The grid conversion brings the strip back and retires the error map.
        w().Button1->click();
        QCOMPARE(scene().indexedMesh.triangleCount(), std::size_t(0));
        // 90 rows make 89 pairs with 2 * 120 - 1 = 239 strip vertices each, and one more brings
        // the count to 21272.
        QCOMPARE(scene().mesh.vertexCount(), std::size_t(89 * 239 + 1));
        QVERIFY(!w().ErrorMap1->isEnabled());
        QVERIFY(!w().currentAdaptiveBound());
        QVERIFY(guitest::errors().isEmpty());

        // The full grid has 2 * 119 * 89 = 21182 triangles. The zero bound is left out because it
        // need not save any.
        if (bound > 0)
            QVERIFY(expected.triangles.size() < std::size_t(2 * 119 * 89));
    }

    void cancelAndBadBoundsChangeNothing()
    {
        convertAdaptive(1); // nothing open yet
        QCOMPARE(w().statusText(), QStringLiteral("No depth map loaded: open a bitmap first"));
        open(30, 30, [](int c, int) { return c * 8; });
        convertAdaptive(2);
        // Status and surface of the good conversion are the baseline that both the cancelled
        // dialog and the refused bound must leave alone.
        const QString status = w().statusText();
        const SharedIndexedSurface shown = scene().indexedMesh.data;
        w().chooseAdaptiveBound = [] { return std::nullopt; };
        w().AdaptiveMesh1->trigger();
        guitest::throughEventLoop([&] { convertAdaptive(-1); });
        // Exactly one error is expected, so neither the missing map at the start nor the cancelled
        // dialog may have raised one.
        QCOMPARE(guitest::errors(),
                 QStringList{QStringLiteral("the error bound must be a number of 0 or more")});
        QCOMPARE(w().statusText(), status);
        QCOMPARE(scene().indexedMesh.data, shown);
    }

    void dialogGivesItsChoice()
    {
        // Starts from the opposite unit to the one chosen below, so a flag that is merely passed
        // through would be noticed. Index 1 is percent of the range, index 0 height units.
        AdaptiveMeshDialog dialog({2.5, true});
        QCOMPARE(dialog.Bound->value(), 2.5);
        QCOMPARE(dialog.Unit->currentIndex(), 1);
        dialog.Bound->setValue(0.75);
        dialog.Unit->setCurrentIndex(0);
        const AdaptiveBound chosen = dialog.choice();
        QCOMPARE(chosen.value, 0.75);
        QVERIFY(!chosen.percentOfRange);
    }

    void everyModeDrawsTheIndexedMesh()
    {
        open(16, 16, [](int, int) { return 255; });
        w().TrackBar5->setValue(1);
        convertAdaptive(1);
        // The filled drawing is the measure for the other modes; the white level map keeps it
        // countable as light grey.
        const int fill = pixelsWhere(w().GLSceneViewer1, isLightGrey);
        w().RadioButton5->click(); // flat
        const int flat = pixelsWhere(w().GLSceneViewer1, isLightGrey);
        w().RadioButton7->click(); // wireframe
        QCOMPARE(scene().indexedMesh.frontMode, PolygonMode::Lines);
        const int lines = pixelsWhere(w().GLSceneViewer1, isLightGrey);
        w().RadioButton6->click(); // points
        QCOMPARE(scene().indexedMesh.backMode, PolygonMode::Points);
        const int points = pixelsWhere(w().GLSceneViewer1, isLightGrey);
        // Fill must cover more than 639 * 572 / 20 = 18275 pixels, so an almost empty view fails.
        // A level surface looks the same with flat shading, lines cover less than the fill, and
        // points, lying at the ends of lines, cover no more than the lines.
        QVERIFY2(fill > 639 * 572 / 20 && flat == fill && lines > 0 && lines < fill && points > 0 &&
                     points <= lines,
                 qPrintable(QString("%1 %2 %3 %4").arg(fill).arg(flat).arg(lines).arg(points)));
        w().RadioButton4->click();
        // Returning to the first mode must give the same count, so no polygon mode may stick from
        // the switches above.
        QCOMPARE(pixelsWhere(w().GLSceneViewer1, isLightGrey), fill);
    }

    void errorMapShowsTheFlattenedBumpInRed()
    {
        // A plateau of 100 with a bump of 40 in the middle and the bound at
        // 40: flattening the bump keeps the bound, and its top then lies at
        // the bound's distance, full red.
        const auto inBump = [](int c, int r) { return c >= 24 && c < 40 && r >= 24 && r < 40; };
        const HeightField map =
            open(64, 64, [&](int c, int r) { return inBump(c, r) ? 140 : 100; });
        w().TrackBar5->setValue(64);
        convertAdaptive(40);
        // Grabbed before the error map is shown, to be compared pixel for pixel once it is off
        // again.
        const QImage meshFrame = w().GLSceneViewer1->grabFramebuffer();
        // Red already in the plain view is counted now, so that it cannot pass for red from the
        // error map later.
        const int redAxis = pixelsWhere(w().GLSceneViewer1, isRed);
        const SharedIndexedSurface surface = scene().indexedMesh.data;
        QVERIFY(w().ErrorMap1->isCheckable());
        QVERIFY(!w().ErrorMap1->isChecked());

        w().ErrorMap1->trigger();
        QVERIFY(scene().indexedMesh.data == nullptr);
        // 64 rows make 63 pairs of 2 * 64 - 1 = 127 strip vertices, plus one: 8002.
        QCOMPARE(scene().mesh.vertexCount(), std::size_t(63 * 127 + 1)); // the full grid
        const auto *legend = w().GLSceneViewer1->findChild<ErrorLegend *>();
        QVERIFY(legend && legend->isVisible());
        QCOMPARE(legend->boundText(), QStringLiteral("40"));
        // The strip's points are indexed like the map's samples. (32, 32) lies inside the bump,
        // with an error of 40 out of 40; (5, 50) lies on the plateau, where the error is 0 and the
        // sample keeps its own grey of 100.
        const std::uint8_t *top = scene().mesh.data->points[map.index(32, 32)].rgba;
        const std::uint8_t *plain = scene().mesh.data->points[map.index(5, 50)].rgba;
        const TriangleMesh mesh = meshAdaptive(map, {40, 0, {}});
        QVERIFY(mesh.triangles.size() < std::size_t(2 * 63 * 63)); // fewer than the grid
        // The outer parentheses are needed: the macro would otherwise split its arguments at the
        // commas inside the braces.
        QCOMPARE((std::vector<int>{top[0], top[1], top[2]}), (std::vector<int>{255, 0, 0}));
        QCOMPARE((std::vector<int>{plain[0], plain[1], plain[2]}),
                 (std::vector<int>{100, 100, 100}));
        QCOMPARE(w().statusText(), QStringLiteral("Error map: largest error 40 of max error 40"));
        QVERIFY(pixelsWhere(w().GLSceneViewer1, isRed) > redAxis + 500);

        // Off: the adaptive mesh in its own colours again, pixel for pixel.
        w().ErrorMap1->trigger();
        QCOMPARE(scene().indexedMesh.data, surface);
        QVERIFY(!legend->isVisible());
        QCOMPARE(w().GLSceneViewer1->grabFramebuffer(), meshFrame);
        QVERIFY(w().statusText().startsWith(QStringLiteral("Adaptive mesh: ")));

        // A new conversion while the map is shown shows the new mesh's map.
        w().ErrorMap1->trigger();
        // The action stays checked through the conversion, so the scene goes straight to the new
        // error map and not to the indexed mesh.
        convertAdaptive(10);
        QVERIFY(w().ErrorMap1->isChecked());
        QVERIFY(scene().mesh.data != nullptr);
        QVERIFY(w().statusText().endsWith(QStringLiteral("of max error 10")));
        QVERIFY(guitest::errors().isEmpty());
    }

    void errorMapShowsProgressAndCancelKeepsTheAdaptiveView()
    {
        open(96, 80, [](int c, int r) { return (c * 7 + r * 3) % 200; });
        w().TrackBar5->setValue(64);
        convertAdaptive(20);
        const SharedIndexedSurface surface = scene().indexedMesh.data;
        const QImage meshFrame = w().GLSceneViewer1->grabFramebuffer();
        const QString status = w().statusText();
        TForm3 &progress = *m_windows->progress;

        // Remembered across reports, because the progress window is hidden again by the time it
        // can be checked.
        bool shown = false;
        connect(progress.Gauge1, &QProgressBar::valueChanged, this, [&](int value) {
            shown = shown || (progress.isVisible() && progress.CancelButton->isVisible());
            // Cancels at the first value past zero, so the work has begun and there is something
            // to abandon.
            if (value > 0)
                progress.CancelButton->click();
        });
        w().ErrorMap1->trigger();
        // Must come before the second trigger, which would otherwise be cancelled as well, and
        // before the captured locals go out of scope.
        disconnect(progress.Gauge1, nullptr, this, nullptr);
        QVERIFY(shown);
        QVERIFY(!progress.isVisible());
        QVERIFY(!w().ErrorMap1->isChecked());
        QCOMPARE(scene().indexedMesh.data, surface);
        QVERIFY(scene().mesh.data == nullptr);
        QVERIFY(!w().GLSceneViewer1->findChild<ErrorLegend *>()->isVisible());
        QCOMPARE(w().statusText(), status);
        QCOMPARE(w().GLSceneViewer1->grabFramebuffer(), meshFrame);

        // Not cancelled, it shows.
        w().ErrorMap1->trigger();
        QVERIFY(w().ErrorMap1->isChecked());
        // 80 rows make 79 pairs of 191 strip vertices, plus one: 15090.
        QCOMPARE(scene().mesh.vertexCount(), std::size_t(79 * (2 * 96 - 1) + 1));
        QVERIFY(w().statusText().startsWith(QStringLiteral("Error map: ")));
        QVERIFY(guitest::errors().isEmpty());
    }

    // The largest error is a float distance: the status writes its
    // shortest decimal, as the bound is written (9.428572, not 9.4285717010498).
    void errorMapFigureIsTheShortestDecimalOfItsFloat()
    {
        open(48, 40, [](int c, int r) { return (c * 37 + r * r * 11) % 200; });
        w().TrackBar5->setValue(77);
        convertAdaptive(9.5);
        w().ErrorMap1->trigger();
        const QString status = w().statusText();
        // Split at spaces, the status starts with "Error", "map:", "largest" and "error", so field
        // 4 is the figure.
        const QString figure = status.section(QLatin1Char(' '), 4, 4);
        const double largest = w().adaptivePart().largestError;
        QCOMPARE(figure, QString::fromStdString(floatText(float(largest))));
        // The text must read back to the same float, so shortening the decimal may not lose a bit.
        QCOMPARE(float(figure.toDouble()), float(largest));
        QCOMPARE(status,
                 QStringLiteral("Error map: largest error %1 of max error 9.5").arg(figure));
    }
};

VARDELO_GUI_TEST_MAIN(AdaptiveWindowTest)
#include "adaptiveWindowTest.moc"
