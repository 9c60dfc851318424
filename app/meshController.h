// The Mesh part of the main window: the grid conversion of the working map
// into the viewer, the visualisation modes and the mouse camera. It owns
// Convert > Depthmap to mesh and View > Lighting; the window's Convert
// button and mode buttons come here.
#pragma once

#include "viewer/sceneObjects.h"

#include <QObject>

class QAction;
class QMenu;
class TForm4;

// The phases of a conversion as the window goes through them.
enum class ConversionPhase { Points, Normals, Strip, Upload };

struct MeshPart {
    // The last conversion; the viewer's point object and mesh hold it too.
    SharedDepthMesh mesh;
};

class MeshController : public QObject {
    Q_OBJECT
public:
    explicit MeshController(TForm4 &window);

    QAction *addConvertAction(QMenu *convert);
    QAction *addLightingAction(QMenu *view);
    // Once the window's controls exist: connects them and readies the viewer.
    void attach();

    MeshPart &part() { return m_part; }
    // The last grid conversion, out of memory.
    void forget() { m_part.mesh.reset(); }

signals:
    // A conversion begins.
    void converting();
    // A finished conversion is about to replace the viewer's mesh.
    void replacing();
    // Each phase of a conversion as it begins, in order, on the window's thread.
    void phaseBegun(ConversionPhase phase);

public slots:
    void convert();
    void smoothShading();
    void flatShading();
    void pointCloud();
    void wireframe();
    void mouseMoved(Qt::MouseButtons buttons, int x, int y);

private:
    TForm4 &m_window;
    MeshPart m_part;
};
