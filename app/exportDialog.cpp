/*
 * Collects one export's format, mesh, model and path in a form, turns the form into an
 * ExportChoice, and turns that into a MeshFileRequest. setChoice fills the fields, updateEnabled
 * greys out those that do not apply, and choice reads some of those enabled states back, so they
 * must be current when it runs. The constructor starts from remembered, which reads what accept
 * stored under the same settings keys. The path is not stored: it follows the format's default
 * name until the user changes it.
 */
#include "app/exportDialog.h"

#include "meshfile/meshFile.h"
#include "output/outputPath.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QStringList>
#include <QVBoxLayout>

namespace {

// The save dialog's filter: every format's file extension.
QString meshFilesFilter()
{
    // Takes the extension from the last dot of each suffix, so one like "_x.stl" gives *.stl. Each
    // suffix needs a dot: without one rfind returns npos and substr throws.
    QStringList patterns;
    for (const OutputFormat &format : kOutputFormats) {
        const std::string_view suffix = format.suffix;
        const QString pattern =
            QStringLiteral("*") + QString::fromUtf8(suffix.substr(suffix.rfind('.')));
        if (!patterns.contains(pattern))
            patterns.append(pattern);
    }
    return QStringLiteral("Mesh files (") + patterns.join(QLatin1Char(' ')) +
           QStringLiteral(");;All files (*)");
}

// A length in millimetres where 0 means none was given. The range has to start at 0, as Qt shows
// the special text only at the minimum.
QDoubleSpinBox *lengthBox(double maximum, const QString &unset, QWidget *parent)
{
    auto *box = new QDoubleSpinBox(parent);
    box->setRange(0, maximum);
    box->setDecimals(3);
    box->setSuffix(QStringLiteral(" mm"));
    box->setSpecialValueText(unset); // shown at 0, "not given"
    return box;
}

const QString kGroup = QStringLiteral("exportMesh/");

} // namespace

// Only an adaptive choice sets the mesh kind and error bound; for the full grid the request keeps
// its default mesh. The path and replaceAsked are not carried over.
MeshFileRequest requestOf(const ExportChoice &choice, const std::string &source)
{
    MeshFileRequest request;
    request.format = choice.format;
    request.solid = choice.solid;
    request.source = source;
    if (choice.adaptive) {
        request.mesh.kind = MeshKind::Adaptive;
        request.mesh.maxError = ErrorBound{choice.bound};
    }
    return request;
}

