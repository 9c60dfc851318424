// What a georeferenced map adds to its mesh files: the checks of the true
// scale options, a .prj file beside an STL, and the sizes the Done line
// gives (the ground the model covers, the model's own size).
#pragma once

#include "heightfield/heightField.h"
#include "meshfile/exportRequest.h"

#include <string>

// Throws std::invalid_argument, before anything is written, for a .prj
// asked beside format's file of a map without a georeference. (The scale
// options are checked with the model's frame, modelFrame.h.)
void checkGeoOptions(const HeightField &map, const SolidOptions &solid, ExportFormat format);

// Whether format's file of a map gets a .prj beside it.
bool wantsPrj(ExportFormat format, const SolidOptions &solid);
// The .prj beside a mesh file: its name with the extension replaced, as
// GIS tools look for it ("hill.stl" -> "hill.prj", "hill_bin.stl" ->
// "hill_bin.prj").
std::string prjPathOf(const std::string &meshPath);
// Writes the CRS of geo atomically to prjPathOf(meshPath).
void writePrjFile(const GeoReference &geo, const std::string &meshPath);

// " (ground 30.0 km × 20.0 km, model 300.0 × 200.0 × 12.5 mm)" for a
// georeferenced map in a model of real units; " (ground 30.0 km × 20.0
// km)" in pixel units; "" for a map without a georeference. The ground
// and the model span the outer samples; the model's third size is its
// height, a solid's base included.
std::string groundSummary(const HeightField &map, const SolidOptions &solid);
// The note for a georeferenced map written in pixel units, or "".
std::string pixelUnitsNote(const HeightField &map, const SolidOptions &solid);
