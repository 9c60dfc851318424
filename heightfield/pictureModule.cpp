// The picture formats our own readers do not know (GIF, WebP, TGA, ICO,
// run-length BMP, ...) are decoded by the optional picture module, a
// library loaded on first use: so the command line program starts without
// a toolkit, and only a file in such a format pays for loading one.
#include "heightfield/depthReaders.h"
#include "heightfield/pictureModuleAbi.h"

#include <dlfcn.h>
#include <mutex>
#include <unistd.h>

namespace depthread {

namespace {

std::string programFolder()
{
    char path[4096];
    const ssize_t size = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (size <= 0)
        return {};
    const std::string exe(path, std::size_t(size));
    return exe.substr(0, exe.rfind('/') + 1);
}

VardeloPictureDecode findDecoder()
{
    // Beside the program in a build tree, in the library folder once installed.
    const std::string folder = programFolder();
    for (const std::string &candidate :
         {folder + kPictureModuleName, folder + VARDELO_MODULE_FROM_BIN + kPictureModuleName}) {
        if (void *module = ::dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL))
            if (void *symbol = ::dlsym(module, kPictureDecodeSymbol))
                return reinterpret_cast<VardeloPictureDecode>(symbol);
    }
    return nullptr;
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
