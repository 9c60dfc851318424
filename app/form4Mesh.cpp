// Conversion of the working depth map into the viewer's mesh, the
// visualisation modes and the mouse camera of the main window.
#include "form4.h"

#include "axisLabels.h"
#include "depthMesh.h"
#include "exportPart.h"
#include "form3.h"
#include "imageIOVideo.h"
#include "sceneViewer.h"
#include "timage.h"
#include "workSlices.h"

#include <QPushButton>
#include <QSlider>

#include <memory>

struct MeshPart {
    // The last conversion; the viewer's point object and mesh hold it too.
    SharedDepthMesh mesh;
};

void MeshPartDeleter::operator()(MeshPart *part) const { delete part; }

void TForm4::createMeshPart()
{
    m_mesh.reset(new MeshPart);
    GLSceneViewer1->setShadeModel(ShadeModel::Smooth);
    GLSceneViewer1->setMeshVisible(true);
    GLSceneViewer1->setPointsVisible(false);
    GLSceneViewer1->clearMesh();
}

void TForm4::forgetGridMesh() { m_mesh->mesh.reset(); }

void TForm4::Button1Click()
{
    if (!depthMapLoaded()) {
        setStatusNow(QStringLiteral("No depth map loaded: open a bitmap first"));
        return;
    }
    ProgressShown progress(m_progress, QStringLiteral("Creating Mesh Vertices from depthmap image"),
                           this);
    WorkSlices slices(m_progress);

    // The previous mesh stays in the viewer until the new one is complete,
    // so a cancelled conversion leaves it there.
    exportPart().clearVertexTexts();
    setStatusNow(QStringLiteral("Processing..."));

    const HeightField map = workingDepthMap();
    const int heightPosition = TrackBar5->value();
    std::shared_ptr<const DepthMesh> mesh;
    try {
        mesh = std::make_shared<const DepthMesh>(
            convertDepthMap(map, heightPosition, [&](int percent) {
                progress.setProgressNow(percent);
                slices.tick();
            }));
    } catch (const WorkCancelled &) {
        progress.finish();
        setStatusNow(QStringLiteral("Conversion cancelled"));
        return;
    }

    setStatusNow(QStringLiteral("Done...3D Mesh Created"));
    progress.finish();
    m_mesh->mesh.reset();
    forgetAdaptiveMesh();
    GLSceneViewer1->clearMesh();
    if (!mesh->empty())
        GLSceneViewer1->setLabelPositions(
            axisLabelPositions(map.width, map.height, heightPosition));
    m_mesh->mesh = mesh;
    GLSceneViewer1->setMesh(mesh);
    repaint();
}

void TForm4::RadioButton4Click()
{
    GLSceneViewer1->setShadeModel(ShadeModel::Smooth);
    GLSceneViewer1->setMeshPolygonMode(PolygonMode::Fill);
}

void TForm4::RadioButton5Click()
{
    GLSceneViewer1->setShadeModel(ShadeModel::Flat);
    GLSceneViewer1->setMeshPolygonMode(PolygonMode::Fill);
}

// Wireframe and points keep the shade model of the last solid mode.
void TForm4::RadioButton6Click() { GLSceneViewer1->setMeshPolygonMode(PolygonMode::Points); }

void TForm4::RadioButton7Click() { GLSceneViewer1->setMeshPolygonMode(PolygonMode::Lines); }

void TForm4::GLSceneViewer1MouseMove(Qt::MouseButtons buttons, int X, int Y)
{
    if (buttons & Qt::LeftButton)
        GLSceneViewer1->orbitCamera(lastY - Y, lastX - X);
    if (buttons & Qt::RightButton)
        GLSceneViewer1->setFocalLength(lastY * 0.6);
    // Every move counts, so the first drag after entering turns by the
    // distance from wherever the pointer was last seen.
    lastX = X;
    lastY = Y;
}
