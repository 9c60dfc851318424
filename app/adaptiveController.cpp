/*
 * Puts an adaptive mesh of the window's working map into the viewer and, on request, swaps in the
 * full grid coloured by its distance to that mesh. makeMesh builds the surface, lets forget clear
 * the old state, then fills m_part with the map, position, bound and texts that showErrorMap later
 * measures and reports with. The coloured grid is kept in m_part.errorGrid, so showing it again
 * skips the measuring. addErrorMapAction and attach have to run before a mesh is made, since
 * forget uses the action and the legend they create.
 */
#include "app/adaptiveController.h"

#include "adaptive/adaptiveMesher.h"
#include "app/adaptiveDialog.h"
#include "app/errorLegend.h"
#include "app/form3.h"
#include "app/form4.h"
#include "app/sceneViewer.h"
#include "app/workSlices.h"
#include "output/facetNormal.h"
#include "surface/errorMap.h"
#include "viewer/axisLabels.h"

#include <QAction>
#include <QLocale>
#include <QMenu>
#include <QSignalBlocker>
#include <QSlider>

#include <atomic>
#include <cmath>
#include <memory>

namespace {

// The distances are floats: written as their shortest decimal, as the
// files and the Done line write the bound, with the locale's separator.
QString errorText(double largest)
{
    if (!std::isfinite(largest))
        return formatGeneral(largest);
    // Narrowing back to float matters: the float 0.1 held in a double would otherwise read
    // 0.10000000149. The dot is replaced afterwards, so a locale with a decimal comma shows 0,1.
    QString text = QString::fromStdString(floatText(float(largest)));
    return text.replace(QLatin1Char('.'), QLocale().decimalPoint());
}

} // namespace

AdaptiveController::AdaptiveController(TForm4 &window) : QObject(&window), m_window(window) {}

QAction *AdaptiveController::addMeshAction(QMenu *convert)
{
    QAction *action = convert->addAction(QStringLiteral("&Adaptive mesh…"));
    action->setObjectName(QStringLiteral("AdaptiveMesh1"));
    connect(action, &QAction::triggered, this, &AdaptiveController::makeMesh);
    return action;
}

QAction *AdaptiveController::addErrorMapAction(QMenu *view)
{
    m_errorMap = view->addAction(QStringLiteral("&Error map"));
    m_errorMap->setObjectName(QStringLiteral("ErrorMap1"));
    m_errorMap->setCheckable(true);
    m_errorMap->setEnabled(false);
    connect(m_errorMap, &QAction::toggled, this, &AdaptiveController::showErrorMap);
    return m_errorMap;
}

void AdaptiveController::attach()
{
    m_part.legend = new ErrorLegend(m_window.GLSceneViewer1);
    // lastChoice is read when the chooser is called, not here, so the dialog opens with the last
    // choice makeMesh accepted.
    m_window.chooseAdaptiveBound = [this] {
        return askAdaptiveBound(&m_window, m_part.lastChoice);
    };
}

void AdaptiveController::forget()
{
    m_part.surface.reset();
    m_part.errorGrid.reset();
    m_part.map = HeightField{};
    m_part.legend->hide();
    // The blocker keeps the uncheck below from running showErrorMap. lastChoice is left alone, so
    // the next dialog still starts from it.
    const QSignalBlocker quiet(m_errorMap);
    m_errorMap->setChecked(false);
    m_errorMap->setEnabled(false);
}

std::optional<double> AdaptiveController::currentBound() const
{
    // The surface decides, not the number: forget drops the surface but leaves the old bound in
    // place.
    if (!m_part.surface)
        return std::nullopt;
    return m_part.bound;
}

void AdaptiveController::makeMesh()
{
    TForm4 &w = m_window;
    if (!w.depthMapLoaded()) {
        w.setStatusNow(QStringLiteral("No depth map loaded: open a bitmap first"));
        return;
    }
    const std::optional<AdaptiveBound> choice =
        w.chooseAdaptiveBound ? w.chooseAdaptiveBound() : std::nullopt;
    if (!choice)
        return;
    HeightField map = w.workingDepthMap();
    const double bound = boundInHeightUnits(*choice, map); // a bad bound changes nothing
    AdaptivePart &part = m_part;
    part.lastChoice = *choice;
    // Read before forget unchecks the action, so the error map can come back for the new mesh at
    // the end.
    const bool errorMapWasShown = m_errorMap->isChecked();
    ProgressShown progress(w.progressWindow(), QStringLiteral("Creating the adaptive mesh"), &w);
    WorkSlices slices(w.progressWindow());
    w.setStatusNow(QStringLiteral("Processing..."));

    // The previous mesh stays in the viewer until the new one is complete,
    // so a cancelled conversion leaves it there.
    AdaptiveOptions options;
    options.maxError = bound;
    options.progress = [&](double done) {
        // The fraction done is cut to whole percent: 0.426 shows as 42.
        progress.setProgressNow(int(done * 100));
        slices.tick();
    };
    // Read once, so the surface, the axis labels and a later error grid share one position even if
    // the slider has moved since.
    const int heightPosition = w.TrackBar5->value();
    std::shared_ptr<const IndexedSurface> surface;
    try {
        surface = std::make_shared<const IndexedSurface>(
            buildIndexedSurface(map, meshAdaptive(map, options), heightPosition));
    } catch (const WorkCancelled &) {
        progress.finish();
        w.setStatusNow(QStringLiteral("Conversion cancelled"));
        return;
    }
    progress.finish();
    // Receivers of the signal still find the old surface in m_part. forget must come after it and
    // before the new values are stored below, or it would wipe them.
    emit replacing();
    forget();
    TGLSceneViewer *viewer = w.GLSceneViewer1;
    viewer->clearMesh();

    part.boundText = formatGeneral(bound);
    part.status = QStringLiteral("Adaptive mesh: %1 triangles, max error %2")
                      .arg(QLocale(QLocale::English).toString(qulonglong(surface->triangleCount())),
                           part.boundText);
    if (choice->percentOfRange)
        part.status +=
            QStringLiteral(" (%1% of the height range)").arg(formatGeneral(choice->value));
    if (!surface->empty())
        viewer->setLabelPositions(axisLabelPositions(map, heightPosition));
    // The map is moved away only here because the label positions above are still computed from
    // it.
    part.map = std::move(map);
    part.heightPosition = heightPosition;
    part.bound = bound;
    part.surface = surface;
    viewer->setIndexedMesh(surface);
    viewer->setStaleNote(false);
    m_errorMap->setEnabled(!surface->empty());
    w.setStatusNow(part.status);
    // forget has unchecked the action, so this is a real change: it emits toggled and runs
    // showErrorMap(true), which measures against the surface just stored.
    if (errorMapWasShown && m_errorMap->isEnabled())
        m_errorMap->setChecked(true);
    w.repaint();
}

