// The viewer's scene as rendered: pixels read back from the GL framebuffer.
#include "sceneViewer.h"

#include <QApplication>
#include <QImage>
#include <QtTest/QtTest>

#include <functional>
#include <memory>

namespace {

SharedDepthMesh meshOf(int width, int height, int heightPosition,
                       const std::function<std::uint8_t(int, int)> &h)
{
    HeightField map{width, height, std::vector<std::uint8_t>(std::size_t(width) * height)};
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; ++c)
            map.heights[std::size_t(r) * width + c] = h(c, r);
    return std::make_shared<const DepthMesh>(convertDepthMap(map, heightPosition));
}

SharedDepthMesh whiteMesh(int size)
{
    return meshOf(size, size, 1, [](int, int) { return 255; });
}

bool isNavy(QRgb p) { return qRed(p) == 0 && qGreen(p) == 0 && qBlue(p) == 128; }
bool isLightGrey(QRgb p) { return qRed(p) > 200 && qRed(p) == qGreen(p) && qGreen(p) == qBlue(p); }

int count(const QImage &image, const std::function<bool(QRgb)> &test, QRect area = {})
{
    if (area.isNull())
        area = image.rect();
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += test(image.pixel(x, y));
    return n;
}

} // namespace

class SceneViewerTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TGLSceneViewer> viewer;

    QImage frame() { return viewer->grabFramebuffer().convertToFormat(QImage::Format_RGB32); }
    int pixels() const { return viewer->width() * viewer->height(); }

