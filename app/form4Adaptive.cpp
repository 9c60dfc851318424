// Convert > Adaptive mesh... and View > Error map of the main window: the
// working depth map through the adaptive mesher into the viewer as indexed
// triangles, and the full grid coloured by its distance to that mesh.
#include "form4.h"

#include "adaptiveDialog.h"
#include "adaptiveMesher.h"
#include "axisLabels.h"
#include "depthMesh.h"
#include "errorLegend.h"
#include "errorMap.h"
#include "form3.h"
#include "indexedSurface.h"
#include "sceneViewer.h"
#include "workSlices.h"

#include <QAction>
#include <QLocale>
#include <QSignalBlocker>
#include <QSlider>

#include <memory>

// What the last adaptive conversion left behind, shared by the mesh and error map commands. A
// non-null surface is the sign that the other fields describe a mesh still in use;
// forgetAdaptiveMesh clears it but leaves lastChoice, so the dialog keeps its values.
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

void AdaptivePartDeleter::operator()(AdaptivePart *part) const { delete part; }

void TForm4::createAdaptivePart()
{
    m_adaptive.reset(new AdaptivePart);
    m_adaptive->legend = new ErrorLegend(GLSceneViewer1);
    // Held as a function so it can be replaced; AdaptiveMesh1Click takes an empty function as a
    // cancelled dialog.
    chooseAdaptiveBound = [this] { return askAdaptiveBound(this, m_adaptive->lastChoice); };
    ErrorMap1->setCheckable(true);
    ErrorMap1->setEnabled(false);
    connect(AdaptiveMesh1, &QAction::triggered, this, &TForm4::AdaptiveMesh1Click);
    connect(ErrorMap1, &QAction::toggled, this, &TForm4::ErrorMap1Toggled);
}

void TForm4::forgetAdaptiveMesh()
{
    AdaptivePart &part = *m_adaptive;
    part.surface.reset();
    part.errorGrid.reset();
    part.map = HeightField{};
    part.legend->hide();
    // Blocked so that unchecking is not handled as the user switching the error map off.
    const QSignalBlocker quiet(ErrorMap1);
    ErrorMap1->setChecked(false);
    ErrorMap1->setEnabled(false);
}

std::optional<double> TForm4::currentAdaptiveBound() const
{
    // bound keeps its old number after forgetAdaptiveMesh, so the surface decides whether there is
    // one to report.
    if (!m_adaptive || !m_adaptive->surface)
        return std::nullopt;
    return m_adaptive->bound;
}

