// The georeference a model file carries, as named texts each writer puts in
// its own kind of metadata (GLB extras, 3MF metadata, PLY and OBJ comments),
// so GIS tools and people can place the model again.
#pragma once

#include "heightfield/geoReference.h"

#include <string>
#include <string_view>
#include <vector>

struct GeoTag {
    std::string name;  // "crs", "origin", "pixel_size", "height_unit"
    std::string value; // one line: the WKT with its line breaks as spaces
};

// crs: the WKT; origin: "x y", the top-left corner of pixel (0, 0) in the
// system's units; pixel_size: "width height" in those units; height_unit:
// the heights' unit in the file read. Numbers are the shortest decimals
// that read back as the same doubles.
std::vector<GeoTag> geoTags(const GeoReference &geo);

// One line per tag, "LEAD NAME VALUE" and end: the comments of text formats
// ("# ", "\r\n" in OBJ; "comment ", "\n" in PLY).
std::string tagLines(const std::vector<GeoTag> &tags, std::string_view lead, std::string_view end);

// The shortest decimal that reads back as value.
std::string exactDecimal(double value);

// The text of a .prj file beside an STL: the WKT as the map's file gave it,
// with a final line break.
std::string prjText(const GeoReference &geo);
