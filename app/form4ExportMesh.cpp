// Export > Export Mesh...: one file in any format, mesh and model, written
// through the same code as vardelo-export, with progress and Cancel.
#include "form4.h"

#include "exportDialog.h"
#include "exportPart.h"
#include "form3.h"
#include "meshFile.h"
#include "workSlices.h"

#include <QFile>
#include <QFileInfo>

void TForm4::ExportMeshClick()
{
    if (!depthMapLoaded()) {
        setStatusNow(QStringLiteral("No depth map loaded: open a bitmap first"));
        return;
    }
    // Read before the dialog, which needs the size, and later moved into the export, so the file
    // holds the map as it was when the command began.
    HeightField map = workingDepthMap();
    std::optional<ExportChoice> chosen;
    // When set, this function answers in place of the dialog, and the adaptive offer below is
    // skipped.
    if (chooseExport) {
        chosen = chooseExport();
    } else {
        ExportMeshDialog dialog(m_sourcePath, map.width, map.height, this);
        // An adaptive mesh in the viewer offers its own bound.
        if (const std::optional<double> bound = currentAdaptiveBound()) {
            ExportChoice offered = dialog.choice();
            offered.adaptive = true;
            offered.bound = *bound;
            offered.path.clear();
            dialog.setChoice(offered);
        }
        if (dialog.exec() == QDialog::Accepted)
            chosen = dialog.choice();
    }
    // An empty path counts as a cancelled choice and leaves the status text alone.
    if (!chosen || chosen->path.isEmpty())
        return;

    const std::string path = QFile::encodeName(chosen->path).toStdString();
    const MeshFileRequest request =
        requestOf(*chosen, QFileInfo(m_sourcePath).fileName().toStdString());
    // Put back if the export fails; a cancel gets its own text instead.
    const QString previous = statusText();
    std::string summary;
    {
        // The inner block closes the progress display before the final status text is set.
        ProgressShown progress(m_progress, QStringLiteral("Exporting ") + chosen->path, this);
        WorkSlices slices(m_progress);
        // Meshing takes the first half of the gauge when there is any.
        const double writeFrom = request.mesh.kind == MeshKind::Adaptive ? 0.5 : 0;
        const auto report = [&](double done) {
            progress.setProgressNow(int(done * 100));
            slices.tick();
        };
        // Maps the writer's fraction onto its share of the gauge: halfway through writing shows 75
        // after adaptive meshing (0.5 + 0.5 * 0.5) and 50 otherwise.
        const ExportEvents events{[&] { setStatusNow(QStringLiteral("Working...")); },
                                  [&](double done) { report(writeFrom + done * (1 - writeFrom)); }};
        try {
            if (writeFrom > 0)
                setStatusNow(QStringLiteral("Meshing..."));
            // The last callback reports meshing: with writeFrom at 0.5, a finished mesh shows 50,
            // where writing takes over. map is given away here and must not be read afterwards.
            summary = exportMeshFile(request, std::move(map), path, events, exportPart().tables,
                                     [&](double done) { report(done * writeFrom); });
        } catch (const WorkCancelled &) {
            progress.finish();
            setStatusNow(QStringLiteral("Export cancelled"));
            return;
        } catch (...) {
            setStatusNow(previous);
            throw;
        }
    }
    setStatusNow(QString::fromUtf8(doneTextOf(request.format)) + chosen->path +
                 QString::fromStdString(summary));
}
