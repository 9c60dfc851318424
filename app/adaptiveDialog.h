// The small dialog of Convert > Adaptive mesh...: the largest error the
// mesh may leave, in grey levels or in percent of the height range.
#pragma once

#include "app/adaptiveBound.h"

#include <QDialog>

#include <optional>

class QComboBox;
class QDoubleSpinBox;

class AdaptiveMeshDialog : public QDialog {
    Q_OBJECT
public:
    explicit AdaptiveMeshDialog(const AdaptiveBound &initial, QWidget *parent = nullptr);

    AdaptiveBound choice() const;

    QDoubleSpinBox *Bound;
    QComboBox *Unit; // 0: grey levels, 1: percent of the height range
};

// Shows the dialog modally; nothing on Cancel.
std::optional<AdaptiveBound> askAdaptiveBound(QWidget *parent, const AdaptiveBound &initial);
