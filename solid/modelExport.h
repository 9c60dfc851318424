// One call for every model file the exporters write beyond the plain
// pixel-unit grid: sized or closed models, adaptive tops, 3MF.
#pragma once

#include "adaptiveMesher.h"
#include "exportEvents.h"
#include "heightField.h"
#include "modelFrame.h"
#include "triangleMesh.h"

#include <string>

enum class ModelFormat { StlBinary, StlAscii, Obj, ThreeMf };

struct ModelRequest {
    PrintSize size;
    bool solid = false;
    // The adaptive mesher's options for an adaptive top; null = full grid.
    const AdaptiveOptions *adaptive = nullptr;
};

// The model's frame, with every check a request can fail (bad lengths, a
// solid of a map narrower than 2 x 2) made before anything is written.
// Throws std::invalid_argument with the message for the user.
ModelFrame checkedFrame(const HeightField &field, const ModelRequest &request);
// The model as an indexed mesh in its frame.
TriangleMesh buildModel(const HeightField &field, const ModelRequest &request);
// Writes path atomically (see atomicFile.h); a binary STL of the full grid
// streams. A request that fails its checks writes nothing.
void writeModelFile(ModelFormat format, const HeightField &field, const ModelRequest &request,
                    const std::string &path, const ExportEvents &events = {});
