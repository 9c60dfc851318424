// The readers that go through GDAL, as the geodata module gives them. A
// program without the module reads no geodata and says so; pictures and
// plain TIFFs read as before.
#include "heightfield/depthReaders.h"
#include "heightfield/geodataModuleAbi.h"
#include "heightfield/moduleLoader.h"

#include <mutex>

namespace depthread {

namespace {

const GeodataModule *geodataModule()
{
    static std::once_flag once;
    static const GeodataModule *module = nullptr;
    std::call_once(once, [] {
        if (void *entry = moduleSymbol(kGeodataModuleName, kGeodataModuleSymbol))
            module = reinterpret_cast<VardeloGeodataModule>(entry)();
    });
    return module;
}

const GeodataModule &required(const Source &source)
{
    const GeodataModule *module = geodataModule();
    if (!module)
        throw openError(source.name, std::string("it needs GDAL, whose module ") +
                                         kGeodataModuleName + " is not installed");
    return *module;
}

} // namespace

bool gdalTakes(const Source &source)
{
    const GeodataModule *module = geodataModule();
    return module && module->takes(source);
}

HeightField readThroughGdal(const Source &source, std::int64_t maxPixels, int band,
                            const std::function<void(const std::string &)> &note)
{
    return required(source).read(source, maxPixels, band, note);
}

HeightField readEncodedElevation(const Source &source, std::int64_t maxPixels,
                                 ElevationEncoding encoding)
{
    return required(source).readEncoded(source, maxPixels, encoding);
}

} // namespace depthread
