// The viewer's scene as rendered: pixels read back from the GL framebuffer.
#include "app/sceneViewer.h"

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

// The same map as indexed triangles, two per cell, counter-clockwise from +height.
SharedIndexedSurface indexedOf(SharedDepthMesh grid, int heightPosition,
                               const std::function<std::uint8_t(int, int)> &h)
{
    const int width = grid->width, height = grid->height;
    HeightField map{width, height, std::vector<std::uint8_t>(std::size_t(width) * height)};
    TriangleMesh mesh;
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; ++c) {
            map.heights[map.index(c, r)] = h(c, r);
            mesh.vertices.push_back({float(c), float(r), float(h(c, r))});
        }
    const auto w = std::uint32_t(width);
    for (std::uint32_t r = 0; r + 1 < std::uint32_t(height); ++r)
        for (std::uint32_t c = 0; c + 1 < w; ++c) {
            const std::uint32_t tl = r * w + c;
            mesh.triangles.push_back({tl, tl + 1, tl + w});
            mesh.triangles.push_back({tl + 1, tl + w + 1, tl + w});
        }
    return std::make_shared<const IndexedSurface>(
        buildIndexedSurface(map, std::move(mesh), heightPosition));
}

SharedDepthMesh whiteMesh(int size)
{
    return meshOf(size, size, 1, [](int, int) { return 255; });
}

