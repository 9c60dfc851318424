// Conversion, visualisation modes, mouse and key camera and the stale-mesh
// note through the main window.
#include "app/exportPart.h"
#include "app/form3.h"
#include "app/form4.h"
#include "app/meshController.h"
#include "app/sceneViewer.h"
#include "app/startup.h"
#include "tests/support/guiTest.h"
#include "viewer/meshBounds.h"

#include <QAction>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QWheelEvent>

#include <cmath>
#include <functional>
#include <optional>
#include <stdexcept>

namespace {

// Tells the white map's pixels from coloured ones: the three channels must be equal and above 200.
bool isLightGrey(QRgb p) { return qRed(p) > 200 && qRed(p) == qGreen(p) && qGreen(p) == qBlue(p); }

// Grabbing renders the scene afresh, so the count reflects the state at the call. Tests compare
// counts with each other, not with fixed numbers.
int lightGreyPixels(TGLSceneViewer *viewer)
{
    const QImage image = viewer->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += isLightGrey(image.pixel(x, y));
    return n;
}

// A move has no button of its own, so the event's button is NoButton and the held ones go in
// buttons. sendEvent delivers directly, so the handlers have run by the time this returns.
void moveMouse(TGLSceneViewer *viewer, int x, int y, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    const QPointF local(x, y);
    QMouseEvent event(QEvent::MouseMove, local, viewer->mapToGlobal(local), Qt::NoButton, buttons,
                      modifiers);
    QApplication::sendEvent(viewer, &event);
}

// The button is passed twice: as the one that caused the event and as the one held once it is
// down.
void pressMouse(TGLSceneViewer *viewer, int x, int y, Qt::MouseButton button,
                Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    const QPointF local(x, y);
    QMouseEvent event(QEvent::MouseButtonPress, local, viewer->mapToGlobal(local), button, button,
                      modifiers);
    QApplication::sendEvent(viewer, &event);
}

// Qt gives wheel angles in eighths of a degree, so 120 is one notch of a common wheel, positive
// when turned forward. The pixel delta is left null, so only the angle carries the movement.
void turnWheel(TGLSceneViewer *viewer, int x, int y, int angle)
{
    const QPointF local(x, y);
    QWheelEvent event(local, viewer->mapToGlobal(local), QPoint(), QPoint(0, angle), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewer, &event);
}

// Pixels of the stale note's pale yellow.
int palePixels(const QImage &image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            // Red and green are high and blue is in the middle, which keeps white and grey out: a
            // grey above 230 has a blue above 200 too.
            n += qRed(p) > 230 && qGreen(p) > 220 && qBlue(p) > 120 && qBlue(p) < 200;
        }
    return n;
}

double distance(Vec3d a, Vec3d b) { return length(a - b); }

// The same camera, to rounding.
bool sameCamera(const Camera &a, const Camera &b)
{
    // Position, target and focal length are compared with a margin, as moving there and back
    // leaves rounding errors.
    return distance(a.position(), b.position()) < 1e-9 && distance(a.target(), b.target()) < 1e-9 &&
           std::abs(a.focalLength() - b.focalLength()) < 1e-9;
}

// Counts the paints a widget receives.
class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        paints += event->type() == QEvent::Paint;
        // False lets the event go on to the widget, so counting doesn't stop the painting.
        return false;
    }
};

} // namespace

// Drives the main window as a user would, by clicks, menu actions and sent mouse events, then
// reads the scene, the progress window and the grabbed picture. Each test gets new windows from
// init, so slider positions, camera and mesh never carry over from one to the next. Conversions
// run inside the click that starts them: when click returns, the result or the cancel is in place.
// Tests that watch signals on the way connect lambdas first and remove them after the click,
// because those lambdas refer to local variables.
class MeshWindowTest : public QObject, protected guitest::WindowFixture {
    Q_OBJECT

    QString writeBitmap(const QString &name, int width, int height,
                        const std::function<int(int, int)> &grey)
    {
        return guitest::writeGreyBitmap(m_dir.filePath(name), width, height, grey);
    }

