// Export commands of the main window (placeholder until the writers land).
#include "form4.h"

struct ExportPart {};
void ExportPartDeleter::operator()(ExportPart *part) const { delete part; }
void TForm4::createExportPart() { m_export.reset(new ExportPart); }

void TForm4::ExportObjClick() {}
void TForm4::ExportStlAsciiClick() {}
void TForm4::ExportStlBinaryClick() {}
