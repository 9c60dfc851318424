// The Export part of the main window: the working map written beside the
// opened map in one format per command, and Export Mesh... for any format,
// mesh and model, with the path chosen. Both go through the same code as
// vardelo-export (meshFile.h).
#pragma once

#include "app/exportChoice.h"
#include "app/exportPart.h"
#include "meshfile/exportRequest.h"

#include <QObject>

#include <utility>
#include <vector>

class QAction;
class QMenu;
class TForm4;

class ExportController : public QObject {
    Q_OBJECT
public:
    explicit ExportController(TForm4 &window);

    // Adds the Export menu's commands: one per format, then Export Mesh...
    void addActions(QMenu *menu);
    // The command writing format; null for a format the menu has none of.
    QAction *formatAction(ExportFormat format) const;
    QAction *exportMeshAction() const { return m_exportMesh; }

    ExportPart &part() { return m_part; }

public slots:
    // Writes the working map in format beside the opened map.
    void exportFormat(ExportFormat format);
    // Export > Export Mesh...
    void exportMesh();
    // The conversion empties the vertex text table when it starts.
    void clearVertexTexts() { m_part.clearVertexTexts(); }

private:
    // The window's asker; none answers no.
    bool ask(const QString &title, const QString &question);
    // The format a typed extension asks for, then the questions before
    // replacing a file or writing a very large one; false when declined.
    bool confirmWrite(ExportChoice &choice, int columns, int rows);

    TForm4 &m_window;
    ExportPart m_part;
    std::vector<std::pair<ExportFormat, QAction *>> m_formatActions;
    QAction *m_exportMesh = nullptr;
};