    void open(const QString &path)
    {
        // The window asks this function for the file name, so no dialog has to be answered. The
        // path is captured by value, since the function stays set after open returns.
        w().chooseOpenFile = [path] { return path; };
        w().OpenBMPfile1Click();
    }

    // The size is part of the file name, so two white maps of different sizes in one test are two
    // files.
    void openWhite(int width, int height, int heightPosition)
    {
        open(writeBitmap(QStringLiteral("white%1x%2.bmp").arg(width).arg(height), width, height,
                         [](int, int) { return 255; }));
        w().TrackBar5->setValue(heightPosition);
    }

private slots:
    // Qt Test calls init before and cleanup after each test function, and for each data row of it.
    void init() { m_windows.emplace(guitest::shownWindows()); }
    void cleanup() { m_windows.reset(); }

    void convertBeforeOpeningDoesNothing()
    {
        w().Create3DPointCloud1->trigger();
        QCOMPARE(w().statusText(), QStringLiteral("No depth map loaded: open a bitmap first"));
        // The message alone would not show that the scene was left as it was.
        QCOMPARE(scene().mesh.vertexCount(), std::size_t(0));
        QVERIFY(!progress().isVisible());
        QVERIFY(guitest::errors().isEmpty());
    }

    void convertBuildsStripPointsAndLabels()
    {
        openWhite(200, 100, 128);
        w().Button1->click();
        QCOMPARE(w().statusText(), QStringLiteral("Done...3D Mesh Created"));
        QVERIFY(!progress().isVisible());
        QCOMPARE(scene().points.count(), std::size_t(200 * 100));
        // Each of the 99 pairs of neighbouring rows takes 2 * 200 - 1 = 399 vertices, and one more
        // closes the strip: 39502. The same rule gives the 2 x 2 map its 4.
        QCOMPARE(scene().mesh.vertexCount(), std::size_t(99 * 399 + 1));
        // White at half height on a map 200 wide: 255 * 0.5 / 200.
        QCOMPARE(scene().mesh.vertex(0).position.y, 0.6375f);
        QCOMPARE(scene().textX.position.x, 0.7f);
        QCOMPARE(scene().textY.position.y, 0.69f);
        QCOMPARE(scene().textZ.position.z, 0.45f);
        // only one coordinate of each letter moves
        QCOMPARE(scene().textX.position.y, 0.0f);
        QCOMPARE(scene().textY.position.x, 0.0f);
        QCOMPARE(scene().textZ.position.x, 0.0f);

        // The conversion empties the exporters' vertex text table.
        FillGridTables(w().exportPart().tables, HeightField{2, 2, {1, 2, 3, 4}});
        // Makes sure the table holds something first; otherwise the check after the conversion
        // would pass without any clearing.
        QVERIFY(!w().exportPart().tables.vertices.empty());
        w().Button1->click();
        QVERIFY(w().exportPart().tables.vertices.empty());

        // The menu runs the same conversion, and a second one replaces the first.
        w().Create3DPointCloud1->trigger();
        // The count equals the first one, so the new strip took the old one's place and was not
        // added to it.
        QCOMPARE(scene().mesh.vertexCount(), std::size_t(99 * 399 + 1));
        QVERIFY(guitest::errors().isEmpty());
    }

    void convertedWhiteMapFillsMuchOfTheViewer()
    {
        openWhite(128, 128, 16);
        // Counted before the conversion so that light grey already in the view is not credited to
        // the mesh.
        const int before = lightGreyPixels(w().GLSceneViewer1);
        w().Button1->click();
        const int after = lightGreyPixels(w().GLSceneViewer1);
        // The mesh has to add more than a twelfth of the 639 x 572 view, 30459 pixels.
        QVERIFY2(after - before > 639 * 572 / 12,
                 qPrintable(QString("%1 %2").arg(before).arg(after)));
    }

