// Wavefront OBJ: one "v column row height" line per pixel, then one
// "f a b c" line per triangle, CR LF after each.
#pragma once

#include "heightfield/heightField.h"
#include "output/byteSink.h"
#include "output/exportEvents.h"

#include <functional>
#include <string>

void writeObj(const HeightField &map, ByteSink &sink,
              const std::function<void(double)> &progress = {});
// Writes path atomically (see atomicFile.h).
void writeObjFile(const HeightField &map, const std::string &path, const ExportEvents &events = {});
