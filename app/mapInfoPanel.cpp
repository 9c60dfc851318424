/*
 * Shows a map summary as captioned rows of selectable text. The constructor builds the rows
 * through addRow, which names each label; value finds a label again by that name, and setSummary
 * and clear write through it, so no label pointers are stored. The wording comes from the
 * mapInfoText functions.
 */
#include "app/mapInfoPanel.h"

#include "app/mapInfoText.h"

#include <QFormLayout>
#include <QLabel>

namespace {
// Must match the names given to addRow: clear dereferences what value finds, and an unknown name
// yields null.
const char *const kRows[] = {"crs", "pixelSize", "heights", "noData", "encoding", "size"};
}

MapInfoPanel::MapInfoPanel(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("MapInfoPanel"));
    setWindowTitle(QStringLiteral("Map info"));
    setModal(false);
    // Installs itself as the dialog's layout, which addRow needs for its cast.
    auto *form = new QFormLayout(this);
    Q_UNUSED(form);
    addRow(QStringLiteral("Coordinate system:"), "crs");
    addRow(QStringLiteral("Pixel size (x × y):"), "pixelSize");
    addRow(QStringLiteral("Heights:"), "heights");
    addRow(QStringLiteral("No data:"), "noData");
    addRow(QStringLiteral("Encoding:"), "encoding");
    addRow(QStringLiteral("Size:"), "size");
    clear();
}

QLabel *MapInfoPanel::addRow(const QString &caption, const char *name)
{
    auto *label = new QLabel(this);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    static_cast<QFormLayout *>(layout())->addRow(caption, label);
    return label;
}

QLabel *MapInfoPanel::value(const char *row) const
{
    return findChild<QLabel *>(QString::fromLatin1(row), Qt::FindDirectChildrenOnly);
}

void MapInfoPanel::clear()
{
    for (const char *row : kRows)
        value(row)->setText(QStringLiteral("no map"));
}

void MapInfoPanel::setSummary(const MapSummary &s)
{
    value("crs")->setText(crsText(s));
    value("pixelSize")->setText(pixelSizeText(s));
    value("heights")->setText(heightRangeText(s));
    value("noData")->setText(noDataText(s));
    value("encoding")->setText(encodingText(s));
    value("size")->setText(sizeText(s));
}
