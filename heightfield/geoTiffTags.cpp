// A TIFF is georeferenced when it carries a GeoTIFF tag: such maps are read
// through GDAL, which knows what the tags say. Other TIFFs keep our reader,
// float ones too: GDAL reads those only 5 to 10 % faster
// (scripts/bench-terrain.sh), and ours refuses a truncated file before its
// samples are allocated, saying it is truncated.
#include "heightfield/depthReaders.h"

#include <tiffio.h>

namespace depthread {

bool gdalTakesTiff(const Source &source)
{
    TIFFSetErrorHandler(nullptr);
    TIFFSetWarningHandler(nullptr);
    TIFF *tiff = TIFFOpen(source.path.c_str(), "rm");
    if (!tiff)
        return false;
    // ModelPixelScale, ModelTiepoint, ModelTransformation, GeoKeyDirectory.
    bool geo = false;
    for (const ttag_t tag : {33550u, 33922u, 34264u, 34735u})
        geo = geo || TIFFFindField(tiff, tag, TIFF_ANY) != nullptr;
    TIFFClose(tiff);
    return geo;
}

} // namespace depthread