    void progressRunsFromZeroToHundredThenHides_data()
    {
        // 300 rows are more than there are percentages, so several rows share a value; one row has
        // no steps in between.
        QTest::addColumn<int>("rows");
        QTest::newRow("300 rows") << 300;
        QTest::newRow("one row") << 1;
    }

    void progressRunsFromZeroToHundredThenHides()
    {
        QFETCH(int, rows);
        open(writeBitmap(QStringLiteral("rows.bmp"), 40, rows,
                         [](int c, int r) { return (c + r) % 256; }));
        w().Button1->click(); // leaves the gauge at 100, so the next start shows in the record
        QTest::qWait(50);     // the user's next click comes from the event loop

        QList<int> values;
        bool alwaysShown = true;
        QRect shownAt;
        // valueChanged fires only when the value differs from the last one, so the record holds no
        // repeats.
        connect(progress().Gauge1, &QProgressBar::valueChanged, this, [&](int value) {
            // the reset to 0 comes before the window shows, so the old 100 never flashes
            if (!values.isEmpty())
                alwaysShown = alwaysShown && progress().isVisible();
            values << value;
            // Taken while the conversion runs, as the window is hidden again by the time the click
            // returns.
            shownAt = progress().frameGeometry();
        });
        // Counts the gauge's repaints, to show that the progress is really drawn during the
        // conversion and not only set.
        PaintCounter counter;
        progress().Gauge1->installEventFilter(&counter);
        w().Button1->click();
        progress().Gauge1->removeEventFilter(&counter);
        // Removed before the checks: a failing check returns from the function at once, and the
        // lambda must not outlive the locals it refers to.
        disconnect(progress().Gauge1, nullptr, this, nullptr);

        QVERIFY(!values.isEmpty());
        QCOMPARE(values.first(), 0);
        QCOMPARE(values.last(), 100);
        QVERIFY(std::is_sorted(values.begin(), values.end()));
        // Rising values without repeats between 0 and 100 can number 101 at most, however many
        // rows there are.
        QVERIFY(values.size() <= 101);
        if (rows == 1)
            QCOMPARE(values, (QList<int>{0, 100}));
        QVERIFY(alwaysShown);
        // At least one paint shows that the gauge was drawn while the click was still running. The
        // upper limit leaves a few paints beyond the 101 possible values, but not one for each of
        // 300 rows.
        QVERIFY2(counter.paints > 0 && counter.paints <= 110,
                 qPrintable(QString::number(counter.paints)));
        QVERIFY(!progress().isVisible());
        QCOMPARE(progress().Label3->text(),
                 QStringLiteral("Creating Mesh Vertices from depthmap image"));
        // The progress window opens centred over the main window; 2 pixels, summed over both axes,
        // allow for halves lost to integer centres.
        QVERIFY((shownAt.center() - w().frameGeometry().center()).manhattanLength() <= 2);
    }

