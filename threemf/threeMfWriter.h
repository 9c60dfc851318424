// 3MF packages: one mesh object with its vertex and triangle lists, one
// build item, unit millimetre. The model's XML is formatted and deflated
// in pieces on all cores and written in order, so the bytes do not depend
// on the thread count; coordinates are the shortest decimals that read
// back as the vertices' floats.
#pragma once

#include "geotag/geoTags.h"
#include "output/byteSink.h"
#include "trimesh/triangleMesh.h"

#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

inline constexpr std::string_view kThreeMfSuffix = ".3mf";

// Where the writer takes its vertices and triangles from, a range at a
// time, so a model that can be computed piecewise (the full grid) is never
// held whole. Calls may come from several threads at once.
class MeshSource {
public:
    virtual ~MeshSource() = default;
    virtual std::size_t vertexCount() const = 0;
    virtual std::size_t triangleCount() const = 0;
    virtual void vertices(std::size_t begin, std::size_t end, MeshVertex *out) const = 0;
    virtual void triangles(std::size_t begin, std::size_t end, MeshTriangle *out) const = 0;
};

// What the model says besides its mesh: its unit, and a map's georeference
// as <metadata name="vardelo:NAME"> entries (geoTags.h). The default
// writes the model as before.
struct ThreeMfModelInfo {
    const char *unit = "millimeter"; // or "meter", for a model at true scale
    std::vector<GeoTag> geoTags{};
};

// threads 0 = all cores.
void writeThreeMf(const MeshSource &mesh, ByteSink &sink,
                  const std::function<void(double)> &progress = {}, int threads = 0,
                  const ThreeMfModelInfo &info = {});
void writeThreeMf(const TriangleMesh &mesh, ByteSink &sink,
                  const std::function<void(double)> &progress = {}, int threads = 0,
                  const ThreeMfModelInfo &info = {});
