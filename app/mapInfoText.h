// The window's words for a map summary, shared by the status line and the
// Map info panel.
#pragma once

#include "app/mapSummary.h"

#include <QString>

#include <string>

QString crsText(const MapSummary &s);       // "WGS 84 / UTM zone 33N", "none"
QString pixelSizeText(const MapSummary &s); // "30 × 30 m", "not on the ground"
QString heightRangeText(const MapSummary &s);
QString noDataText(const MapSummary &s);   // "1,200 samples (12.5 %)", "none"
QString encodingText(const MapSummary &s); // "terrain-rgb", "none"
QString sizeText(const MapSummary &s);     // "4096 × 2048 samples"

// What the status line adds after the loaded text, "" for a map that is
// neither georeferenced, decoded nor holed, so such maps read as ever.
QString statusDetails(const MapSummary &s);
// A reader's note as the window words it: a warning, the command line's
// decode option named as the menu that does the same.
QString noteWarning(const std::string &note);
