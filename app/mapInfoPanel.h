// View > Map info: a small window beside the main one listing what the
// open map holds. It stays open while other maps are opened and follows
// them.
#pragma once

#include "app/mapSummary.h"

#include <QDialog>

class QLabel;

class MapInfoPanel : public QDialog {
    Q_OBJECT
public:
    explicit MapInfoPanel(QWidget *parent = nullptr);

    // Shows s; before any map, every row reads "no map".
    void setSummary(const MapSummary &s);
    void clear();

    // The value labels, by row: crs, pixelSize, heights, noData, encoding, size.
    QLabel *value(const char *row) const;

private:
    QLabel *addRow(const QString &caption, const char *name);
};
