// Export commands of the main window: the working depth map as OBJ, ASCII
// STL, binary STL, 3MF, PLY or GLB beside the opened bitmap.
#include "form4.h"

#include "exportPart.h"
#include "glbWriter.h"
#include "imageIOVideo.h"
#include "modelExport.h"
#include "objWriter.h"
#include "outputPath.h"
#include "plyWriter.h"
#include "stlAsciiWriter.h"
#include "stlBinaryWriter.h"
#include "threeMfWriter.h"
#include "timage.h"

#include <QFile>
#include <QFileInfo>

#include <string_view>

void ExportPartDeleter::operator()(ExportPart *part) const { delete part; }
void TForm4::createExportPart() { m_export.reset(new ExportPart); }

namespace {

enum class Writer { Obj, StlAscii, StlBinary, ThreeMf, Ply, Glb };

struct WriterTexts {
    std::string_view suffix;
    QString created;
    QString done;
};

WriterTexts textsOf(Writer writer)
{
    switch (writer) {
    case Writer::Obj:
        return {kObjSuffix, QStringLiteral("Saving to file...Working..."),
                QStringLiteral("Done...Save OBJ in ")};
    case Writer::StlAscii:
        return {kStlAsciiSuffix, QStringLiteral("Working..."),
                QStringLiteral("Done...Save STL (ASCII) in ")};
    case Writer::StlBinary:
        return {kStlBinarySuffix, QStringLiteral("Working..."),
                QStringLiteral("Done...Save STL (Binary) in ")};
    case Writer::ThreeMf:
        return {kThreeMfSuffix, QStringLiteral("Working..."),
                QStringLiteral("Done...Save 3MF in ")};
    case Writer::Ply:
        return {kPlySuffix, QStringLiteral("Working..."), QStringLiteral("Done...Save PLY in ")};
    case Writer::Glb:
        return {kGlbSuffix, QStringLiteral("Working..."), QStringLiteral("Done...Save GLB in ")};
    }
    return {};
}

// Reads the working depth map afresh, writes the file, reports on the
// status line. A failure leaves the previous status text and throws on to
// the application's error display.
void exportWith(TForm4 &form, Writer writer)
{
    if (!form.depthMapLoaded()) {
        form.setStatusNow(QStringLiteral("No depth map loaded: open a bitmap first"));
        return;
    }
    const WriterTexts texts = textsOf(writer);
    const std::string path =
        outputPath(QFile::encodeName(form.sourcePath()).toStdString(), texts.suffix);
    const QString shownPath = QFile::decodeName(path.c_str());
    // The bitmap's file name, which PLY and GLB files carry.
    const std::string source = QFileInfo(form.sourcePath()).fileName().toStdString();
    const QString previous = form.statusText();
    HeightField map = form.workingDepthMap();
    // A gauge beside the status text while the file is written.
    struct GaugeShown {
        TForm4 &form;
        ~GaugeShown() { form.setStatusProgress(-1); }
    } gauge{form};
    const ExportEvents events{[&] { form.setStatusNow(texts.created); },
                              [&](double done) { form.setStatusProgress(int(done * 100)); }};
    try {
        GridTables &tables = form.exportPart().tables;
        switch (writer) {
        case Writer::Obj: writeObjFile(map, path, events); break;
        case Writer::StlAscii: writeStlAsciiFile(tables, std::move(map), path, events); break;
        case Writer::StlBinary: writeStlBinaryFile(tables, std::move(map), path, events); break;
        // The pixel-unit surface, as the command line writes it without options.
        case Writer::ThreeMf: writeModelFile(ModelFormat::ThreeMf, map, {}, path, events); break;
        case Writer::Ply: writePlyFile(map, source, path, events); break;
        case Writer::Glb: writeGlbFile(map, {1, source}, path, events); break;
        }
    } catch (...) {
        form.setStatusNow(previous);
        throw;
    }
    form.setStatusNow(texts.done + shownPath);
}

} // namespace

void TForm4::ExportObjClick() { exportWith(*this, Writer::Obj); }
void TForm4::ExportStlAsciiClick() { exportWith(*this, Writer::StlAscii); }
void TForm4::ExportStlBinaryClick() { exportWith(*this, Writer::StlBinary); }
void TForm4::ExportThreeMfClick() { exportWith(*this, Writer::ThreeMf); }
void TForm4::ExportPlyClick() { exportWith(*this, Writer::Ply); }
void TForm4::ExportGlbClick() { exportWith(*this, Writer::Glb); }
