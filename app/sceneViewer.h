// The 3D viewer control: owns the GL context and the GPU state only; what it
// shows is a Scene, plain data. Setters change the scene and redraw only
// when something changed.
#pragma once

#include "viewer/axisLabels.h"
#include "viewer/bandedFrame.h"
#include "viewer/scene.h"
#include "viewer/sceneRenderer.h"

#include <QOpenGLWidget>
#include <QTimer>

class QLabel;

class TGLSceneViewer : public QOpenGLWidget {
    Q_OBJECT
public:
    explicit TGLSceneViewer(QWidget *parent = nullptr);
    ~TGLSceneViewer() override;

    const Scene &scene() const { return m_scene; }
    std::uint64_t meshUploads() const { return m_renderer.meshUploads(); }
    std::uint64_t normalUploads() const { return m_renderer.normalUploads(); }
    std::uint64_t indexedUploads() const { return m_renderer.indexedUploads(); }

    void setShadeModel(ShadeModel model);
    // Shades the mesh by its normals under one light; off, the plain grey levels.
    void setLighting(bool on);
    void setMeshPolygonMode(PolygonMode mode); // front and back faces, of either mesh
    void setMeshVisible(bool visible);
    void setPointsVisible(bool visible);
    // The grid point table goes to the point object, its strip to the mesh;
    // an indexed mesh shown before goes.
    void setMesh(SharedDepthMesh mesh);
    // Shows indexed triangles instead of the strip, which goes with its points.
    void setIndexedMesh(SharedIndexedSurface surface);
    void clearMesh(); // either

    // Uploads mesh to the GPU in slices over the coming event-loop turns,
    // while the current mesh stays drawn; setMesh(mesh) then shows it
    // without a long upload. Staging another mesh or cancelling drops it.
    void stageMesh(SharedDepthMesh mesh);
    void cancelStaged();
    // Whether the staged mesh is all on the GPU (or could not be staged,
    // having no GL context yet: setMesh uploads it then).
    bool stagedReady() const { return !m_renderer.staging() || m_stagedReady; }
    // 0..1 of the staged mesh's bytes on the GPU.
    double stagedFraction() const { return m_renderer.stagedFraction(); }
    // Whether the scene as it is now has reached the screen: a frame drawn
    // since its mesh last changed, or no frame to wait for (hidden).
    bool showsCurrentMesh() const;
    // Big meshes are drawn at full resolution in bands over several turns,
    // the coarse mesh shown meanwhile (on by default); off, in one draw.
    void setBandedFrames(bool on);
    void setLabelPositions(const AxisLabelPositions &labels);
    // Degrees; see Camera::orbit.
    void orbitCamera(double pitchDelta, double turnDelta);
    void setFocalLength(double focalLength);
    // Viewer pixels, y down: the scene follows the drag.
    void panCamera(double dx, double dy);
    // About viewer pixel (x, y); a factor above 1 zooms in.
    void zoomCameraAbout(double factor, double x, double y);
    // The camera as the viewer starts.
    void resetView();
    // Aims at the shown mesh from the current direction and frames it whole;
    // with no mesh shown, the view as it starts.
    void fitToMesh();
    // A note over the view that the mesh no longer shows the map.
    void setStaleNote(bool shown);
    bool staleNoteShown() const;
    QLabel *staleNote() const { return m_staleNote; }

signals:
    // Every mouse movement, with the buttons held and the position in viewer pixels.
    void mouseMoved(Qt::MouseButtons buttons, int x, int y);

protected:
    void initializeGL() override;
    void paintGL() override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    // Zooms about the pointer, one notch by 1.2.
    void wheelEvent(QWheelEvent *event) override;
    // Arrows orbit by 5 degrees, + and - zoom about the centre.
    void keyPressEvent(QKeyEvent *event) override;

private:
    void releaseGL();
    void stageSlice();
    void drawBand();
    bool banded() const;
    int framebufferWidth() const;
    int framebufferHeight() const;
    void setInteracting(bool interacting);

    Scene m_scene;
    SceneRenderer m_renderer;
    QTimer m_staging; // one slice of the staged upload per turn
    bool m_stagedReady = false;
    BandedFrame m_frame;
    QTimer m_bands; // one band of the full frame per turn
    bool m_bandedFrames = true;
    // The mesh revisions of the frame drawn last and of the one shown last.
    std::uint64_t m_paintedRevision = ~std::uint64_t(0);
    std::uint64_t m_shownRevision = ~std::uint64_t(0);
    QPoint m_lastPointer;
    QLabel *m_staleNote = nullptr;
};