    void cancelInEachPhaseKeepsThePreviousMesh_data()
    {
        // One row for each phase, in the order they run, so a cancel is tried at the start of
        // each.
        QTest::addColumn<ConversionPhase>("phase");
        QTest::newRow("points") << ConversionPhase::Points;
        QTest::newRow("normals") << ConversionPhase::Normals;
        QTest::newRow("strip") << ConversionPhase::Strip;
        QTest::newRow("upload") << ConversionPhase::Upload;
    }
    void cancelInEachPhaseKeepsThePreviousMesh()
    {
        QFETCH(ConversionPhase, phase);
        openWhite(120, 90, 64);
        w().Button1->click();
        // Kept so that the scene's mesh can be compared with it after the cancel.
        const SharedDepthMesh before = scene().mesh.data;
        QVERIFY(before && !before->empty());
        const QImage shown = w().GLSceneViewer1->grabFramebuffer();

        // Big enough that its upload takes several slices.
        open(writeBitmap(QStringLiteral("ridges.bmp"), 900, 700,
                         [](int c, int r) { return (c * 5 + r * 3) % 256; }));
        auto *mesh = w().findChild<MeshController *>();
        QVERIFY(mesh);
        QList<ConversionPhase> phases;
        // The cancel button is clicked from within the signal, so the request arrives while
        // Button1's click is still running and right at the start of the chosen phase.
        connect(mesh, &MeshController::phaseBegun, this, [&](ConversionPhase begun) {
            phases << begun;
            if (begun == phase)
                progress().CancelButton->click();
        });
        w().Button1->click();
        disconnect(mesh, nullptr, this, nullptr);

        // The chosen phase is the last recorded one, so no later phase began after the cancel.
        QCOMPARE(phases.last(), phase);
        QCOMPARE(w().statusText(), QStringLiteral("Conversion cancelled"));
        QVERIFY(!progress().isVisible());
        QCOMPARE(scene().mesh.data, before);
        // Pixel for pixel the same picture: a cancelled upload leaves no part of the new mesh on
        // screen.
        QCOMPARE(w().GLSceneViewer1->grabFramebuffer(), shown);

        // The next conversion runs through every phase and replaces it.
        phases.clear();
        // This connection only records. The map is still loaded, so the click converts it without
        // opening it again.
        connect(mesh, &MeshController::phaseBegun, this,
                [&](ConversionPhase begun) { phases << begun; });
        w().Button1->click();
        disconnect(mesh, nullptr, this, nullptr);
        QCOMPARE(phases, (QList<ConversionPhase>{ConversionPhase::Points, ConversionPhase::Normals,
                                                 ConversionPhase::Strip, ConversionPhase::Upload}));
        QCOMPARE(w().statusText(), QStringLiteral("Done...3D Mesh Created"));
        // 699 row pairs of 1799 vertices and the closing one make 1257502.
        QCOMPARE(scene().mesh.vertexCount(), std::size_t(699 * (2 * 900 - 1) + 1));
        QVERIFY(guitest::errors().isEmpty());
    }

    void progressReachesHundredOnlyOnceTheMeshIsOnScreen()
    {
        openWhite(60, 40, 64);
        w().Button1->click();
        // Marks the old mesh, so that frames which still show it can be told from frames with the
        // new one.
        const SharedDepthMesh before = scene().mesh.data;
        open(
            writeBitmap(QStringLiteral("slope.bmp"), 800, 600, [](int c, int) { return c % 256; }));

        // Frames swapped to the screen since the scene took the new mesh.
        TGLSceneViewer *viewer = w().GLSceneViewer1;
        int newFrames = 0;
        // Qt emits frameSwapped after a frame has gone to the screen. The condition adds 1 only
        // when the scene holds a mesh other than the old one.
        connect(viewer, &QOpenGLWidget::frameSwapped, this,
                [&] { newFrames += scene().mesh.data && scene().mesh.data != before; });
        // Stays -1 if the gauge never reaches 100, which the check below then reports as a
        // failure.
        int framesAtHundred = -1;
        QString statusAtHundred;
        // Takes both readings at the very moment of 100, since by the end of the click the status
        // has moved on.
        connect(progress().Gauge1, &QProgressBar::valueChanged, this, [&](int value) {
            if (value == 100) {
                framesAtHundred = newFrames;
                statusAtHundred = w().statusText();
            }
        });
        w().Button1->click();
        disconnect(viewer, nullptr, this, nullptr);
        disconnect(progress().Gauge1, nullptr, this, nullptr);
        // At least one frame with the new mesh was swapped before the gauge showed 100.
        QVERIFY2(framesAtHundred >= 1, qPrintable(QString::number(framesAtHundred)));
        // The order is new frame, then 100, then the final status: at 100 the line still says that
        // work goes on.
        QCOMPARE(statusAtHundred, QStringLiteral("Processing..."));
        QCOMPARE(w().statusText(), QStringLiteral("Done...3D Mesh Created"));
    }

