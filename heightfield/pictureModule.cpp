// The picture formats our own readers do not know (GIF, WebP, TGA, ICO,
// run-length BMP, ...) are decoded by the optional picture module, a
// library loaded on first use: so the command line program starts without
// a toolkit, and only a file in such a format pays for loading one.
#include "heightfield/depthReaders.h"
#include "heightfield/moduleLoader.h"
#include "heightfield/pictureModuleAbi.h"

#include <mutex>

namespace depthread {

namespace {

VardeloPictureDecode findDecoder()
{
    return reinterpret_cast<VardeloPictureDecode>(
        moduleSymbol(kPictureModuleName, kPictureDecodeSymbol));
}

unsigned char *allocate(void *context, int width, int height)
{
    auto *field = static_cast<HeightField *>(context);
    *field = makeField(width, height, SampleDepth::U8);
    return field->heights.data();
}

} // namespace

HeightField readThroughModule(const Source &source, std::int64_t maxPixels)
{
    static std::once_flag once;
    static VardeloPictureDecode decode = nullptr;
    std::call_once(once, [] { decode = findDecoder(); });
    if (!decode)
        throw openError(source.name, "it is no picture this program reads (PNG, JPEG, BMP, TIFF, "
                                     "PGM, PPM, PBM or PFM)");
    HeightField field;
    char message[512] = {};
    if (decode(source.path.c_str(), source.name.c_str(), maxPixels, allocate, &field, message,
               sizeof message) != 0)
        throw openError(source.name, message);
    return field;
}

} // namespace depthread
