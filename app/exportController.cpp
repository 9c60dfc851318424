#include "app/exportController.h"

#include "app/exportDialog.h"
#include "app/form3.h"
#include "app/form4.h"
#include "app/workSlices.h"
#include "formats/formatOfPath.h"
#include "formats/outputFormats.h"
#include "formats/outputSize.h"
#include "meshfile/meshFile.h"
#include "output/outputPath.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QKeySequence>
#include <QLocale>
#include <QMenu>

#include <cstdint>

namespace {

// From this many samples on an export shows the progress window with its
// Cancel button; smaller maps are written before it would be seen.
constexpr std::int64_t kBigMap = 1 << 20;

// The status text once the file is created.
QString createdTextOf(ExportFormat format)
{
    return format == ExportFormat::Obj ? QStringLiteral("Saving to file...Working...")
                                       : QStringLiteral("Working...");
}

QString noMapText() { return QStringLiteral("No depth map loaded: open a bitmap first"); }

// From this estimated size on Export Mesh... says the size and asks first.
constexpr std::uint64_t kLargeOutput = 1'000'000'000;

QString sizeText(std::uint64_t bytes)
{
    return QLocale(QLocale::English).toString(bytes / 1e9, 'f', 1) + QStringLiteral(" GB");
}

} // namespace

ExportController::ExportController(TForm4 &window) : QObject(&window), m_window(window) {}

void ExportController::addActions(QMenu *menu)
{
    // One command per output format, in the format table's order.
    for (const OutputFormat &format : kOutputFormats) {
        QAction *action = menu->addAction(QString::fromUtf8(format.menuCaption));
        action->setObjectName(QString::fromUtf8(format.menuName));
        connect(action, &QAction::triggered, this, [this, id = format.id] { exportFormat(id); });
        m_formatActions.emplace_back(format.id, action);
    }
    m_exportMesh = menu->addAction(QStringLiteral("Export &Mesh..."));
    m_exportMesh->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    m_exportMesh->setObjectName(QStringLiteral("ExportMesh1"));
    connect(m_exportMesh, &QAction::triggered, this, &ExportController::exportMesh);
}

QAction *ExportController::formatAction(ExportFormat format) const
{
    for (const auto &[each, action] : m_formatActions)
        if (each == format)
            return action;
    return nullptr;
}

// Reads the working depth map afresh, writes the file beside the opened map
// as vardelo-export writes it without options, reports on the status line. A
// failure leaves the previous status text and throws on to the
// application's error display; a cancel says so on the status line.
void ExportController::exportFormat(ExportFormat format)
{
    TForm4 &form = m_window;
    if (!form.depthMapLoaded()) {
        form.setStatusNow(noMapText());
        return;
    }
    const std::string path =
        outputPath(QFile::encodeName(form.sourcePath()).toStdString(), suffixOf(format));
    const QString shownPath = QFile::decodeName(path.c_str());
    MeshFileRequest request;
    request.format = format;
    // The bitmap's file name, which PLY and GLB files carry.
    request.source = QFileInfo(form.sourcePath()).fileName().toStdString();
    const QString previous = form.statusText();
    HeightField map = form.workingDepthMap();
    // A gauge beside the status text while the file is written.
    struct GaugeShown {
        TForm4 &form;
        ~GaugeShown() { form.setStatusProgress(-1); }
    } gauge{form};
    const bool big = std::int64_t(map.width) * map.height >= kBigMap;
    ProgressShown window(big ? form.progressWindow() : nullptr,
                         QStringLiteral("Exporting ") + shownPath, &form);
    WorkSlices slices(big ? form.progressWindow() : nullptr);
    const ExportEvents events{[&] { form.setStatusNow(createdTextOf(format)); },
                              [&](double done) {
                                  form.setStatusProgress(int(done * 100));
                                  window.setProgressNow(int(done * 100));
                                  slices.tick();
                              }};
    try {
        writeExportFile(request, std::move(map), nullptr, path, events, m_part.tables);
    } catch (const WorkCancelled &) {
        form.setStatusNow(QStringLiteral("Export cancelled"));
        return;
    } catch (...) {
        form.setStatusNow(previous);
        throw;
    }
    form.setStatusNow(QString::fromUtf8(doneTextOf(format)) + shownPath);
}

