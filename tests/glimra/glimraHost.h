// The library under test as a host sees it: libglimra.so loaded with dlopen,
// its seven exports resolved by name.
#pragma once

#include "plugin/glimra.h"

struct GlimraExports {
    decltype(&filterCvCanny) canny;
    decltype(&filterCvContours) contours;
    decltype(&filterCvDistTransform) distTransform;
    decltype(&filterCvHoughCircles) houghCircles;
    decltype(&filterCvHoughLines2) houghLines;
    decltype(&filterCvLogPolar) logPolar;
    decltype(&filterCvSobel) sobel;
};

// Loaded once per process; throws std::runtime_error when the library or
// one of the exports is missing.
const GlimraExports &glimra();

// dlsym on the loaded library: null when there is no such export.
void *glimraSymbol(const char *name);
