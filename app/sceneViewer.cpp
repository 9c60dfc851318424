/*
 * Draws a Scene in an OpenGL widget and turns mouse, wheel and key input into camera changes.
 * Setters edit the scene and request a repaint; paintGL() then draws directly or, for a big mesh,
 * shows a coarse one while a timer draws the full frame band by band. A second timer uploads a
 * staged mesh in slices, so that neither job blocks the event loop. GL work outside paintGL() has
 * to make the context current first, and the mesh revision tells which mesh has reached the
 * screen.
 */
#include "app/sceneViewer.h"

#include "viewer/meshBounds.h"

#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QSurfaceFormat>
#include <QWheelEvent>
#include <QWindow>

#include <cmath>

namespace {

constexpr double kWheelNotchZoom = 1.2;
constexpr double kKeyZoom = 1.25;
constexpr double kKeyOrbitDegrees = 5;

} // namespace

TGLSceneViewer::TGLSceneViewer(QWidget *parent) : QOpenGLWidget(parent)
{
    // Fixed-function drawing (shade model, polygon modes, line stipple)
    // needs the compatibility profile.
    QSurfaceFormat format = QSurfaceFormat::defaultFormat();
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setDepthBufferSize(24);
    // The format has to be set before the widget gets its context; later changes would not reach
    // it.
    setFormat(format);
    // Without tracking, Qt sends moves only while a button is held, and mouseMoved would miss the
    // rest.
    setMouseTracking(true);
    // A zero interval fires once per event-loop turn, leaving room for input and repaints between
    // slices.
    m_staging.setInterval(0);
    connect(&m_staging, &QTimer::timeout, this, &TGLSceneViewer::stageSlice);
    m_bands.setInterval(0);
    connect(&m_bands, &QTimer::timeout, this, &TGLSceneViewer::drawBand);
    // A painted frame counts as shown only after the swap, so the two revisions are kept apart.
    connect(this, &QOpenGLWidget::frameSwapped, this,
            [this] { m_shownRevision = m_paintedRevision; });
    // Keys reach the viewer once it is clicked or tabbed to.
    setFocusPolicy(Qt::StrongFocus);

    m_staleNote = new QLabel(QStringLiteral("Map changed: Convert Depthmap to update"), this);
    m_staleNote->setObjectName(QStringLiteral("staleNote"));
    m_staleNote->setStyleSheet(QStringLiteral(
        "QLabel { background: rgba(255, 240, 160, 230); color: black; padding: 3px 6px; }"));
    m_staleNote->adjustSize();
    m_staleNote->move(8, 8);
    // Clicks and drags that start on the note go through to the viewer.
    m_staleNote->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_staleNote->hide();
}

TGLSceneViewer::~TGLSceneViewer()
{
    // The base class destroys the context after this object is gone.
    if (context())
        disconnect(context(), nullptr, this, nullptr);
    // Done while the renderer and frame members still exist; the disconnect above keeps the
    // context from calling this object again later.
    releaseGL();
}

// Runs from the destructor and whenever a context is about to go. The timers stop first, so that
// no slice or band is drawn into released objects.
void TGLSceneViewer::releaseGL()
{
    m_staging.stop();
    m_bands.stop();
    m_stagedReady = false;
    if (!context())
        return;
    makeCurrent();
    m_frame.release();
    m_renderer.release();
    doneCurrent();
}

// Qt calls this again for each new context, which needs its own connection.
void TGLSceneViewer::initializeGL()
{
    // The context goes away with a new top-level window too, not only with us.
    connect(context(), &QOpenGLContext::aboutToBeDestroyed, this, &TGLSceneViewer::releaseGL,
            Qt::UniqueConnection);
}

int TGLSceneViewer::framebufferWidth() const { return int(width() * devicePixelRatioF()); }
int TGLSceneViewer::framebufferHeight() const { return int(height() * devicePixelRatioF()); }

