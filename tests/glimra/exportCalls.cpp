/*
 * Builds the table of named calls that parameterised tests run over the exports, with the
 * parameters fixed so that a test supplies only the two records. Log-polar has two entries, one
 * for each value of its last flag.
 */
#include "exportCalls.h"

#include "glimraHost.h"

#include <cstdlib>

std::vector<ExportCall> allExportCalls()
{
    return {
        {"Canny", [](const TFImage *in, TFImage *out) { glimra().canny(in, out, 50, 150); }},
        {"Contours",
         [](const TFImage *in, TFImage *out) {
             // Without the same seed each time, tests comparing two outputs would see different
             // colours.
             std::srand(17);
             glimra().contours(in, out, 100, 1, 1, 2);
         }},
        {"DistTransform",
         [](const TFImage *in, TFImage *out) { glimra().distTransform(in, out, 100); }},
        {"HoughCircles", [](const TFImage *in, TFImage *out) { glimra().houghCircles(in, out); }},
        {"HoughLines2", [](const TFImage *in, TFImage *out) { glimra().houghLines(in, out); }},
        {"LogPolar",
         [](const TFImage *in, TFImage *out) { glimra().logPolar(in, out, 60, 50, 30.5f, 0); }},
        {"LogPolarInverse",
         [](const TFImage *in, TFImage *out) { glimra().logPolar(in, out, 60, 50, 30.5f, 1); }},
        {"Sobel", [](const TFImage *in, TFImage *out) { glimra().sobel(in, out); }},
    };
}

std::string exportCallName(const ExportCall &call) { return call.name; }
