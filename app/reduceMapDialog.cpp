/*
 * Lets the user choose a part of a large map and a downsampling factor, showing the resulting size
 * as the values change. The spin boxes hold the whole state: reduction() reads them, update()
 * turns that into the label, and askReduction() runs the dialog and returns the values if it was
 * accepted.
 */
#include "app/reduceMapDialog.h"

#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QSpinBox>

#include <cmath>

namespace {

QSpinBox *spin(QWidget *parent, const char *name, int maximum, int value)
{
    auto *box = new QSpinBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    // The range comes before the value, since a spin box starts with a maximum of 99 and would cut
    // a larger value down to it.
    box->setRange(0, maximum);
    box->setValue(value);
    return box;
}

} // namespace

ReduceMapDialog::ReduceMapDialog(int width, int height, long long limit, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("ReduceMapDialog"));
    setWindowTitle(QStringLiteral("Large map"));
    auto *form = new QFormLayout(this);
    form->addRow(
        new QLabel(QStringLiteral("This map has %1 × %2 samples, more than the window "
                                  "works on at ease. Open a part of it, or a smaller copy:")
                       .arg(width)
                       .arg(height),
                   this));
    column = spin(this, "column", width - 1, 0);
    row = spin(this, "row", height - 1, 0);
    windowWidth = spin(this, "windowWidth", width, width);
    windowWidth->setMinimum(1);
    windowHeight = spin(this, "windowHeight", height, height);
    windowHeight->setMinimum(1);
    factor = new QDoubleSpinBox(this);
    factor->setObjectName(QStringLiteral("factor"));
    factor->setRange(1, 1024);
    factor->setDecimals(2);
    // Both sides shrink by the factor, so the sample count falls by its square, hence the root.
    // For 10000 × 5000 samples and a limit of 16000000 the root is 1.7678, rounded up to 1.77, as
    // rounding down would exceed the limit. A limit of zero or less counts as 1, which avoids a
    // bad division.
    const double fit = std::sqrt(double(width) * double(height) / double(limit > 0 ? limit : 1));
    factor->setValue(fit > 1 ? std::ceil(fit * 100) / 100 : 1);
    result = new QLabel(this);
    result->setObjectName(QStringLiteral("result"));
    form->addRow(QStringLiteral("Left column:"), column);
    form->addRow(QStringLiteral("Top row:"), row);
    form->addRow(QStringLiteral("Width (pixels):"), windowWidth);
    form->addRow(QStringLiteral("Height (pixels):"), windowHeight);
    form->addRow(QStringLiteral("Downsample by:"), factor);
    form->addRow(QStringLiteral("Opens as:"), result);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The window stays on the map: its size shrinks as its corner moves.
    connect(column, &QSpinBox::valueChanged, this, [this, width](int c) {
        windowWidth->setMaximum(width - c);
        update();
    });
    connect(row, &QSpinBox::valueChanged, this, [this, height](int r) {
        windowHeight->setMaximum(height - r);
        update();
    });
    for (QSpinBox *box : {windowWidth, windowHeight})
        connect(box, &QSpinBox::valueChanged, this, &ReduceMapDialog::update);
    connect(factor, &QDoubleSpinBox::valueChanged, this, &ReduceMapDialog::update);
    // The starting values were set before the signals were connected, so the label is filled in
    // here.
    update();
}

MapReduction ReduceMapDialog::reduction() const
{
    return {column->value(), row->value(), windowWidth->value(), windowHeight->value(),
            factor->value()};
}

// Hides QWidget::update(): inside this class the call refreshes the label and is no repaint
// request.
void ReduceMapDialog::update()
{
    const MapReduction r = reduction();
    result->setText(QStringLiteral("%1 × %2 samples")
                        .arg(reducedLength(r.width, r.factor))
                        .arg(reducedLength(r.height, r.factor)));
}

std::optional<MapReduction> askReduction(QWidget *parent, int width, int height, long long limit)
{
    ReduceMapDialog dialog(width, height, limit, parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.reduction();
}
