/*
 * Asks for the error bound in a small modal form and turns the answer into height units.
 * askAdaptiveBound fills the form from an earlier choice and hands back the new one only after OK.
 * A percentage stays one until boundInHeightUnits gets a map to apply it to.
 */
#include "app/adaptiveDialog.h"

#include "heightfield/heightFieldOps.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>

#include <cmath>
#include <stdexcept>

double boundInHeightUnits(const AdaptiveBound &bound, const HeightField &map)
{
    // Negated because NaN fails every comparison: a test for value < 0 would let it through.
    if (!(bound.value >= 0))
        throw std::invalid_argument("the error bound must be a number of 0 or more");
    if (!bound.percentOfRange)
        return bound.value;
    const HeightRange range = heightRange(map);
    // 5 percent of a map reaching from 20 to 220 gives 10; a flat map gives 0 for any finite
    // percentage.
    return bound.value / 100 * (range.high - range.low);
}

AdaptiveMeshDialog::AdaptiveMeshDialog(const AdaptiveBound &initial, QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Adaptive mesh"));
    auto *form = new QFormLayout(this);
    Bound = new QDoubleSpinBox(this);
    Bound->setObjectName(QStringLiteral("Bound"));
    // Decimals and range come before the value, which the box rounds and clamps: under Qt's
    // default maximum of 99.99 a bound of 150 would be cut.
    Bound->setDecimals(3);
    Bound->setRange(0, 1e9);
    Bound->setValue(initial.value);
    Unit = new QComboBox(this);
    Unit->setObjectName(QStringLiteral("Unit"));
    Unit->addItem(QStringLiteral("grey levels (height units)"));
    Unit->addItem(QStringLiteral("% of the height range"));
    Unit->setCurrentIndex(initial.percentOfRange ? 1 : 0);
    form->addRow(QStringLiteral("Largest error:"), Bound);
    form->addRow(QStringLiteral("In:"), Unit);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

AdaptiveBound AdaptiveMeshDialog::choice() const
{
    // Index 1 is the percent entry, so the order of the addItem calls must agree with this test
    // and with the constructor's setCurrentIndex.
    return {Bound->value(), Unit->currentIndex() == 1};
}

std::optional<AdaptiveBound> askAdaptiveBound(QWidget *parent, const AdaptiveBound &initial)
{
    AdaptiveMeshDialog dialog(initial, parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.choice();
}