ExportMeshDialog::ExportMeshDialog(const QString &source, int columns, int rows, QWidget *parent)
    : QDialog(parent), m_source(source), m_columns(columns), m_rows(rows)
{
    setWindowTitle(QStringLiteral("Export Mesh"));
    setObjectName(QStringLiteral("ExportMeshDialog"));
    chooseSavePath = [this](const QString &initial) {
        return QFileDialog::getSaveFileName(this, QStringLiteral("Export Mesh"), initial,
                                            meshFilesFilter());
    };

    formatBox = new QComboBox(this);
    // The box's index is the format's id: the table's order.
    for (const OutputFormat &format : kOutputFormats)
        formatBox->addItem(QString::fromUtf8(format.dialogName));

    gridButton = new QRadioButton(QStringLiteral("Full grid"), this);
    adaptiveButton = new QRadioButton(QStringLiteral("Adaptive, error at most"), this);
    boundBox = new QDoubleSpinBox(this);
    boundBox->setRange(0, 1e9);
    boundBox->setDecimals(3);
    boundBox->setSuffix(QStringLiteral(" height units"));
    auto *adaptiveRow = new QHBoxLayout;
    adaptiveRow->addWidget(adaptiveButton);
    adaptiveRow->addWidget(boundBox);
    auto *meshColumn = new QVBoxLayout;
    meshColumn->addWidget(gridButton);
    meshColumn->addLayout(adaptiveRow);

    solidBox = new QCheckBox(QStringLiteral("Solid, base thickness"), this);
    baseBox = lengthBox(1000, QStringLiteral("2 mm (default)"), this);
    auto *solidRow = new QHBoxLayout;
    solidRow->addWidget(solidBox);
    solidRow->addWidget(baseBox);
    northUpBox = new QCheckBox(QStringLiteral("North up"), this);
    northUpBox->setToolTip(QStringLiteral("The picture's top row at the largest y in pixel units "
                                          "too; sized and solid models always are"));
    solidRow->addWidget(northUpBox);
    sizeBox = lengthBox(100000, QStringLiteral("pixel units"), this);
    depthLabel = new QLabel(this);
    depthLabel->setObjectName(QStringLiteral("depthLabel"));
    heightBox = lengthBox(100000, QStringLiteral("from the width"), this);

    trueScaleBox = new QCheckBox(QStringLiteral("True scale"), this);
    trueScaleBox->setToolTip(QStringLiteral(
        "Metres on the ground from the map's georeference, north up; with a width or a print "
        "scale the ground and the heights in mm at one scale"));
    printScaleBox = new QDoubleSpinBox(this);
    printScaleBox->setRange(0, 1e9);
    printScaleBox->setDecimals(0);
    printScaleBox->setPrefix(QStringLiteral("1:"));
    printScaleBox->setSpecialValueText(QStringLiteral("no print scale"));
    exaggerationBox = new QDoubleSpinBox(this);
    exaggerationBox->setRange(0.01, 1000);
    exaggerationBox->setDecimals(2);
    exaggerationBox->setPrefix(QStringLiteral("heights \u00d7 "));
    auto *scaleRow = new QHBoxLayout;
    scaleRow->addWidget(trueScaleBox);
    scaleRow->addWidget(printScaleBox);
    scaleRow->addWidget(exaggerationBox);

    pathEdit = new QLineEdit(this);
    browseButton = new QPushButton(QStringLiteral("Browse..."), this);
    auto *pathRow = new QHBoxLayout;
    pathRow->addWidget(pathEdit);
    pathRow->addWidget(browseButton);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Format:"), formatBox);
    form->addRow(QStringLiteral("Mesh:"), meshColumn);
    form->addRow(QStringLiteral("Model:"), solidRow);
    form->addRow(QStringLiteral("Width:"), sizeBox);
    form->addRow(QStringLiteral("Depth:"), depthLabel);
    form->addRow(QStringLiteral("Relief height:"), heightBox);
    form->addRow(QStringLiteral("Scale:"), scaleRow);
    form->addRow(QStringLiteral("File:"), pathRow);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto *column = new QVBoxLayout(this);
    column->addLayout(form);
    column->addWidget(buttons);

    // Runs before the signals are connected, so filling the fields calls no handler; setChoice
    // ends with updateEnabled itself. No georeference is known yet, so true scale stays disabled
    // until setGround brings one.
    setChoice(remembered());

    connect(buttons, &QDialogButtonBox::accepted, this, &ExportMeshDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(formatBox, &QComboBox::currentIndexChanged, this, &ExportMeshDialog::formatChanged);
    connect(adaptiveButton, &QRadioButton::toggled, this, &ExportMeshDialog::updateEnabled);
    connect(solidBox, &QCheckBox::toggled, this, &ExportMeshDialog::updateEnabled);
    connect(sizeBox, &QDoubleSpinBox::valueChanged, this, &ExportMeshDialog::updateEnabled);
    connect(heightBox, &QDoubleSpinBox::valueChanged, this, &ExportMeshDialog::updateEnabled);
    connect(trueScaleBox, &QCheckBox::toggled, this, &ExportMeshDialog::updateEnabled);
    connect(printScaleBox, &QDoubleSpinBox::valueChanged, this, &ExportMeshDialog::updateEnabled);
    connect(browseButton, &QPushButton::clicked, this, [this] {
        // An empty answer is a cancel and leaves everything as it was. A chosen path is kept in
        // m_browsedPath as well, so that choice can tell the replace question was already put.
        const QString chosen = chooseSavePath ? chooseSavePath(pathEdit->text()) : QString();
        if (!chosen.isEmpty()) {
            m_browsedPath = chosen;
            pathEdit->setText(chosen);
        }
    });
}

QString ExportMeshDialog::defaultPath() const
{
    const std::string path =
        outputPath(QFile::encodeName(m_source).toStdString(),
                   suffixOf(formatAt(formatBox->currentIndex()).value_or(ExportFormat::Obj)));
    return QFile::decodeName(path.c_str());
}

ExportChoice ExportMeshDialog::choice() const
{
    ExportChoice choice;
    choice.format = formatAt(formatBox->currentIndex()).value_or(ExportFormat::Obj);
    choice.adaptive = adaptiveButton->isChecked();
    choice.bound = boundBox->value();
    choice.solid.solid = solidBox->isChecked();
    choice.solid.base = choice.solid.solid ? baseBox->value() : 0;
    choice.solid.size = sizeBox->value();
    choice.solid.height = heightBox->value();
    choice.solid.northUp = northUpBox->isChecked();
    // Only what the fields enabled ask for: a print scale needs true scale,
    // which needs a georeference, and a relief height sets the heights alone.
    choice.solid.trueScale = trueScaleBox->isEnabled() && trueScaleBox->isChecked();
    choice.solid.printScale = choice.solid.trueScale ? printScaleBox->value() : 0;
    // The print scale already fixes the printed size, so the width field, disabled then, must not
    // ask for a second one.
    if (choice.solid.printScale > 0)
        choice.solid.size = 0;
    choice.solid.zExaggeration = exaggerationBox->isEnabled() ? exaggerationBox->value() : 1;
    choice.path = pathEdit->text();
    // Holds only while the field is exactly the save dialog's last answer; a path edited after
    // browsing has not been asked about.
    choice.replaceAsked = !m_browsedPath.isEmpty() && choice.path == m_browsedPath;
    return choice;
}

void ExportMeshDialog::setChoice(const ExportChoice &choice)
{
    {
        // Keeps formatChanged from running while the index moves. The default path and the path
        // field are both set further down, once the format they depend on is in place.
        const QSignalBlocker quiet(formatBox);
        formatBox->setCurrentIndex(int(choice.format));
    }
    (choice.adaptive ? adaptiveButton : gridButton)->setChecked(true);
    boundBox->setValue(choice.bound);
    solidBox->setChecked(choice.solid.solid);
    baseBox->setValue(choice.solid.base);
    sizeBox->setValue(choice.solid.size);
    heightBox->setValue(choice.solid.height);
    northUpBox->setChecked(choice.solid.northUp);
    trueScaleBox->setChecked(choice.solid.trueScale);
    printScaleBox->setValue(choice.solid.printScale);
    exaggerationBox->setValue(choice.solid.zExaggeration);
    m_defaultPath = defaultPath();
    pathEdit->setText(choice.path.isEmpty() ? m_defaultPath : choice.path);
    updateEnabled();
}

// A path the user has not changed follows the format's usual name.
void ExportMeshDialog::formatChanged()
{
    // Compared before m_defaultPath changes: afterwards the old default in the field would look
    // like a path the user typed.
    const bool followed = pathEdit->text() == m_defaultPath;
    m_defaultPath = defaultPath();
    if (followed)
        pathEdit->setText(m_defaultPath);
}

// Decides which fields apply and shows the depth that follows from them. It runs on a change of
// the fields it reads, and from setChoice and setGround. trueScaleBox must get its enabled state
// before that state is read.
void ExportMeshDialog::updateEnabled()
{
    boundBox->setEnabled(adaptiveButton->isChecked());
    baseBox->setEnabled(solidBox->isChecked());
    trueScaleBox->setEnabled(m_geo.has_value());
    // True implies that m_geo holds a value, which the dereferences below rely on. A box that is
    // ticked but disabled counts as off, and its tick returns to use with the next georeference.
    const bool trueScale = trueScaleBox->isEnabled() && trueScaleBox->isChecked();
    printScaleBox->setEnabled(trueScale);
    const bool printScale = trueScale && printScaleBox->value() > 0;
    sizeBox->setEnabled(!printScale);
    exaggerationBox->setEnabled(!(heightBox->value() > 0));
    // At true scale the rows keep the ground's proportion, not the pixels'.
    const double ground = trueScale ? m_geo->groundPixelHeight / m_geo->groundPixelWidth : 1;
    // The depth counts steps between samples, not samples: a width of 100 mm with 201 columns and
    // 101 rows gives 100 * 100 / 200 = 50 mm, or 75 mm at true scale when a ground pixel is 1.5
    // times as high as wide. A single column has no step to divide by, so its width gives no
    // depth.
    const double width = sizeBox->value();
    QString depth = QStringLiteral("from the map");
    // Ground metres over the scale, times 1000 for mm: 1001 rows of 30 m at 1:100000 give 1000 *
    // 30 / 100000 * 1000 = 300 mm. A print scale wins over the width.
    if (printScale)
        depth =
            QString::number((m_rows - 1) * m_geo->groundPixelHeight / printScaleBox->value() * 1000,
                            'g', 6) +
            QStringLiteral(" mm");
    else if (width > 0 && m_columns >= 2)
        depth = QString::number(width * (m_rows - 1) / (m_columns - 1) * ground, 'g', 6) +
                QStringLiteral(" mm");
    depthLabel->setText(depth);
}

void ExportMeshDialog::setGround(const std::optional<GeoReference> &geo)
{
    m_geo = geo;
    updateEnabled();
}

void ExportMeshDialog::accept()
{
    const ExportChoice chosen = choice();
    QSettings settings;
    settings.setValue(kGroup + "format", int(chosen.format));
    settings.setValue(kGroup + "adaptive", chosen.adaptive);
    settings.setValue(kGroup + "bound", chosen.bound);
    settings.setValue(kGroup + "solid", chosen.solid.solid);
    // Taken from the box, not from the choice, where it is 0 with solid off: the thickness is
    // remembered for the next solid model.
    settings.setValue(kGroup + "base", baseBox->value());
    settings.setValue(kGroup + "size", chosen.solid.size);
    settings.setValue(kGroup + "height", chosen.solid.height);
    settings.setValue(kGroup + "northUp", chosen.solid.northUp);
    // The raw fields again: a missing georeference or a given relief height disables them for this
    // export only, and must not erase what was remembered.
    settings.setValue(kGroup + "trueScale", trueScaleBox->isChecked());
    settings.setValue(kGroup + "printScale", printScaleBox->value());
    settings.setValue(kGroup + "zExaggeration", exaggerationBox->value());
    QDialog::accept();
}

// With nothing stored, the fallbacks give a full grid, no solid, an error bound of 1 and an
// exaggeration of 1. The path stays empty, which setChoice turns into the default name.
ExportChoice ExportMeshDialog::remembered()
{
    const QSettings settings;
    ExportChoice choice;
    // A stored index no longer in the table falls back to the first format.
    choice.format =
        formatAt(settings.value(kGroup + "format", 0).toInt()).value_or(ExportFormat::Obj);
    choice.adaptive = settings.value(kGroup + "adaptive", false).toBool();
    choice.bound = settings.value(kGroup + "bound", 1.0).toDouble();
    choice.solid.solid = settings.value(kGroup + "solid", false).toBool();
    choice.solid.base = settings.value(kGroup + "base", 0.0).toDouble();
    choice.solid.size = settings.value(kGroup + "size", 0.0).toDouble();
    choice.solid.height = settings.value(kGroup + "height", 0.0).toDouble();
    choice.solid.northUp = settings.value(kGroup + "northUp", false).toBool();
    choice.solid.trueScale = settings.value(kGroup + "trueScale", false).toBool();
    choice.solid.printScale = settings.value(kGroup + "printScale", 0.0).toDouble();
    choice.solid.zExaggeration = settings.value(kGroup + "zExaggeration", 1.0).toDouble();
    if (!(choice.solid.zExaggeration > 0))
        choice.solid.zExaggeration = 1;
    return choice;
}