    void progressWindowLooks()
    {
        // The size is fixed by the test, so a change to the window's layout has to be matched
        // here.
        QCOMPARE(progress().size(), QSize(342, 70));
        QVERIFY(progress().windowFlags() & Qt::FramelessWindowHint);
        QVERIFY(progress().windowFlags() & Qt::WindowStaysOnTopHint);
        QCOMPARE(progress().Gauge1->minimum(), 0);
        QCOMPARE(progress().Gauge1->maximum(), 100);
        QVERIFY(!progress().isVisible());
    }

    void failedConversionHidesTheProgressWindow()
    {
        open(writeBitmap(QStringLiteral("fail.bmp"), 20, 20, [](int, int) { return 9; }));
        // Stands in for an error in the middle of a conversion: the exception leaves through the
        // gauge's signal once the value is 50 or more.
        connect(progress().Gauge1, &QProgressBar::valueChanged, this, [](int value) {
            if (value >= 50)
                throw std::runtime_error("stopped halfway");
        });
        // Run from the event loop, where the application's own handling catches the exception and
        // reports it, as with a real click.
        guitest::throughEventLoop([&] { w().Button1Click(); });
        disconnect(progress().Gauge1, nullptr, this, nullptr);
        // Exactly one report, with the exception's own text.
        QCOMPARE(guitest::errors(), QStringList{QStringLiteral("stopped halfway")});
        QVERIFY(!progress().isVisible());
        QVERIFY(w().statusText() != QStringLiteral("Done...3D Mesh Created"));
    }

    void modesSwitchAndSurviveANewConversion()
    {
        open(writeBitmap(QStringLiteral("grid.bmp"), 16, 16, [](int, int) { return 255; }));
        // The lowest height above none: 255 / 256 / 16 is about 0.06, so the mesh is nearly a flat
        // slab. With only 16 points a side, the wireframe leaves wide gaps between its lines.
        w().TrackBar5->setValue(1);
        w().Button1->click();
        const int fill = lightGreyPixels(w().GLSceneViewer1);

        w().RadioButton5->click(); // flat
        w().RadioButton7->click(); // wireframe
        QCOMPARE(scene().shadeModel, ShadeModel::Flat);
        QCOMPARE(scene().mesh.frontMode, PolygonMode::Lines);
        QCOMPARE(scene().mesh.backMode, PolygonMode::Lines);
        const int lines = lightGreyPixels(w().GLSceneViewer1);
        // Less than half the filled count shows that the faces are open; more than 0 shows that
        // the lines are drawn at all.
        QVERIFY2(lines > 0 && lines < fill / 2, qPrintable(QString("%1 %2").arg(lines).arg(fill)));

        w().Button1->click();
        QCOMPARE(scene().mesh.frontMode, PolygonMode::Lines);
        // The same map from the same camera has to give the same count, so the wireframe carried
        // over to the new mesh.
        QCOMPARE(lightGreyPixels(w().GLSceneViewer1), lines);

        w().RadioButton6->click(); // points keep the flat shading
        QCOMPARE(scene().mesh.frontMode, PolygonMode::Points);
        QCOMPARE(scene().shadeModel, ShadeModel::Flat);
        // Points cover less than the lines that join them.
        QVERIFY(lightGreyPixels(w().GLSceneViewer1) < lines);

        w().RadioButton4->click(); // smooth and filled again
        QCOMPARE(scene().shadeModel, ShadeModel::Smooth);
        QCOMPARE(scene().mesh.frontMode, PolygonMode::Fill);
        // The exact count from the start: switching through the modes left nothing behind.
        QCOMPARE(lightGreyPixels(w().GLSceneViewer1), fill);
        QVERIFY(scene().mesh.visible);
        // The points mode draws the mesh's own vertices; the separate point cloud object stays
        // hidden throughout.
        QVERIFY(!scene().points.visible);
    }

