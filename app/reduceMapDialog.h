// The step offered when a map larger than the window's set size is opened:
// a window of it in pixels and a downsampling factor, so that the window
// works on a part it can hold.
#pragma once

#include "app/mapOpening.h"

#include <QDialog>

#include <optional>

class QDoubleSpinBox;
class QLabel;
class QSpinBox;

class ReduceMapDialog : public QDialog {
    Q_OBJECT
public:
    // For a map of width x height samples; starts at the whole map and a
    // factor that brings it within limit samples.
    ReduceMapDialog(int width, int height, long long limit, QWidget *parent = nullptr);

    MapReduction reduction() const;

    QSpinBox *column, *row, *windowWidth, *windowHeight;
    QDoubleSpinBox *factor;
    QLabel *result; // the size the choice gives

private:
    void update();
};

// Asks; none on Cancel.
std::optional<MapReduction> askReduction(QWidget *parent, int width, int height, long long limit);
