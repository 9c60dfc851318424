#include "app/meshController.h"

#include "app/form3.h"
#include "app/form4.h"
#include "app/sceneViewer.h"
#include "app/workSlices.h"
#include "viewer/axisLabels.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QThread>

#include <atomic>
#include <memory>

MeshController::MeshController(TForm4 &window) : QObject(&window), m_window(window) {}

QAction *MeshController::addConvertAction(QMenu *convert)
{
    QAction *action = convert->addAction(QStringLiteral("&Depthmap to mesh"));
    action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    action->setObjectName(QStringLiteral("Create3DPointCloud1"));
    // Runs the conversion even while the button's panel is disabled, which
    // a click on the disabled button would not.
    connect(action, &QAction::triggered, this, &MeshController::convert);
    return action;
}

QAction *MeshController::addLightingAction(QMenu *view)
{
    QAction *action = view->addAction(QStringLiteral("&Lighting"));
    action->setObjectName(QStringLiteral("Lighting1"));
    action->setCheckable(true);
    return action;
}

void MeshController::attach()
{
    TForm4 &w = m_window;
    TGLSceneViewer *viewer = w.GLSceneViewer1;
    connect(w.Lighting1, &QAction::toggled, viewer, &TGLSceneViewer::setLighting);
    connect(w.Button1, &QPushButton::clicked, this, &MeshController::convert);
    connect(w.RadioButton4, &QRadioButton::clicked, this, &MeshController::smoothShading);
    connect(w.RadioButton5, &QRadioButton::clicked, this, &MeshController::flatShading);
    connect(w.RadioButton6, &QRadioButton::clicked, this, &MeshController::pointCloud);
    connect(w.RadioButton7, &QRadioButton::clicked, this, &MeshController::wireframe);
    connect(viewer, &TGLSceneViewer::mouseMoved, this, &MeshController::mouseMoved);

    viewer->setShadeModel(ShadeModel::Smooth);
    viewer->setMeshVisible(true);
    viewer->setPointsVisible(false);
    viewer->clearMesh();
}

void MeshController::convert()
{
    TForm4 &w = m_window;
    if (!w.depthMapLoaded()) {
        w.setStatusNow(QStringLiteral("No depth map loaded: open a bitmap first"));
        return;
    }
    ProgressShown progress(w.progressWindow(),
                           QStringLiteral("Creating Mesh Vertices from depthmap image"), &w);
    WorkSlices slices(w.progressWindow());

    // The previous mesh stays in the viewer until the new one is complete,
    // so a cancelled conversion leaves it there.
    emit converting();
    w.setStatusNow(QStringLiteral("Processing..."));

    // A copy: a drop may open another map while the work runs.
    const HeightField map = w.workingDepthMap();
    const int heightPosition = w.TrackBar5->value();
    TGLSceneViewer *viewer = w.GLSceneViewer1;
    std::shared_ptr<const DepthMesh> mesh;
    // Row reports reach the progress window in order, whenever the window turns.
    int lastPercent = 0;
    const auto reportRows = [&](int rowPercent) {
        // The last row's report is the step into the normals: the last tenth
        // and more belongs to the upload and the first frame.
        const int percent = rowPercent * 80 / 100;
        if (rowPercent >= 100 || percent == lastPercent)
            return;
        lastPercent = percent;
        slices.post([&progress, percent] { progress.setProgressNow(percent); });
    };
    // Each phase is announced on the window's thread before the work goes
    // on, so whoever hears it can still cancel in it.
    const auto announce = [this](ConversionPhase phase) {
        QMetaObject::invokeMethod(
            this, [this, phase] { emit phaseBegun(phase); },
            QThread::currentThread() == thread() ? Qt::DirectConnection
                                                 : Qt::BlockingQueuedConnection);
    };
    try {
        slices.runAside([&](const WorkSlices::Check &check) {
            mesh = std::make_shared<const DepthMesh>(convertDepthMap(
                map, heightPosition,
                [&](int rowPercent) {
                    reportRows(rowPercent);
                    check();
                },
                [&](ConversionStep step) {
                    check();
                    announce(ConversionPhase(int(step)));
                    check();
                }));
            check();
        });
        if (!mesh->empty()) {
            viewer->stageMesh(mesh);
            announce(ConversionPhase::Upload);
            slices.waitFor([&] { return viewer->stagedReady(); },
                           [&] {
                               if (!viewer->stagedReady())
                                   progress.setProgressNow(90 + int(viewer->stagedFraction() * 9));
                           });
        }
    } catch (const WorkCancelled &) {
        viewer->cancelStaged();
        progress.finish();
        w.setStatusNow(QStringLiteral("Conversion cancelled"));
        return;
    }

    m_part.mesh.reset();
    emit replacing();
    viewer->clearMesh();
    if (!mesh->empty())
        viewer->setLabelPositions(axisLabelPositions(map, heightPosition));
    m_part.mesh = mesh;
    viewer->setMesh(mesh);
    viewer->setStaleNote(false);
    // Done only once the new mesh is on the screen: its first frame may
    // take a while on a software renderer.
    slices.waitForShowing([&] { return viewer->showsCurrentMesh(); });
    progress.setProgressNow(100);
    w.setStatusNow(QStringLiteral("Done...3D Mesh Created"));
    progress.finish();
    w.repaint();
}

void MeshController::smoothShading()
{
    m_window.GLSceneViewer1->setShadeModel(ShadeModel::Smooth);
    m_window.GLSceneViewer1->setMeshPolygonMode(PolygonMode::Fill);
}

void MeshController::flatShading()
{
    m_window.GLSceneViewer1->setShadeModel(ShadeModel::Flat);
    m_window.GLSceneViewer1->setMeshPolygonMode(PolygonMode::Fill);
}

// Wireframe and points keep the shade model of the last solid mode.
void MeshController::pointCloud()
{
    m_window.GLSceneViewer1->setMeshPolygonMode(PolygonMode::Points);
}

void MeshController::wireframe()
{
    m_window.GLSceneViewer1->setMeshPolygonMode(PolygonMode::Lines);
}

void MeshController::mouseMoved(Qt::MouseButtons buttons, int x, int y)
{
    TForm4 &w = m_window;
    if (buttons & Qt::LeftButton)
        w.GLSceneViewer1->orbitCamera(w.lastY - y, w.lastX - x);
    if (buttons & Qt::RightButton)
        w.GLSceneViewer1->setFocalLength(w.lastY * 0.6);
    // Every move counts, so the first drag after entering turns by the
    // distance from wherever the pointer was last seen.
    w.lastX = x;
    w.lastY = y;
}
