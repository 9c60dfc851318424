// The depth map the main window works on: as loaded and after the last
// filter, as height fields at the file's depth, 8-bit maps included. The
// window's pictures are views of it. The bitmap as read is kept beside it
// because the 8-bit filters run over its pixels (colour and all), and a
// filter's picture beside its heights so that the preview shows the
// filter's own output.
#pragma once

#include "heightfield/heightField.h"

#include <QImage>

class WorkingMap {
public:
    // A bitmap: its heights are its red channel; where it lies and which
    // samples have no height come from the map as read.
    void loadBitmap(QImage bitmap, const HeightField &read = {});
    // A 16-bit or float map (or one read at its own depth): filtered as a
    // field, shown through its 8-bit view.
    void loadField(HeightField field);

    bool empty() const { return m_loaded.empty(); }
    // Filters, conversion and export take the fields, not the pictures.
    bool highPrecision() const { return m_highPrecision; }

    const HeightField &loaded() const { return m_loaded; }
    const HeightField &working() const { return m_working; }
    // The bitmap as read, the 8-bit filters' input; the 8-bit view of a
    // field. The filters' input conversion may change its pixel format.
    QImage &loadedPicture() { return m_loadedPicture; }
    const QImage &workingPicture() const { return m_workingPicture; }

    // A filter's result over a field; its picture is the 8-bit view.
    void setWorking(HeightField field);
    // An 8-bit filter's picture; its heights are the red channel.
    void setWorkingPicture(QImage picture);
    // The working map as loaded again.
    void restart();

private:
    // A filter keeps the map's size and place: its result keeps the
    // georeference and the samples without a height.
    void keepPlace(HeightField &result) const;

    HeightField m_loaded;
    HeightField m_working;
    QImage m_loadedPicture;
    QImage m_workingPicture;
    bool m_highPrecision = false;
};