// Runs on each toggle of the action. Off puts the stored surface and its status text back without
// any work; on measures the errors if no grid is kept yet, stages the grid for upload and then
// swaps it in.
void AdaptiveController::showErrorMap(bool on)
{
    TForm4 &w = m_window;
    AdaptivePart &part = m_part;
    if (!part.surface)
        return;
    if (!on) {
        part.legend->hide();
        w.GLSceneViewer1->setIndexedMesh(part.surface);
        w.setStatusNow(part.status);
        return;
    }
    // Unchecks without a signal: an emitted toggled would enter this slot again with false and
    // write the conversion's status over the current one.
    const auto stayAdaptive = [&] {
        const QSignalBlocker quiet(m_errorMap);
        m_errorMap->setChecked(false);
    };
    TGLSceneViewer *viewer = w.GLSceneViewer1;
    try {
        ProgressShown progress(w.progressWindow(),
                               QStringLiteral("Measuring the adaptive mesh's error"), &w);
        WorkSlices slices(w.progressWindow());
        if (!part.errorGrid) {
            // Atomic because the work writes it while the gauge callback reads it.
            std::atomic<int> percent{0};
            double largest = 0;
            std::shared_ptr<const DepthMesh> errorGrid;
            // The work's own copies: nothing the window does meanwhile reaches them.
            const HeightField map = part.map;
            const SharedIndexedSurface surface = part.surface;
            const int heightPosition = part.heightPosition;
            const double bound = part.bound;
            slices.runAside(
                [&](const WorkSlices::Check &check) {
                    DepthMesh grid = convertDepthMap(map, heightPosition, [&](int p) {
                        // Building the grid fills the first three quarters of the gauge, so 40
                        // percent of it shows as 30; measuring then takes it to 85.
                        percent = p * 3 / 4;
                        check();
                    });
                    check();
                    const std::vector<float> distances = surfaceDistances(map, surface->mesh);
                    percent = 85;
                    check();
                    paintErrors(grid.points, distances, bound);
                    largest = largestDistance(distances);
                    errorGrid = std::make_shared<const DepthMesh>(std::move(grid));
                },
                [&] { progress.setProgressNow(percent); });
            // Stored only after runAside has returned, so a cancelled or failed measurement leaves
            // no grid behind and the next toggle starts afresh.
            part.largestError = largest;
            part.errorGrid = errorGrid;
        }
        // Only the upload of the grid is left; the adaptive mesh stays drawn
        // until it is on the GPU.
        viewer->stageMesh(part.errorGrid);
        // The upload fills the gauge from 90 to 99, half of it giving 94; 100 is kept for when the
        // viewer shows the grid.
        slices.waitFor([&] { return viewer->stagedReady(); },
                       [&] {
                           if (!viewer->stagedReady())
                               progress.setProgressNow(90 + int(viewer->stagedFraction() * 9));
                       });
        viewer->setMesh(part.errorGrid);
        slices.waitForShowing([&] { return viewer->showsCurrentMesh(); });
        progress.setProgressNow(100);
    } catch (const WorkCancelled &) {
        viewer->cancelStaged();
        stayAdaptive();
        return;
    } catch (...) {
        // Other failures get the same clean-up before they go on to the caller, so the action does
        // not stay checked.
        viewer->cancelStaged();
        stayAdaptive();
        throw;
    }
    // The text made by makeMesh, so the legend and both status lines write the bound alike.
    part.legend->setBound(part.boundText);
    part.legend->show();
    part.legend->raise();
    w.setStatusNow(QStringLiteral("Error map: largest error %1 of max error %2")
                       .arg(errorText(part.largestError), part.boundText));
}
