/*
 * Holds two pairs, loaded and working, each a height field with its picture. Loading fills both
 * pairs from one source, a filter's result replaces only the working pair, and a restart copies
 * the loaded pair back over it. New fields and views are built in locals and then moved into the
 * members, so a conversion that throws midway leaves heights and picture still matching.
 */
#include "app/workingMap.h"

#include "image/imageIOVideo.h"

#include <utility>

void WorkingMap::loadBitmap(QImage bitmap, const HeightField &read)
{
    // Everything that can fail comes first, so a failure keeps the map.
    HeightField heights = depthMapFromBitmap(bitmap);
    if (read.width == heights.width && read.height == heights.height) {
        heights.geo = read.geo;
        heights.validity = read.validity;
    }
    HeightField working = heights;
    m_working = std::move(working);
    m_loaded = std::move(heights);
    m_workingPicture = bitmap;
    m_loadedPicture = std::move(bitmap);
    m_highPrecision = false;
}

void WorkingMap::loadField(HeightField field)
{
    QImage view = byteViewPicture(field);
    HeightField working = field;
    m_working = std::move(working);
    m_loaded = std::move(field);
    m_workingPicture = view;
    m_loadedPicture = std::move(view);
    m_highPrecision = true;
}

void WorkingMap::keepPlace(HeightField &result) const
{
    // The mask and the place describe the loaded grid sample by sample, so a result of another
    // size takes neither.
    if (result.width != m_loaded.width || result.height != m_loaded.height)
        return;
    if (!result.geo)
        result.geo = m_loaded.geo;
    if (result.validity.empty())
        result.validity = m_loaded.validity;
}

void WorkingMap::setWorking(HeightField field)
{
    keepPlace(field);
    QImage view = byteViewPicture(field);
    m_working = std::move(field);
    m_workingPicture = std::move(view);
}

void WorkingMap::setWorkingPicture(QImage picture)
{
    HeightField heights = depthMapFromBitmap(picture);
    keepPlace(heights);
    m_working = std::move(heights);
    m_workingPicture = std::move(picture);
}

void WorkingMap::restart()
{
    // Copied to a local first, so a failed copy leaves the working heights as they were.
    HeightField working = m_loaded;
    m_working = std::move(working);
    m_workingPicture = m_loadedPicture;
}
