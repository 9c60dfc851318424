// Export commands of the main window: the working depth map as OBJ, ASCII
// STL, binary STL, 3MF, PLY or GLB beside the opened bitmap, through the
// same dispatch as vardelo-export (meshFile.h).
#include "form4.h"

#include "exportPart.h"
#include "form3.h"
#include "meshFile.h"
#include "outputPath.h"
#include "workSlices.h"

#include <QFile>
#include <QFileInfo>

#include <cstdint>

void ExportPartDeleter::operator()(ExportPart *part) const { delete part; }
void TForm4::createExportPart() { m_export.reset(new ExportPart); }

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

// Reads the working depth map afresh, writes the file beside the bitmap as
// vardelo-export writes it without options, reports on the status line. A
// failure leaves the previous status text and throws on to the
// application's error display; a cancel says so on the status line.
void exportWith(TForm4 &form, ExportFormat format)
{
    if (!form.depthMapLoaded()) {
        form.setStatusNow(QStringLiteral("No depth map loaded: open a bitmap first"));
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
        writeExportFile(request, std::move(map), nullptr, path, events, form.exportPart().tables);
    } catch (const WorkCancelled &) {
        form.setStatusNow(QStringLiteral("Export cancelled"));
        return;
    } catch (...) {
        form.setStatusNow(previous);
        throw;
    }
    form.setStatusNow(QString::fromUtf8(doneTextOf(format)) + shownPath);
}

} // namespace

void TForm4::ExportFormatClick(ExportFormat format) { exportWith(*this, format); }
void TForm4::ExportObjClick() { exportWith(*this, ExportFormat::Obj); }
void TForm4::ExportStlAsciiClick() { exportWith(*this, ExportFormat::StlAscii); }
void TForm4::ExportStlBinaryClick() { exportWith(*this, ExportFormat::StlBinary); }
void TForm4::ExportThreeMfClick() { exportWith(*this, ExportFormat::ThreeMf); }
void TForm4::ExportPlyClick() { exportWith(*this, ExportFormat::Ply); }
void TForm4::ExportGlbClick() { exportWith(*this, ExportFormat::Glb); }