bool ExportController::ask(const QString &title, const QString &question)
{
    return m_window.askToProceed && m_window.askToProceed(title, question);
}

// A typed extension a format writes decides the format, so a file named
// x.glb holds GLB whatever the box said; a file that exists is replaced
// only when the user says so, once; so is a very large file written.
bool ExportController::confirmWrite(ExportChoice &choice, int columns, int rows)
{
    const std::string path = QFile::encodeName(choice.path).toStdString();
    if (const std::optional<ExportFormat> typed = formatOfPath(path, choice.format))
        choice.format = *typed;
    if (!choice.replaceAsked && QFileInfo::exists(choice.path) &&
        !ask(QStringLiteral("Replace file"),
             QStringLiteral("%1 already exists. Replace it?").arg(choice.path)))
        return false;
    // The full grid's counts; an adaptive mesh has at most as many.
    const std::uint64_t bytes = estimatedGridFileBytes(choice.format, columns, rows);
    if (bytes >= kLargeOutput &&
        !ask(QStringLiteral("Large file"),
             QStringLiteral("%1 will be %2about %3 (%4). Write it?")
                 .arg(choice.path, choice.adaptive ? QStringLiteral("up to ") : QString(),
                      sizeText(bytes), QString::fromUtf8(formatOf(choice.format).dialogName))))
        return false;
    return true;
}

// One file in any format, mesh and model, with progress and Cancel.
void ExportController::exportMesh()
{
    TForm4 &w = m_window;
    if (!w.depthMapLoaded()) {
        w.setStatusNow(noMapText());
        return;
    }
    HeightField map = w.workingDepthMap();
    std::optional<ExportChoice> chosen;
    if (w.chooseExport) {
        chosen = w.chooseExport();
    } else {
        ExportMeshDialog dialog(w.sourcePath(), map.width, map.height, &w);
        dialog.setGround(map.geo);
        // An adaptive mesh in the viewer offers its own bound.
        if (const std::optional<double> bound = w.currentAdaptiveBound()) {
            ExportChoice offered = dialog.choice();
            offered.adaptive = true;
            offered.bound = *bound;
            offered.path.clear();
            dialog.setChoice(offered);
        }
        if (dialog.exec() == QDialog::Accepted)
            chosen = dialog.choice();
    }
    if (!chosen || chosen->path.isEmpty())
        return;
    if (!confirmWrite(*chosen, map.width, map.height))
        return;

    const std::string path = QFile::encodeName(chosen->path).toStdString();
    const MeshFileRequest request =
        requestOf(*chosen, QFileInfo(w.sourcePath()).fileName().toStdString());
    const QString previous = w.statusText();
    std::string summary;
    {
        ProgressShown progress(w.progressWindow(), QStringLiteral("Exporting ") + chosen->path, &w);
        WorkSlices slices(w.progressWindow());
        // Meshing takes the first half of the gauge when there is any.
        const double writeFrom = request.mesh.kind == MeshKind::Adaptive ? 0.5 : 0;
        const auto report = [&](double done) {
            progress.setProgressNow(int(done * 100));
            slices.tick();
        };
        const ExportEvents events{[&] { w.setStatusNow(QStringLiteral("Working...")); },
                                  [&](double done) { report(writeFrom + done * (1 - writeFrom)); }};
        try {
            if (writeFrom > 0)
                w.setStatusNow(QStringLiteral("Meshing..."));
            summary = exportMeshFile(request, std::move(map), path, events, m_part.tables,
                                     [&](double done) { report(done * writeFrom); });
        } catch (const WorkCancelled &) {
            progress.finish();
            w.setStatusNow(QStringLiteral("Export cancelled"));
            return;
        } catch (...) {
            w.setStatusNow(previous);
            throw;
        }
    }
    w.setStatusNow(QString::fromUtf8(doneTextOf(request.format)) + chosen->path +
                   QString::fromStdString(summary));
}
