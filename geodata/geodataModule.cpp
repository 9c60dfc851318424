// The geodata module's one exported symbol: its table of readers.
#include "geodata/gdalDataset.h"
#include "heightfield/geodataModuleAbi.h"

extern "C" __attribute__((visibility("default"))) const GeodataModule *vardelo_geodata_module()
{
    static const GeodataModule module{geodata::takes, geodata::readRaster, geodata::readEncoded};
    return &module;
}
