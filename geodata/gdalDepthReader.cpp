// Rasters through GDAL: band 1 (or the one asked for) of whatever GDAL
// opens. 8-bit bands keep their byte samples, as a picture's grey levels;
// every other type (8 to 32-bit integers, 32 and 64-bit floats) becomes a
// float field whose sample is the file's value, since a 16-bit DEM holds
// metres, not levels of a 65535 scale. Integers past 2^24 lose their last
// bits. Large maps are read in parallel by whole block rows, one dataset
// per thread, as GDAL's datasets are not shared between threads.
#include "geodata/gdalDataset.h"
#include "parallel/threadPool.h"

#include <cpl_conv.h>
#include <cpl_error.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <vector>

namespace geodata {

using depthread::checkSize;
using depthread::makeField;
using depthread::openError;

namespace {

void setUp()
{
    static std::once_flag once;
    std::call_once(once, [] {
        GDALAllRegister();
        // Our messages say what failed; GDAL's would go to stderr besides.
        CPLSetErrorHandler(CPLQuietErrorHandler);
    });
}

bool isSignedByte(GDALRasterBand &band)
{
    const char *type = band.GetMetadataItem("PIXELTYPE", "IMAGE_STRUCTURE");
    return type && std::string(type) == "SIGNEDBYTE";
}

const char *typeProblem(GDALDataType type)
{
    switch (type) {
    case GDT_Byte:
    case GDT_UInt16:
    case GDT_Int16:
    case GDT_UInt32:
    case GDT_Int32:
    case GDT_Float32:
    case GDT_Float64: return nullptr;
    default: break;
    }
    return GDALDataTypeIsComplex(type)
               ? "its samples are complex numbers, which are no heights"
               : "its sample type is not one that can be read (8 to 32-bit integers or floats)";
}

// Block row b of band into the field. Blocks are read whole past GDAL's
// block cache, which would otherwise keep a decoded copy of the map beside
// the field, and converted to the field's type as they come.
void readBlockRow(GDALRasterBand &band, HeightField &field, int b, int blockWidth, int blockRows,
                  bool signedByte, std::vector<std::uint8_t> &block)
{
    const GDALDataType type = band.GetRasterDataType();
    const int size = GDALGetDataTypeSizeBytes(type);
    block.resize(std::size_t(blockWidth) * std::size_t(blockRows) * std::size_t(size));
    const bool bytes = field.depth == SampleDepth::U8;
    const int blockColumns = (field.width + blockWidth - 1) / blockWidth;
    for (int bx = 0; bx < blockColumns; ++bx) {
        if (band.ReadBlock(bx, b, block.data()) != CE_None)
            throw std::runtime_error(
                gdalReason("its samples cannot be read; it is truncated or damaged"));
        const int columns = std::min(blockWidth, field.width - bx * blockWidth);
        const int rows = std::min(blockRows, field.height - b * blockRows);
        for (int r = 0; r < rows; ++r) {
            const std::uint8_t *from =
                block.data() + std::size_t(r) * std::size_t(blockWidth) * std::size_t(size);
            const std::size_t at = field.index(bx * blockWidth, b * blockRows + r);
            if (bytes) {
                std::copy(from, from + columns, field.heights.data() + at);
            } else if (signedByte) {
                for (int c = 0; c < columns; ++c)
                    field.real[at + std::size_t(c)] = float(static_cast<std::int8_t>(from[c]));
            } else {
                GDALCopyWords64(from, type, size, field.real.data() + at, GDT_Float32,
                                sizeof(float), columns);
            }
        }
    }
}

// The whole band, in parallel for large maps: each thread opens the file
// for itself and reads its share of whole block rows.
void readSamples(const Source &source, GDALRasterBand &band, int bandNumber, HeightField &field)
{
    int blockWidth = 0, blockRows = 0;
    band.GetBlockSize(&blockWidth, &blockRows);
    blockWidth = std::max(1, blockWidth);
    blockRows = std::max(1, blockRows);
    const bool signedByte = band.GetRasterDataType() == GDT_Byte && isSignedByte(band);
    const int blocks = (field.height + blockRows - 1) / blockRows;
    const int threads = field.sampleCount() < (std::size_t(1) << 22)
                            ? 1
                            : std::min({parallel::hardwareThreads(), 8, blocks});
    if (threads <= 1) {
        std::vector<std::uint8_t> block;
        for (int b = 0; b < blocks; ++b)
            readBlockRow(band, field, b, blockWidth, blockRows, signedByte, block);
        return;
    }
    // Block rows handed out one at a time, so a slow one holds no thread
    // back; a failure stops the others at their next row.
    std::atomic<int> next{0};
    parallel::sharedPool().team(threads, [&](int) {
        try {
            GDALDatasetUniquePtr own = openDataset(source);
            GDALRasterBand *mine = own->GetRasterBand(bandNumber);
            std::vector<std::uint8_t> block;
            for (int b = next++; b < blocks; b = next++)
                readBlockRow(*mine, field, b, blockWidth, blockRows, signedByte, block);
        } catch (...) {
            next = blocks;
            throw;
        }
    });
}

// The band's no-data value, mask or alpha band, into the field's validity.
void readValidity(GDALRasterBand &band, HeightField &field)
{
    const int flags = band.GetMaskFlags();
    if (flags & GMF_ALL_VALID)
        return;
    if (flags & GMF_NODATA) {
        int has = 0;
        const double value = band.GetNoDataValue(&has);
        if (!has || std::isnan(value))
            return; // NaN is marked with the other undefined samples
        std::vector<std::uint8_t> validity(field.sampleCount(), 1);
        bool any = false;
        if (field.depth == SampleDepth::U8) {
            for (std::size_t i = 0; i < validity.size(); ++i)
                if (double(field.heights[i]) == value)
                    validity[i] = 0, any = true;
        } else {
            const float same = float(value);
            for (std::size_t i = 0; i < validity.size(); ++i)
                if (field.real[i] == same)
                    validity[i] = 0, any = true;
        }
        if (any)
            field.validity = std::move(validity);
        return;
    }
    GDALRasterBand *mask = band.GetMaskBand();
    std::vector<std::uint8_t> validity(field.sampleCount());
    if (!mask || mask->RasterIO(GF_Read, 0, 0, field.width, field.height, validity.data(),
                                field.width, field.height, GDT_Byte, 0, 0, nullptr) != CE_None)
        throw std::runtime_error(gdalReason("its mask cannot be read"));
    bool any = false;
    for (std::uint8_t &v : validity) {
        v = v != 0;
        any = any || v == 0;
    }
    if (any)
        field.validity = std::move(validity);
}

} // namespace

std::string bandCount(int bands)
{
    std::string text = std::to_string(bands);
    text += bands == 1 ? " band" : " bands";
    return text;
}

std::string gdalPathOf(const Source &source)
{
    return source.fileName.empty() ? source.path : source.fileName;
}

std::string gdalReason(const char *fallback)
{
    const char *message = CPLGetLastErrorMsg();
    return message && *message ? std::string(fallback) + " (" + message + ")" : fallback;
}

GDALDatasetUniquePtr openDataset(const Source &source)
{
    setUp();
    CPLErrorReset();
    GDALDatasetUniquePtr dataset(
        GDALDataset::Open(gdalPathOf(source).c_str(), GDAL_OF_RASTER | GDAL_OF_READONLY));
    if (!dataset)
        throw openError(source.name, gdalReason("GDAL cannot read it"));
    return dataset;
}

bool takes(const Source &source)
{
    setUp();
    CPLErrorReset();
    GDALDriverH driver = GDALIdentifyDriver(gdalPathOf(source).c_str(), nullptr);
    if (!driver)
        return false;
    // Pictures the picture module decodes keep their decoder.
    const std::string name = GDALGetDriverShortName(driver);
    for (const char *picture : {"GIF", "BIGGIF", "WEBP", "XPM", "ICO", "PNG", "JPEG", "BMP", "PNM"})
        if (name == picture)
            return false;
    return true;
}

HeightField readRaster(const Source &source, std::int64_t maxPixels, int bandNumber,
                       const std::function<void(const std::string &)> &note)
{
    const std::string &name = source.name;
    GDALDatasetUniquePtr dataset = openDataset(source);
    const int bands = dataset->GetRasterCount();
    if (bands == 0) {
        // netCDF and GeoPackage files may hold several rasters.
        char **inside = dataset->GetMetadata("SUBDATASETS");
        const char *first = CSLFetchNameValue(inside, "SUBDATASET_1_NAME");
        throw openError(name, first ? std::string("it holds several rasters; name one, as "
                                                  "GDAL does: \"") +
                                          first + "\""
                                    : std::string("it holds no raster"));
    }
    if (bandNumber < 1 || bandNumber > bands)
        throw openError(name, "band " + std::to_string(bandNumber) + " was asked for; it has " +
                                  bandCount(bands));
    checkSize(name, dataset->GetRasterXSize(), dataset->GetRasterYSize(), maxPixels);
    GDALRasterBand &band = *dataset->GetRasterBand(bandNumber);
    if (const char *problem = typeProblem(band.GetRasterDataType()))
        throw openError(name, problem);
    // Read before the samples are allocated: a refused geotransform costs nothing.
    std::optional<GeoReference> geo = geoReferenceOf(*dataset, band, name, note);
    const bool bytes = band.GetRasterDataType() == GDT_Byte && !isSignedByte(band);
    HeightField field = makeField(dataset->GetRasterXSize(), dataset->GetRasterYSize(),
                                  bytes ? SampleDepth::U8 : SampleDepth::F32);
    field.geo = std::move(geo);
    try {
        readSamples(source, band, bandNumber, field);
        readValidity(band, field);
    } catch (const std::bad_alloc &) {
        throw;
    } catch (const std::runtime_error &error) {
        const std::string what = error.what();
        if (what.starts_with("Cannot open"))
            throw;
        throw openError(name, what);
    }
    return field;
}

} // namespace geodata