    void viewLightingStartsOffAndTurnsOnAndOff()
    {
        QVERIFY(w().Lighting1->isCheckable());
        QVERIFY(!w().Lighting1->isChecked());
        QVERIFY(!scene().lighting);
        // Rises both ways up to 39 * 5 + 39 = 234, which fits in a byte, so the surface has no
        // jumps and is tilted against the light.
        open(writeBitmap(QStringLiteral("slope.bmp"), 40, 40,
                         [](int c, int r) { return c * 5 + r; }));
        w().TrackBar5->setValue(32);
        w().Button1->click();
        // The reference picture for both checks below: it must differ with lighting on and match
        // exactly once it is off again.
        const QImage unlit = w().GLSceneViewer1->grabFramebuffer();
        w().Lighting1->trigger();
        QVERIFY(scene().lighting);
        QVERIFY(w().GLSceneViewer1->grabFramebuffer() != unlit);
        // A new conversion stays lit.
        w().Button1->click();
        QVERIFY(scene().lighting);
        w().Lighting1->trigger();
        QVERIFY(!scene().lighting);
        QCOMPARE(w().GLSceneViewer1->grabFramebuffer(), unlit);
    }

    void leftDragOrbitsRightDragZooms()
    {
        TGLSceneViewer *viewer = w().GLSceneViewer1;
        // A move without buttons leaves the camera alone but stores the pointer, from which the
        // next drag is measured.
        moveMouse(viewer, 100, 134, Qt::NoButton);
        QCOMPARE(w().lastX, 100);
        QCOMPARE(w().lastY, 134);
        QCOMPARE(scene().camera.position().z, 2.0);

        moveMouse(viewer, 110, 134, Qt::LeftButton); // 10 pixels right
        const Vec3d p = scene().camera.position();
        // One pixel is one degree. The angle is measured from +z towards -x, so a drag to the
        // right gives +10.
        QVERIFY(std::abs(std::atan2(-p.x, p.z) * 180 / M_PI - 10) < 1e-9);
        QVERIFY(std::abs(p.y - 1) < 1e-12);
        QCOMPARE(w().lastX, 110);

        moveMouse(viewer, 110, 500, Qt::RightButton); // zoom from the previous height
        // The zoom uses the height stored by the move before: 134 * 0.6 = 80.4. This event's own
        // 500 takes effect in the next one.
        QVERIFY(std::abs(scene().camera.focalLength() - 134 * 0.6) < 1e-9);
        QVERIFY(std::abs(scene().camera.position().y - 1) < 1e-12);
        moveMouse(viewer, 110, 0, Qt::RightButton);
        // 500 * 0.6 = 300, although the pointer is now at 0.
        QVERIFY(std::abs(scene().camera.focalLength() - 300) < 1e-9);
        moveMouse(viewer, 110, 0, Qt::RightButton);
        // The pointer did not move, yet the focal length changes, as the stored height is now 0.
        // The result is held at 1, not 0.
        QCOMPARE(scene().camera.focalLength(), 1.0);

        // Both buttons: orbit and zoom in one move.
        moveMouse(viewer, 110, 250, Qt::LeftButton | Qt::RightButton);
        // The zoom again reads the stored height 0, so the length stays at 1 while the same move
        // orbits.
        QCOMPARE(scene().camera.focalLength(), 1.0);
        // 250 pixels down would turn the pitch far past the pole; it stops 0.025 short, where y is
        // nearly the full distance, the root of 5.
        QVERIFY(scene().camera.position().y > 1.5); // pitched towards straight above
        QCOMPARE(w().lastY, 250);
    }
    // A notch forward zooms in by 1.2 about the pointer, back zooms out
    // to the same camera.
    void wheelZoomsAboutThePointer()
    {
        TGLSceneViewer *viewer = w().GLSceneViewer1;
        const Camera start = scene().camera;
        turnWheel(viewer, 100, 80, 120);
        // The expected camera is built with the camera's own zoomAbout, whose geometry the camera
        // tests check; here only the factor and the pointer passed on are at stake.
        Camera expected = start;
        expected.zoomAbout(1.2, 100, 80, viewer->width(), viewer->height());
        QVERIFY(sameCamera(scene().camera, expected));
        QVERIFY(std::abs(scene().camera.focalLength() - start.focalLength() * 1.2) < 1e-9);
        // A zoom about the centre would leave the target in place, so a moved target shows that
        // the pointer's position was used.
        QVERIFY(distance(scene().camera.target(), start.target()) > 1e-3); // about the pointer
        turnWheel(viewer, 100, 80, -120);
        // The notch back divides by the same 1.2 about the same point, which also brings the
        // target back.
        QVERIFY(sameCamera(scene().camera, start));
    }

