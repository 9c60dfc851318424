#include "heightfield/depthMapNames.h"

std::vector<std::string> depthMapPatterns()
{
    // In step with the readers of depthMapReader.cpp: PNG, TIFF, JPEG, BMP,
    // Netpbm, PFM, the geodata GDAL reads (VRT, SRTM, ASCII grids, Erdas
    // IMG, GeoPackage, netCDF), then what the picture module decodes.
    return {"*.png",  "*.tif", "*.tiff", "*.jpg",  "*.jpeg", "*.bmp", "*.pgm",
            "*.ppm",  "*.pbm", "*.pfm",  "*.vrt",  "*.hgt",  "*.asc", "*.img",
            "*.gpkg", "*.nc",  "*.gif",  "*.webp", "*.tga"};
}