void TForm4::AdaptiveMesh1Click()
{
    if (!depthMapLoaded()) {
        setStatusNow(QStringLiteral("No depth map loaded: open a bitmap first"));
        return;
    }
    const std::optional<AdaptiveBound> choice =
        chooseAdaptiveBound ? chooseAdaptiveBound() : std::nullopt;
    if (!choice)
        return;
    // One copy serves the mesher and later the error map, so distances are measured against the
    // heights that were meshed even if a filter changes the working map in between.
    HeightField map = workingDepthMap();
    const double bound = boundInHeightUnits(*choice, map); // a bad bound changes nothing
    AdaptivePart &part = *m_adaptive;
    part.lastChoice = *choice;
    // Read now because forgetAdaptiveMesh below unchecks the action.
    const bool errorMapWasShown = ErrorMap1->isChecked();
    ProgressShown progress(m_progress, QStringLiteral("Creating the adaptive mesh"), this);
    WorkSlices slices(m_progress);
    setStatusNow(QStringLiteral("Processing..."));

    // The previous mesh stays in the viewer until the new one is complete,
    // so a cancelled conversion leaves it there.
    AdaptiveOptions options;
    options.maxError = bound;
    // The mesher reports a fraction: 0.25 shows as 25. A cancel ends the meshing as WorkCancelled,
    // caught below before anything in part but lastChoice has changed.
    options.progress = [&](double done) {
        progress.setProgressNow(int(done * 100));
        slices.tick();
    };
    // Read once, so the surface, the axis labels and the later error grid agree on the height.
    const int heightPosition = TrackBar5->value();
    std::shared_ptr<const IndexedSurface> surface;
    try {
        surface = std::make_shared<const IndexedSurface>(
            buildIndexedSurface(map, meshAdaptive(map, options), heightPosition));
    } catch (const WorkCancelled &) {
        progress.finish();
        setStatusNow(QStringLiteral("Conversion cancelled"));
        return;
    }
    progress.finish();
    forgetGridMesh();
    // Must come before the assignments to part below, since it resets the map and surface they
    // fill.
    forgetAdaptiveMesh();
    GLSceneViewer1->clearMesh();

    part.boundText = formatGeneral(bound);
    part.status = QStringLiteral("Adaptive mesh: %1 triangles, max error %2")
                      .arg(QLocale(QLocale::English).toString(qulonglong(surface->triangleCount())),
                           part.boundText);
    if (choice->percentOfRange)
        part.status +=
            QStringLiteral(" (%1% of the height range)").arg(formatGeneral(choice->value));
    if (!surface->empty())
        GLSceneViewer1->setLabelPositions(
            axisLabelPositions(map.width, map.height, heightPosition));
    // Moved only after the labels have used its width and height.
    part.map = std::move(map);
    part.heightPosition = heightPosition;
    part.bound = bound;
    part.surface = surface;
    GLSceneViewer1->setIndexedMesh(surface);
    ErrorMap1->setEnabled(!surface->empty());
    setStatusNow(part.status);
    // forgetAdaptiveMesh left the action unchecked, so this emits toggled and ErrorMap1Toggled
    // builds the new error grid and replaces the status text.
    if (errorMapWasShown && ErrorMap1->isEnabled())
        ErrorMap1->setChecked(true);
    repaint();
}

// Swaps the viewer between the adaptive surface and the coloured full grid. Both stay held in
// part, so switching back needs no new meshing.
void TForm4::ErrorMap1Toggled(bool on)
{
    AdaptivePart &part = *m_adaptive;
    if (!part.surface)
        return;
    if (!on) {
        part.legend->hide();
        GLSceneViewer1->setIndexedMesh(part.surface);
        setStatusNow(part.status);
        return;
    }
    // Built once per conversion; later toggles reuse it until forgetAdaptiveMesh drops it.
    if (!part.errorGrid) {
        try {
            ProgressShown progress(m_progress,
                                   QStringLiteral("Measuring the adaptive mesh's error"), this);
            // The grid conversion fills the first three quarters of the gauge, so 100 percent
            // shows as 75; measuring the distances reports nothing itself.
            DepthMesh grid = convertDepthMap(part.map, part.heightPosition, [&progress](int p) {
                progress.setProgressNow(p * 3 / 4);
            });
            const std::vector<float> distances = surfaceDistances(part.map, part.surface->mesh);
            // Painted while the grid can still be changed; afterwards it is shared as const.
            paintErrors(grid.points, distances, part.bound);
            part.largestError = largestDistance(distances);
            part.errorGrid = std::make_shared<const DepthMesh>(std::move(grid));
        } catch (...) {
            // errorGrid is assigned last, so after a failure it is still null and the next toggle
            // starts over. The viewer still shows the surface, which the unchecked action then
            // matches; the signal is blocked because there is nothing to switch back.
            const QSignalBlocker quiet(ErrorMap1);
            ErrorMap1->setChecked(false);
            throw;
        }
    }
    GLSceneViewer1->setMesh(part.errorGrid);
    part.legend->setBound(part.boundText);
    part.legend->show();
    part.legend->raise();
    setStatusNow(QStringLiteral("Error map: largest error %1 of max error %2")
                     .arg(formatGeneral(part.largestError), part.boundText));
}