    void middleOrShiftLeftDragPans_data()
    {
        QTest::addColumn<Qt::MouseButton>("button");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        // With the middle button no modifier is needed; the left button pans only with Shift, and
        // orbits without it.
        QTest::newRow("middle") << Qt::MiddleButton << Qt::KeyboardModifiers(Qt::NoModifier);
        QTest::newRow("shift+left") << Qt::LeftButton << Qt::KeyboardModifiers(Qt::ShiftModifier);
    }
    void middleOrShiftLeftDragPans()
    {
        QFETCH(Qt::MouseButton, button);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        TGLSceneViewer *viewer = w().GLSceneViewer1;
        const Camera start = scene().camera;
        // The press sets where the drag starts, so the first move counts from (200, 200).
        pressMouse(viewer, 200, 200, button, modifiers);
        moveMouse(viewer, 215, 190, button, modifiers);
        moveMouse(viewer, 230, 180, button, modifiers);
        Camera expected = start;
        // Two moves of (15, -10) add up to one pan of (30, -20).
        expected.pan(30, -20);
        // Panned, not orbited: the view's direction and zoom stay.
        QVERIFY(sameCamera(scene().camera, expected));
        QVERIFY(distance(scene().camera.target(), start.target()) > 1e-3);
        QCOMPARE(w().lastX, 230); // the window still follows the pointer
    }

