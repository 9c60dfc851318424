// One call for every model file the exporters write beyond the plain
// pixel-unit grid: sized or closed models, adaptive tops, 3MF.
#pragma once

#include "adaptive/adaptiveMesher.h"
#include "geotag/geoTags.h"
#include "heightfield/heightField.h"
#include "output/exportEvents.h"
#include "solid/modelFrame.h"
#include "trimesh/triangleMesh.h"

#include <functional>
#include <string>
#include <vector>

class ByteSink;

enum class ModelFormat { StlBinary, StlAscii, Obj, ThreeMf };

struct ModelRequest {
    PrintSize size;
    bool solid = false;
    // The adaptive mesher's options for an adaptive top; null = full grid.
    const AdaptiveOptions *adaptive = nullptr;
    // An adaptive top already meshed from the same field (sample positions,
    // as meshAdaptive gives them), so several formats mesh once; wins over
    // adaptive.
    const TriangleMesh *top = nullptr;
    bool fullGrid() const { return !adaptive && !top; }
};

// The model's frame, with every check a request can fail (bad lengths, a
// solid of a map narrower than 2 x 2) made before anything is written.
// Throws std::invalid_argument with the message for the user.
ModelFrame checkedFrame(const HeightField &field, const ModelRequest &request);
// The model as an indexed mesh in its frame.
TriangleMesh buildModel(const HeightField &field, const ModelRequest &request);
// What a model file says besides its mesh, where its format can say it:
// the map's georeference and whether the unit is the metre (true scale).
struct ModelTags {
    std::vector<GeoTag> geoTags{}; // none for a map without a georeference
    bool metres = false;
};
ModelTags modelTags(const HeightField &field, const ModelFrame &frame);

// How a model format is written: its indexed mesh to a sink (path names the
// file, for the formats that record it), and, when the format can, the full
// grid streamed without ever holding it as an indexed mesh.
struct ModelWriters {
    void (*mesh)(const TriangleMesh &mesh, const std::string &path, const ModelTags &tags,
                 ByteSink &sink, const std::function<void(double)> &progress);
    void (*grid)(const HeightField &field, const ModelFrame &frame, bool solid,
                 const ModelTags &tags, ByteSink &sink,
                 const std::function<void(double)> &progress) = nullptr;
};

// Writes path atomically (see atomicFile.h) through writers. A request that
// fails its checks writes nothing.
void writeModelFile(const ModelWriters &writers, const HeightField &field,
                    const ModelRequest &request, const std::string &path,
                    const ExportEvents &events = {});
// The same for one of the model formats above; binary STL and 3MF of the
// full grid stream.
void writeModelFile(ModelFormat format, const HeightField &field, const ModelRequest &request,
                    const std::string &path, const ExportEvents &events = {});