private slots:
    void init()
    {
        viewer = std::make_unique<TGLSceneViewer>();
        viewer->resize(639, 572);
        viewer->setMeshVisible(true);
    }
    void cleanup() { viewer.reset(); }

    void emptySceneIsNavyBetweenTheGridLines()
    {
        const QImage image = frame();
        QCOMPARE(image.size(), QSize(639, 572));
        QVERIFY(isNavy(image.pixel(100, 400)));
        QVERIFY(isNavy(image.pixel(600, 560)));
        // The near ground has few lines: it is nearly all background.
        QVERIFY(count(image, isNavy, QRect(0, 300, 639, 272)) > 639 * 272 * 9 / 10);
    }

    void crowdedGridLinesBlendToWhiteOverNavy()
    {
        // Near the horizon the antialiased lines overlap; blended over navy
        // they can only be bluish white, never a colour without blue. Read
        // as the window shows it, composed with the rest of the window.
        const QImage image = viewer->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QRect horizon(0, 0, 639, 40);
        QVERIFY(count(
                    image, [](QRgb p) { return qRed(p) > 150; }, horizon) > 0);
        QCOMPARE(
            count(
                image, [](QRgb p) { return qRed(p) > 150 && qBlue(p) < qRed(p) - 20; }, horizon),
            0);
    }

    void groundGridAxesAndLettersAreDrawn()
    {
        const QImage image = frame();
        // grid lines below the horizon: lighter than the navy, bluish grey
        const int gridPixels =
            count(image, [](QRgb p) { return qRed(p) > 30 && qRed(p) == qGreen(p); });
        QVERIFY2(gridPixels > 5000, qPrintable(QString::number(gridPixels)));
        // the x axis runs through the origin, full red to the right, half red to the left
        const auto red = [](QRgb p) { return qRed(p) > 240 && qGreen(p) < 20 && qBlue(p) < 20; };
        const auto darkRed = [](QRgb p) {
            return qRed(p) > 110 && qRed(p) < 145 && qGreen(p) < 20 && qBlue(p) < 20;
        };
        QVERIFY(count(image, red, QRect(330, 0, 309, 572)) > 40);
        QVERIFY(count(image, darkRed, QRect(0, 0, 300, 572)) > 40);
        QCOMPARE(count(image, darkRed, QRect(340, 0, 299, 572)), 0);
        // green (y) and blue (z) axes and the green "Y" letter
        QVERIFY(count(image, [](QRgb p) { return qGreen(p) > 200 && qRed(p) < 60; }) > 40);
        QVERIFY(count(image, [](QRgb p) {
                    return qBlue(p) > 240 && qRed(p) < 20 && qGreen(p) < 20;
                }) > 20);
    }

    void axesAreDashed()
    {
        // Along the row of the positive x axis red pixels come in runs with gaps.
        const QImage image = frame();
        const auto red = [](QRgb p) { return qRed(p) > 240 && qGreen(p) < 20 && qBlue(p) < 20; };
        int bestRow = -1, bestCount = 0;
        for (int y = 0; y < image.height(); ++y) {
            const int n = count(image, red, QRect(330, y, 150, 1));
            if (n > bestCount) {
                bestCount = n;
                bestRow = y;
            }
        }
        QVERIFY(bestRow >= 0);
        int switches = 0;
        for (int x = 331; x < 480; ++x)
            switches += red(image.pixel(x, bestRow)) != red(image.pixel(x - 1, bestRow));
        QVERIFY2(switches >= 20, qPrintable(QString::number(switches)));
    }

    void filledWhiteMeshCoversALargeArea()
    {
        viewer->setMesh(whiteMesh(64));
        const int covered = count(frame(), isLightGrey);
        QVERIFY2(covered > pixels() / 12, qPrintable(QString::number(covered)));
    }

    void wireframeAndPointsCoverClearlyLessThanFill()
    {
        viewer->setMesh(whiteMesh(16));
        const int fill = count(frame(), isLightGrey);
        viewer->setMeshPolygonMode(PolygonMode::Lines);
        const int lines = count(frame(), isLightGrey);
        viewer->setMeshPolygonMode(PolygonMode::Points);
        const int points = count(frame(), isLightGrey);
        QVERIFY2(lines > 0 && lines < fill / 2, qPrintable(QString("%1 %2").arg(lines).arg(fill)));
        QVERIFY2(points > 0 && points < lines / 2,
                 qPrintable(QString("%1 %2").arg(points).arg(lines)));
        // and back to fill
        viewer->setMeshPolygonMode(PolygonMode::Fill);
        QCOMPARE(count(frame(), isLightGrey), fill);
    }

    void flatShadingUsesOneHeightPerTriangle()
    {
        // A horizontal gradient of 16 levels, multiples of 17.
        viewer->setMesh(meshOf(16, 16, 1, [](int c, int) { return std::uint8_t(c * 17); }));
        const auto grey = [](QRgb p) {
            return qRed(p) == qGreen(p) && qGreen(p) == qBlue(p) && qRed(p) > 0;
        };
        const auto between = [&](QRgb p) { return grey(p) && qRed(p) % 17 != 0; };
        const QImage smooth = frame();
        viewer->setShadeModel(ShadeModel::Flat);
        const QImage flat = frame();
        QVERIFY(smooth != flat);
        QVERIFY(count(flat, grey) > pixels() / 20);
        // (the area of the mesh: far off, overlapping grid lines can blend to a grey)
        const QRect surface(0, 150, 639, 300);
        QCOMPARE(count(flat, between, surface), 0);
        QVERIFY(count(smooth, between, surface) > pixels() / 20);
    }

    void meshGoesToTheGpuOncePerConversion()
    {
        viewer->setMesh(whiteMesh(32));
        frame();
        viewer->orbitCamera(10, 20);
        frame();
        viewer->setMeshPolygonMode(PolygonMode::Lines);
        frame();
        QCOMPARE(viewer->meshUploads(), std::uint64_t(1));
        viewer->setMesh(whiteMesh(32));
        frame();
        QCOMPARE(viewer->meshUploads(), std::uint64_t(2));
    }

    void clearedMeshLeavesOnlyTheScene()
    {
        const QImage empty = frame();
        viewer->setMesh(whiteMesh(16));
        QVERIFY(frame() != empty);
        viewer->clearMesh();
        QCOMPARE(frame(), empty);
        QCOMPARE(viewer->scene().mesh.vertexCount(), std::size_t(0));
        QCOMPARE(viewer->scene().points.count(), std::size_t(0));
    }
};

QTEST_MAIN(SceneViewerTest)
#include "sceneViewerTest.moc"