// Decides whether a full frame is too big for one draw. A drag is never banded, as it draws the
// scene with interacting set.
bool TGLSceneViewer::banded() const
{
    // A mesh with holes has no coarse stand-in to show meanwhile.
    return m_bandedFrames && !m_scene.interacting &&
           m_renderer.stripIndices(m_scene) > SceneRenderer::kPreviewVertices &&
           !m_scene.mesh.data->holes;
}

// One of three frames results: the whole scene in one draw, the finished banded frame, or the
// coarse mesh with the band timer started. Only the first two record the mesh's revision as
// painted.
void TGLSceneViewer::paintGL()
{
    if (!banded()) {
        m_renderer.render(m_scene, width(), height());
        m_paintedRevision = m_scene.mesh.revision;
        return;
    }
    if (m_frame.completeFor(m_scene, framebufferWidth(), framebufferHeight())) {
        m_frame.show(defaultFramebufferObject());
        m_paintedRevision = m_scene.mesh.revision;
        return;
    }
    // The coarse mesh until the full frame's bands are all drawn.
    Scene coarse = m_scene;
    // Set on a copy, which makes the renderer draw the coarse mesh without the real scene seeming
    // to be dragged.
    coarse.interacting = true;
    m_renderer.render(coarse, width(), height());
    // A mark for no revision, so showsCurrentMesh() does not take the coarse frame for the
    // finished one.
    m_paintedRevision = ~std::uint64_t(0);
    m_bands.start();
}

void TGLSceneViewer::setBandedFrames(bool on)
{
    if (m_bandedFrames == on)
        return;
    m_bandedFrames = on;
    update();
}

// Draws one band per turn. If the viewer is hidden or a drag begins, the timer stops, and the next
// paintGL() that needs bands starts it again.
void TGLSceneViewer::drawBand()
{
    if (!context() || !isVisible() || !banded()) {
        m_bands.stop();
        return;
    }
    // Well inside a turn's budget; the band's size is learnt from the last.
    constexpr double kBandMs = 40;
    makeCurrent();
    const bool complete =
        m_frame.drawBand(m_renderer, m_scene, framebufferWidth(), framebufferHeight(),
                         defaultFramebufferObject(), kBandMs);
    doneCurrent();
    if (complete) {
        m_bands.stop();
        // The repaint finds the frame complete and shows it.
        update();
    }
}

// True also when no frame can be expected, since a caller waiting for one would otherwise wait for
// as long as the window stays covered.
bool TGLSceneViewer::showsCurrentMesh() const
{
    // A hidden or covered viewer draws nothing until shown, so nothing is waited for.
    const QWindow *shownIn = window()->windowHandle();
    return !isVisible() || !context() || !shownIn || !shownIn->isExposed() ||
           m_shownRevision == m_scene.mesh.revision;
}

void TGLSceneViewer::stageMesh(SharedDepthMesh mesh)
{
    // Only one mesh is staged at a time, so the earlier one is dropped even when the new one is
    // null.
    cancelStaged();
    if (!mesh || !context())
        return;
    makeCurrent();
    m_renderer.stageMesh(std::move(mesh), m_scene.lighting);
    doneCurrent();
    // If the renderer has nothing left to stage after the first call, the mesh is ready at once
    // and no timer is needed.
    m_stagedReady = !m_renderer.staging();
    if (!m_stagedReady)
        m_staging.start();
}

void TGLSceneViewer::cancelStaged()
{
    m_staging.stop();
    m_stagedReady = false;
    if (!m_renderer.staging() || !context())
        return;
    makeCurrent();
    m_renderer.dropStaged();
    doneCurrent();
}

