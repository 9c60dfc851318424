// What the GDAL readers of the geodata module share: the library set up once, datasets opened
// with GDAL's own messages kept for ours, and the georeference of a dataset.
#pragma once

#include "heightfield/depthReaders.h"
#include "heightfield/geoReference.h"

#include <gdal_priv.h>

#include <functional>
#include <optional>
#include <string>

namespace geodata {

using depthread::Source;

// The file GDAL opens: its own name where it has one (drivers look at the
// name and at files beside it), else the readers' copy.
std::string gdalPathOf(const Source &source);
// Opens path for reading rasters; throws openError with GDAL's reason.
GDALDatasetUniquePtr openDataset(const Source &source);
// "1 band", "3 bands".
std::string bandCount(int bands);
// GDAL's last message, for an error that has no better words.
std::string gdalReason(const char *fallback);
// The georeference of a dataset with a coordinate system and a north-up
// geotransform; none without either. Throws openError for a rotated or
// sheared geotransform. Tells note when the heights' unit is unknown.
std::optional<GeoReference> geoReferenceOf(GDALDataset &dataset, GDALRasterBand &band,
                                           const std::string &name,
                                           const std::function<void(const std::string &)> &note);

// The module's readers, behind depthread's readThroughGdal, gdalTakes and
// readEncodedElevation (heightfield/depthReaders.h).
bool takes(const Source &source);
HeightField readRaster(const Source &source, std::int64_t maxPixels, int band,
                       const std::function<void(const std::string &)> &note);
HeightField readEncoded(const Source &source, std::int64_t maxPixels, ElevationEncoding encoding);

} // namespace geodata
