// Which TIFFs GDAL reads: georeferenced ones (a GeoTIFF tag), since GDAL
// knows what the tags say, and one-channel 32-bit float maps, which it reads
// to the same floats in less time (scripts/bench-terrain.sh); other TIFFs
// keep our reader.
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
    std::uint16_t format = SAMPLEFORMAT_UINT, bits = 1, samples = 1;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLEFORMAT, &format);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFClose(tiff);
    return geo || (format == SAMPLEFORMAT_IEEEFP && bits == 32 && samples == 1);
}

} // namespace depthread
