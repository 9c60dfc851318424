// Encoded elevation tiles (terrain-RGB, Terrarium): the red, green and blue
// bands through GDAL, decoded into a float field in metres. A fourth band
// is alpha: a transparent pixel has no height.
#include "geodata/gdalDataset.h"
#include "heightfield/elevationDecode.h"

#include <array>
#include <vector>

namespace geodata {

using depthread::checkSize;
using depthread::makeField;
using depthread::openError;

// Band count, size, sample type and geotransform are checked before the field is allocated. The
// samples then come one row at a time, so only a row of bytes sits beside the floats.
HeightField readEncoded(const Source &source, std::int64_t maxPixels, ElevationEncoding encoding)
{
    const std::string &name = source.name;
    GDALDatasetUniquePtr dataset = openDataset(source);
    const int bands = dataset->GetRasterCount();
    if (bands < 3)
        throw openError(name, "an encoded elevation needs red, green and blue; it has " +
                                  bandCount(bands));
    checkSize(name, dataset->GetRasterXSize(), dataset->GetRasterYSize(), maxPixels);
    // GDAL numbers bands from 1. RasterIO would convert wider samples to bytes without failing,
    // and the heights decoded from them would be wrong.
    for (int b = 1; b <= 3; ++b)
        if (dataset->GetRasterBand(b)->GetRasterDataType() != GDT_Byte)
            throw openError(name, "an encoded elevation needs 8-bit channels");
    // No note is passed: the unit found in the file is overwritten just below, so a remark that it
    // is unknown would mislead.
    std::optional<GeoReference> geo =
        geoReferenceOf(*dataset, *dataset->GetRasterBand(1), name, nullptr);
    if (geo) {
        // The encodings are in metres whatever the band says.
        std::string metres(1, 'm');
        geo->heightUnit.swap(metres);
        geo->heightToMetres = 1;
        geo->heightUnitKnown = true;
    }
    HeightField field =
        makeField(dataset->GetRasterXSize(), dataset->GetRasterYSize(), SampleDepth::F32);
    field.geo = std::move(geo);
    const int width = field.width;
    // A fourth band that is not marked as alpha is left unread and hides no pixels.
    const bool alpha =
        bands >= 4 && dataset->GetRasterBand(4)->GetColorInterpretation() == GCI_AlphaBand;
    const int channels = alpha ? 4 : 3;
    std::vector<std::uint8_t> row(std::size_t(width) * std::size_t(channels));
    // RasterIO takes just the first channels entries, so the 4 is ignored when there is no alpha.
    std::array<int, 4> bandList{1, 2, 3, 4};
    std::vector<std::uint8_t> validity;
    for (int y = 0; y < field.height; ++y) {
        // The spacings interleave the bands: channels bytes from pixel to pixel, 1 from band to
        // band. With alpha, pixel 2 occupies bytes 8 to 11 of row.
        if (dataset->RasterIO(GF_Read, 0, y, width, 1, row.data(), width, 1, GDT_Byte, channels,
                              bandList.data(), channels, std::int64_t(channels) * width, 1,
                              nullptr) != CE_None)
            throw openError(name, gdalReason("its samples cannot be read"));
        float *out = field.real.data() + std::size_t(y) * std::size_t(width);
        for (int x = 0; x < width; ++x) {
            const std::uint8_t *p = row.data() + std::size_t(x) * std::size_t(channels);
            out[x] = float(encoding == ElevationEncoding::TerrainRgb
                               ? terrainRgbHeight(p[0], p[1], p[2])
                               : terrariumHeight(p[0], p[1], p[2]));
            if (alpha && p[3] == 0) {
                // Allocated at the first transparent pixel, with 1 for every sample so that those
                // already passed count as valid. A map without transparent pixels keeps validity
                // empty.
                if (validity.empty())
                    validity.assign(field.sampleCount(), 1);
                validity[std::size_t(y) * std::size_t(width) + std::size_t(x)] = 0;
            }
        }
    }
    field.validity = std::move(validity);
    return field;
}

} // namespace geodata