void TGLSceneViewer::stageSlice()
{
    // Whole chunks until a few tens of milliseconds went: well inside the
    // turn's budget on a software renderer, where a copy is a memcpy. A
    // buffer's storage begins a turn of its own.
    constexpr int kSliceMs = 20;
    QElapsedTimer slice;
    slice.start();
    makeCurrent();
    bool done = false;
    // The time is checked after a chunk, so each turn uploads at least one and a slow driver still
    // gets to the end.
    do
        done = m_renderer.stageStep(SlicedUpload::kChunkBytes);
    while (!done && slice.elapsed() < kSliceMs && !m_renderer.stageAllocatesNext());
    doneCurrent();
    if (done) {
        m_staging.stop();
        m_stagedReady = true;
    }
}

void TGLSceneViewer::setShadeModel(ShadeModel model)
{
    if (m_scene.shadeModel == model)
        return;
    m_scene.shadeModel = model;
    update();
}

void TGLSceneViewer::setLighting(bool on)
{
    if (m_scene.lighting == on)
        return;
    m_scene.lighting = on;
    update();
}

void TGLSceneViewer::setMeshPolygonMode(PolygonMode mode)
{
    if (m_scene.mesh.frontMode == mode && m_scene.mesh.backMode == mode)
        return;
    // Strip and indexed mesh are set together, so the look stays the same when one replaces the
    // other.
    m_scene.mesh.frontMode = m_scene.indexedMesh.frontMode = mode;
    m_scene.mesh.backMode = m_scene.indexedMesh.backMode = mode;
    update();
}

void TGLSceneViewer::setMeshVisible(bool visible)
{
    if (m_scene.mesh.visible == visible)
        return;
    m_scene.mesh.visible = m_scene.indexedMesh.visible = visible;
    update();
}

void TGLSceneViewer::setPointsVisible(bool visible)
{
    if (m_scene.points.visible == visible)
        return;
    m_scene.points.visible = visible;
    update();
}

void TGLSceneViewer::setMesh(SharedDepthMesh mesh)
{
    // An indexed mesh is dropped first, and then the work goes on even for a null mesh; this is
    // how clearMesh() clears either kind. The early return applies only when no indexed mesh was
    // shown.
    if (m_scene.indexedMesh.data)
        m_scene.indexedMesh.setData(nullptr);
    else if (m_scene.mesh.data == mesh)
        return;
    // Copied before the pointer is moved into the mesh below; in the other order the points would
    // get an empty one.
    m_scene.points.table = mesh;
    m_scene.points.structureChanged();
    m_scene.mesh.setData(std::move(mesh));
    update();
}

void TGLSceneViewer::setIndexedMesh(SharedIndexedSurface surface)
{
    // The same surface is no reason to return while a strip is still set, as the strip and its
    // points have to go.
    if (m_scene.indexedMesh.data == surface && !m_scene.mesh.data)
        return;
    if (m_scene.mesh.data) {
        m_scene.points.clear();
        m_scene.mesh.clear();
    }
    m_scene.indexedMesh.setData(std::move(surface));
    update();
}

void TGLSceneViewer::clearMesh() { setMesh(nullptr); }

void TGLSceneViewer::setLabelPositions(const AxisLabelPositions &labels)
{
    m_scene.textX.setCoordinate(Axis::X, float(labels.x));
    m_scene.textY.setCoordinate(Axis::Y, float(labels.y));
    m_scene.textZ.setCoordinate(Axis::Z, float(labels.z));
    update();
}

void TGLSceneViewer::orbitCamera(double pitchDelta, double turnDelta)
{
    if (pitchDelta == 0 && turnDelta == 0)
        return;
    m_scene.camera.orbit(pitchDelta, turnDelta);
    update();
}

void TGLSceneViewer::setFocalLength(double focalLength)
{
    const double before = m_scene.camera.focalLength();
    m_scene.camera.setFocalLength(focalLength);
    // Compared after the camera took the value, so a call that leaves it as it was costs no
    // redraw.
    if (m_scene.camera.focalLength() != before)
        update();
}

void TGLSceneViewer::panCamera(double dx, double dy)
{
    if (dx == 0 && dy == 0)
        return;
    m_scene.camera.pan(dx, dy);
    update();
}

