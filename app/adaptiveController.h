// The Adaptive part of the main window: Convert > Adaptive mesh... puts the
// working map through the adaptive mesher into the viewer as indexed
// triangles; View > Error map colours the full grid by its distance to that
// mesh. It owns both actions.
#pragma once

#include "app/adaptiveBound.h"
#include "heightfield/heightField.h"
#include "viewer/sceneObjects.h"

#include <QObject>
#include <QString>

#include <optional>

class ErrorLegend;
class QAction;
class QMenu;
class TForm4;

struct AdaptivePart {
    HeightField map; // the working map the mesh was made of
    int heightPosition = 0;
    double bound = 0; // height units
    QString boundText;
    QString status; // of the conversion, shown again when the error map goes
    SharedIndexedSurface surface;
    SharedDepthMesh errorGrid; // the full grid in error colours, made when first shown
    double largestError = 0;
    AdaptiveBound lastChoice; // the dialog opens with it
    ErrorLegend *legend = nullptr;
};

class AdaptiveController : public QObject {
    Q_OBJECT
public:
    explicit AdaptiveController(TForm4 &window);

    QAction *addMeshAction(QMenu *convert);
    QAction *addErrorMapAction(QMenu *view);
    // Once the viewer exists: the legend over it, the dialog as the window's
    // bound chooser.
    void attach();

    AdaptivePart &part() { return m_part; }
    // The bound of the mesh in the viewer; none while it shows the grid.
    std::optional<double> currentBound() const;
    // Drops the adaptive mesh and its error map.
    void forget();

signals:
    // A finished adaptive mesh is about to replace the viewer's mesh.
    void replacing();

public slots:
    void makeMesh();
    void showErrorMap(bool on);

private:
    TForm4 &m_window;
    AdaptivePart m_part;
    QAction *m_errorMap = nullptr;
};
