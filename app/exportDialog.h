// The Export Mesh dialog: format, mesh, model and output path of one file,
// remembered between runs (QSettings).
#pragma once

#include "app/exportChoice.h"
#include "heightfield/geoReference.h"

#include <QDialog>

#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class ExportMeshDialog : public QDialog {
    Q_OBJECT
public:
    // source is the opened bitmap's path (the default output lands beside
    // it), columns x rows the map's size (for the depth shown in mm).
    ExportMeshDialog(const QString &source, int columns, int rows, QWidget *parent = nullptr);

    // The fields as a choice.
    ExportChoice choice() const;
    // Shows choice in the fields; its path, when empty, is the default.
    void setChoice(const ExportChoice &choice);
    // The map's georeference, when it has one: true scale and a print scale
    // are offered only then, and the depth shown follows the ground.
    void setGround(const std::optional<GeoReference> &geo);
    // Remembers the fields and closes the dialog with Accepted.
    void accept() override;

    // The choice of the last accepted dialog (the path not included).
    static ExportChoice remembered();
    // Seam for the save dialog behind Browse: returns the chosen path, or ""
    // on cancel.
    std::function<QString(const QString &initial)> chooseSavePath;

    QComboBox *formatBox;
    QRadioButton *gridButton, *adaptiveButton;
    QDoubleSpinBox *boundBox;
    QCheckBox *solidBox, *northUpBox;
    QDoubleSpinBox *baseBox, *sizeBox, *heightBox;
    QLabel *depthLabel;
    QCheckBox *trueScaleBox;
    QDoubleSpinBox *printScaleBox, *exaggerationBox;
    QLineEdit *pathEdit;
    QPushButton *browseButton;

private:
    void formatChanged();
    void updateEnabled();
    QString defaultPath() const;

    QString m_source;
    int m_columns, m_rows;
    std::optional<GeoReference> m_geo;
    QString m_defaultPath; // what pathEdit held before the user changed it
    QString m_browsedPath; // the save dialog's last answer, which asked about replacing
};