// A ridge along z, highest in the middle column, falling to both sides:
// mirror-symmetric about x = 0 as the camera looks at it.
SharedDepthMesh ridgeMesh()
{
    return meshOf(33, 33, 16, [](int c, int) { return std::uint8_t(250 - std::abs(c - 16) * 12); });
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

    // The four visualisation modes as table rows, and setting one.
    static void addModeRows()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("smooth") << 0;
        QTest::newRow("flat") << 1;
        QTest::newRow("wireframe") << 2;
        QTest::newRow("points") << 3;
    }
    void setMode(int mode)
    {
        viewer->setShadeModel(mode == 1 ? ShadeModel::Flat : ShadeModel::Smooth);
        viewer->setMeshPolygonMode(mode == 2   ? PolygonMode::Lines
                                   : mode == 3 ? PolygonMode::Points
                                               : PolygonMode::Fill);
    }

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

    void stagedMeshDrawsAsOneUploadWhileThePreviousStays_data()
    {
        QTest::addColumn<bool>("lit");
        QTest::newRow("unlit") << false;
        QTest::newRow("lit") << true;
    }
    void stagedMeshDrawsAsOneUploadWhileThePreviousStays()
    {
        QFETCH(bool, lit);
        viewer->setLighting(lit);
        viewer->setBandedFrames(false); // the full mesh in each frame read
        // Several upload chunks of points and of strip, each part of them
        // coloured differently, so a slice at a wrong offset shows.
        const SharedDepthMesh big =
            meshOf(800, 800, 64, [](int c, int r) { return std::uint8_t((c * 7 + r * 13) % 256); });
        QVERIFY(big->points.size() * sizeof(GridPoint) > 2 * SlicedUpload::kChunkBytes);
        viewer->setMesh(big);
        const QImage direct = frame();
        const SharedDepthMesh small = ridgeMesh();
        viewer->setMesh(small);
        const QImage previous = frame();
        QVERIFY(previous != direct);
        const std::uint64_t uploads = viewer->meshUploads();
        const std::uint64_t normals = viewer->normalUploads();

        viewer->stageMesh(big);
        QVERIFY(!viewer->stagedReady());
        QCOMPARE(frame(), previous);
        QTRY_VERIFY(viewer->stagedReady());
        QCOMPARE(viewer->stagedFraction(), 1.0);
        QCOMPARE(frame(), previous);
        viewer->setMesh(big);
        QCOMPARE(frame(), direct);
        QCOMPARE(viewer->meshUploads(), uploads + 1);
        QCOMPARE(viewer->normalUploads(), normals + (lit ? 1 : 0));

        // Cancelled, the staging leaves the shown mesh; a later one still works.
        viewer->setMesh(small);
        QCOMPARE(frame(), previous);
        viewer->stageMesh(big);
        viewer->cancelStaged();
        QCOMPARE(frame(), previous);
        viewer->setMesh(big);
        QCOMPARE(frame(), direct);
    }

    void bigMeshFrameComesInBandsAsInOneDraw_data() { addModeRows(); }
    void bigMeshFrameComesInBandsAsInOneDraw()
    {
        QFETCH(int, mode);
        setMode(mode);
        viewer->setLighting(mode == 0);
        viewer->show();
        QVERIFY(QTest::qWaitForWindowExposed(viewer.get()));
        viewer->setMesh(meshOf(640, 640, 64,
                               [](int c, int r) { return std::uint8_t((c * 7 + r * 13) % 256); }));
        for (int view = 0; view < 2; ++view) {
            if (view == 1)
                viewer->orbitCamera(10, 20); // a new look starts the bands anew
            viewer->setBandedFrames(false);
            const QImage whole = frame();
            viewer->setBandedFrames(true);
            QVERIFY(frame() != whole); // coarse until the bands are drawn
            QTRY_COMPARE(frame(), whole);
        }
    }

    void lightingShadesTheMeshInEveryMode_data() { addModeRows(); }

    void lightingShadesTheMeshInEveryMode()
    {
        QFETCH(int, mode);
        viewer->setMesh(ridgeMesh());
        setMode(mode);
        const QImage unlit = frame();
        viewer->setLighting(true);
        const QImage lit = frame();
        // The same pixels are covered, in other greys; the scene around stays.
        const auto grey = [](QRgb p) { return qRed(p) == qGreen(p) && qGreen(p) == qBlue(p); };
        int changed = 0;
        for (int y = 0; y < unlit.height(); ++y)
            for (int x = 0; x < unlit.width(); ++x) {
                const QRgb before = unlit.pixel(x, y);
                const QRgb after = lit.pixel(x, y);
                if (before == after)
                    continue;
                ++changed;
                QVERIFY2(grey(before) && grey(after) && qRed(before) > 0,
                         qPrintable(QString("%1,%2: %3 -> %4")
                                        .arg(x)
                                        .arg(y)
                                        .arg(before, 0, 16)
                                        .arg(after, 0, 16)));
            }
        const int covered = count(unlit, [&](QRgb p) { return grey(p) && qRed(p) > 0; });
        QVERIFY2(changed > covered / 2, qPrintable(QString("%1 %2").arg(changed).arg(covered)));
        // Off again is today's drawing, pixel for pixel.
        viewer->setLighting(false);
        QCOMPARE(frame(), unlit);
    }

    void theLightComesFromTheUpperLeft()
    {
        // The ridge's two sides are nearly mirror images; lit, the side
        // facing left gains brightness against the side facing right.
        viewer->setMesh(ridgeMesh());
        const auto sideBrightness = [](const QImage &image) {
            double left = 0, right = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width() / 2; ++x) {
                    const auto meshGrey = [](QRgb p) {
                        return qRed(p) == qGreen(p) && qGreen(p) == qBlue(p) ? qRed(p) : 0;
                    };
                    left += meshGrey(image.pixel(x, y));
                    right += meshGrey(image.pixel(image.width() - 1 - x, y));
                }
            return left / right;
        };
        const double unlit = sideBrightness(frame());
        viewer->setLighting(true);
        const double lit = sideBrightness(frame());
        QVERIFY2(lit > 1.3 * unlit, qPrintable(QString("%1 %2").arg(lit).arg(unlit)));
    }

    void normalsGoToTheGpuOncePerMeshAndOnlyWhenLit()
    {
        viewer->setMesh(whiteMesh(32));
        frame();
        QCOMPARE(viewer->normalUploads(), std::uint64_t(0));
        viewer->setLighting(true);
        frame();
        viewer->orbitCamera(10, 20);
        frame();
        viewer->setMeshPolygonMode(PolygonMode::Lines);
        viewer->setLighting(false);
        frame();
        viewer->setLighting(true);
        frame();
        QCOMPARE(viewer->normalUploads(), std::uint64_t(1));
        viewer->setMesh(whiteMesh(32));
        frame();
        QCOMPARE(viewer->normalUploads(), std::uint64_t(2));
        QCOMPARE(viewer->meshUploads(), std::uint64_t(2));
    }

    void indexedMeshDrawsAsTheStripInEveryModeLitOrNot_data() { addModeRows(); }

    void indexedMeshDrawsAsTheStripInEveryModeLitOrNot()
    {
        // The same ridge as strip and as indexed triangles over the same
        // points: the frames hardly differ, lit or not, and differ from the
        // empty scene. (Rasterisation of other triangles may move edge pixels.)
        QFETCH(int, mode);
        const auto ridge = [](int c, int) { return std::uint8_t(250 - std::abs(c - 16) * 12); };
        const SharedDepthMesh strip = meshOf(33, 33, 16, ridge);
        const SharedIndexedSurface indexed = indexedOf(strip, 16, ridge);
        setMode(mode);
        const QImage empty = frame();
        const auto meshPixels = [&](const QImage &image) {
            return count(image, [](QRgb p) {
                return qRed(p) == qGreen(p) && qGreen(p) == qBlue(p) && qRed(p) > 100;
            });
        };
        for (bool lit : {false, true}) {
            viewer->setLighting(lit);
            viewer->setMesh(strip);
            const int fromStrip = meshPixels(frame());
            viewer->setIndexedMesh(indexed);
            QCOMPARE(viewer->scene().mesh.vertexCount(), std::size_t(0));
            QCOMPARE(viewer->scene().points.count(), std::size_t(0));
            const QImage image = frame();
            const int fromIndexed = meshPixels(image);
            QVERIFY(image != empty);
            QVERIFY2(fromIndexed > 0 && std::abs(fromIndexed - fromStrip) <= fromStrip / 10 + 20,
                     qPrintable(QString("%1 %2").arg(fromIndexed).arg(fromStrip)));
        }
        // Once per time it was set, not per frame; lit and unlit differ.
        QCOMPARE(viewer->indexedUploads(), std::uint64_t(2));
        viewer->setLighting(false);
        const QImage unlit = frame();
        viewer->setLighting(true);
        QVERIFY(frame() != unlit);
        viewer->orbitCamera(0, 5);
        frame();
        viewer->orbitCamera(0, -5);
        QCOMPARE(viewer->indexedUploads(), std::uint64_t(2));
        viewer->setLighting(false);
        QCOMPARE(frame(), unlit);
        viewer->clearMesh();
        QCOMPARE(frame(), empty);
    }

    void holesStayOpenAndAFullMaskDrawsAsNone_data() { addModeRows(); }

    void holesStayOpenAndAFullMaskDrawsAsNone()
    {
        QFETCH(int, mode);
        setMode(mode);
        const int size = 64;
        HeightField map{size, size, std::vector<std::uint8_t>(std::size_t(size) * size, 255)};
        map.validity.assign(map.sampleCount(), 1);
        viewer->setMesh(std::make_shared<const DepthMesh>(convertDepthMap(map, 1)));
        const QImage fullMask = frame();
        viewer->setMesh(whiteMesh(size));
        QCOMPARE(fullMask, frame());
        const int full = count(fullMask, isLightGrey);
        // A square hole of a quarter of the map's area in the middle.
        for (int r = 16; r < 48; ++r)
            for (int c = 16; c < 48; ++c)
                map.validity[map.index(c, r)] = 0;
        viewer->setMesh(std::make_shared<const DepthMesh>(convertDepthMap(map, 1)));
        const int holed = count(frame(), isLightGrey);
        QVERIFY2(holed < full * 0.85 && holed > full * 0.5,
                 qPrintable(QString("%1 of %2").arg(holed).arg(full)));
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