void TGLSceneViewer::zoomCameraAbout(double factor, double x, double y)
{
    m_scene.camera.zoomAbout(factor, x, y, width(), height());
    update();
}

void TGLSceneViewer::resetView()
{
    // Replaces the whole camera, so a focal length set earlier is reset too.
    m_scene.camera = Camera{};
    update();
}

void TGLSceneViewer::fitToMesh()
{
    const std::optional<BoundingSphere> bounds = shownMeshBounds(m_scene);
    if (!bounds) {
        resetView();
        return;
    }
    m_scene.camera.fit(bounds->centre, bounds->radius, width(), height());
    update();
}

void TGLSceneViewer::setStaleNote(bool shown) { m_staleNote->setVisible(shown); }

bool TGLSceneViewer::staleNoteShown() const { return m_staleNote->isVisible(); }

void TGLSceneViewer::wheelEvent(QWheelEvent *event)
{
    // Qt reports 120 units per usual wheel notch. Finer devices send less: 60 is half a notch and
    // zooms by the root of 1.2, about 1.095; -120 zooms by 1/1.2.
    const double notches = event->angleDelta().y() / 120.0;
    // A purely sideways scroll is left to the parent widget.
    if (notches == 0) {
        event->ignore();
        return;
    }
    const QPointF p = event->position();
    zoomCameraAbout(std::pow(kWheelNotchZoom, notches), p.x(), p.y());
    event->accept();
}

void TGLSceneViewer::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Left: orbitCamera(0, kKeyOrbitDegrees); break;
    case Qt::Key_Right: orbitCamera(0, -kKeyOrbitDegrees); break;
    case Qt::Key_Up: orbitCamera(kKeyOrbitDegrees, 0); break;
    case Qt::Key_Down: orbitCamera(-kKeyOrbitDegrees, 0); break;
    case Qt::Key_Plus:
    case Qt::Key_Equal: zoomCameraAbout(kKeyZoom, width() / 2.0, height() / 2.0); break;
    // The reciprocal, 0.8, so that minus undoes plus.
    case Qt::Key_Minus: zoomCameraAbout(1 / kKeyZoom, width() / 2.0, height() / 2.0); break;
    // Returns before accept(), leaving the base class to decide on keys not used here.
    default: QOpenGLWidget::keyPressEvent(event); return;
    }
    event->accept();
}

void TGLSceneViewer::mousePressEvent(QMouseEvent *event)
{
    // Accepted, so the drag's moves keep coming here.
    event->accept();
    // The first move of a pan is measured from the press.
    m_lastPointer = event->position().toPoint();
    setInteracting(true);
}

void TGLSceneViewer::mouseReleaseEvent(QMouseEvent *event)
{
    // buttons() holds those still down after the release, so with two pressed the drag ends with
    // the last.
    if (event->buttons() == Qt::NoButton)
        setInteracting(false);
}

void TGLSceneViewer::setInteracting(bool interacting)
{
    if (m_scene.interacting == interacting)
        return;
    m_scene.interacting = interacting;
    // Only the end of a drag needs a new frame: the moves redraw anyway.
    if (!interacting)
        update();
}

void TGLSceneViewer::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint p = event->position().toPoint();
    Qt::MouseButtons buttons = event->buttons();
    // Middle or Shift+left pans; the window's orbit then sees no left button.
    const bool panning = (buttons & Qt::MiddleButton) ||
                         ((buttons & Qt::LeftButton) && (event->modifiers() & Qt::ShiftModifier));
    if (panning) {
        // Moving from (100, 50) to (110, 45) pans by (10, -5).
        panCamera(p.x() - m_lastPointer.x(), p.y() - m_lastPointer.y());
        buttons &= ~(Qt::LeftButton | Qt::MiddleButton);
    }
    // Updated on every move, panning or not, so a pan that begins mid-drag does not jump.
    m_lastPointer = p;
    emit mouseMoved(buttons, p.x(), p.y());
}