    void keysOrbitAndZoom_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<double>("pitch");
        QTest::addColumn<double>("turn");
        QTest::addColumn<double>("zoom");
        // An arrow key turns as far as a drag of 5 pixels the same way: right is -5, as the turn
        // is the old x minus the new one.
        QTest::newRow("left") << int(Qt::Key_Left) << 0.0 << 5.0 << 1.0;
        QTest::newRow("right") << int(Qt::Key_Right) << 0.0 << -5.0 << 1.0;
        QTest::newRow("up") << int(Qt::Key_Up) << 5.0 << 0.0 << 1.0;
        QTest::newRow("down") << int(Qt::Key_Down) << -5.0 << 0.0 << 1.0;
        QTest::newRow("plus") << int(Qt::Key_Plus) << 0.0 << 0.0 << 1.25;
        // 0.8 is 1 / 1.25, so minus undoes plus.
        QTest::newRow("minus") << int(Qt::Key_Minus) << 0.0 << 0.0 << 0.8;
    }
    void keysOrbitAndZoom()
    {
        QFETCH(int, key);
        QFETCH(double, pitch);
        QFETCH(double, turn);
        QFETCH(double, zoom);
        TGLSceneViewer *viewer = w().GLSceneViewer1;
        Camera expected = scene().camera;
        expected.orbit(pitch, turn);
        // In each row either the orbit or the zoom leaves the camera as it is, so one expectation
        // serves all the keys.
        expected.setFocalLength(expected.focalLength() * zoom);
        QTest::keyClick(viewer, Qt::Key(key));
        QVERIFY(sameCamera(scene().camera, expected));
    }

    // Far away, the mesh is a speck; Fit to mesh (Home) fills the view
    // with it again, and Reset view brings back the starting camera.
    void fitFramesTheMeshAndResetRestoresTheView()
    {
        openWhite(64, 64, 16);
        w().Button1->click();
        TGLSceneViewer *viewer = w().GLSceneViewer1;
        // The count in the starting view, used as the measure for the speck, the fitted view and
        // the reset.
        const int framed = lightGreyPixels(viewer);
        // Twelve notches back divide the focal length by 1.2 to the 12th, about 8.9, so the mesh's
        // area on screen shrinks roughly 80 times. That is well below the tenth asked for.
        for (int i = 0; i < 12; ++i)
            turnWheel(viewer, 10, 10, -120);
        // Stores the pointer first, so that the drag is exactly 30 right and 10 down.
        moveMouse(viewer, 300, 300, Qt::NoButton);
        moveMouse(viewer, 330, 310, Qt::LeftButton);
        const int speck = lightGreyPixels(viewer);
        QVERIFY2(speck < framed / 10, qPrintable(QString("%1 %2").arg(speck).arg(framed)));

        w().FitToMesh1->trigger();
        const std::optional<BoundingSphere> bounds = shownMeshBounds(scene());
        // The bounds are optional and must be there before the centre is read.
        QVERIFY(bounds);
        // Fitting aims at the middle of the mesh's sphere, which need not be the origin the camera
        // starts on.
        QVERIFY(distance(scene().camera.target(), bounds->centre) < 1e-6);
        // Large again; whole, as the sphere about it fits (see the camera's tests).
        const int fitted = lightGreyPixels(viewer);
        // The view keeps the drag's direction and leaves room for the whole sphere, so the count
        // may be smaller than at the start; a third of it is enough.
        QVERIFY2(fitted > framed / 3 && fitted > 10 * speck,
                 qPrintable(QString("%1 %2 %3").arg(fitted).arg(framed).arg(speck)));

        w().ResetView1->trigger();
        QVERIFY(sameCamera(scene().camera, Camera{}));
        // The mesh too must look as it did at first, not only the camera's numbers agree.
        QCOMPARE(lightGreyPixels(viewer), framed);
    }

    // A filter or a new file after a conversion marks the mesh stale over
    // the viewer, never on the status line; the next conversion clears it.
    void aStaleMeshIsMarkedUntilTheNextConversion()
    {
        TGLSceneViewer *viewer = w().GLSceneViewer1;
        openWhite(40, 30, 16);
        w().TrackBar1->setValue(10); // a filter before any mesh: nothing stale
        QVERIFY(!viewer->staleNoteShown());
        w().Button1->click();
        QVERIFY(!viewer->staleNoteShown());

        // The same slider as before, but now there is a mesh made from the map as it was, so the
        // note appears.
        w().TrackBar1->setValue(20);
        QVERIFY(viewer->staleNoteShown());
        QCOMPARE(viewer->staleNote()->text(),
                 QStringLiteral("Map changed: Convert Depthmap to update"));
        // The note must lie wholly inside the viewer, or part of it would be cut off.
        QVERIFY(viewer->rect().contains(viewer->staleNote()->geometry()));
        QVERIFY(!w().statusText().contains(QStringLiteral("Map changed")));
        // Drawn over the view: most of the window's pixels there are the
        // note's pale yellow, none of which the view itself has there.
        const QRect note(viewer->mapTo(&w(), viewer->staleNote()->pos()),
                         viewer->staleNote()->size());
        // The note's position is relative to the viewer, while the grab is taken from the main
        // window; hence the mapping above. More than half the pixels leaves room for the text.
        QVERIFY(palePixels(w().grab(note).toImage()) > note.width() * note.height() / 2);
        w().Button1->click();
        QVERIFY(!viewer->staleNoteShown());
        // The same rectangle without a single pale pixel: the note is gone from the picture, not
        // just from the flag.
        QCOMPARE(palePixels(w().grab(note).toImage()), 0);

        // Opening another file counts as a change even before any filter is touched.
        openWhite(20, 20, 16);
        QVERIFY(viewer->staleNoteShown());
        // This time the menu action converts; it has to clear the note just as the button does.
        w().Create3DPointCloud1->trigger();
        QVERIFY(!viewer->staleNoteShown());
    }
};

// The test class is declared in this source file with Q_OBJECT, so its moc output has to be
// included here, below the class.
VARDELO_GUI_TEST_MAIN(MeshWindowTest)
#include "meshWindowTest.moc"
