// The objects of the viewer's scene: plain data, drawn by SceneRenderer.
#pragma once

#include "surface/depthMesh.h"
#include "surface/indexedSurface.h"
#include "surface/vec.h"

#include <cstdint>
#include <memory>

enum class Axis { X, Y, Z };
enum class ShadeModel { Smooth, Flat };
enum class PolygonMode { Fill, Lines, Points };

struct SceneObject {
    bool visible = true;
    Vec3f position;

    void setCoordinate(Axis axis, float value)
    {
        (axis == Axis::X ? position.x : axis == Axis::Y ? position.y : position.z) = value;
    }
};

// Invisible itself; shows dashed coordinate axes through its position, the
// negative halves at half intensity.
struct AxesPivot : SceneObject {
    double axisLength = 1000.0;
    std::uint16_t stipple = 0xCCCC;
};

// Lines in the plane y = 0, one unit apart, from -extent to extent.
struct LineGrid : SceneObject {
    int extent = 50;
    Rgba colour{1, 1, 1, 1};
    float lineWidth = 0.1f;
};

// A flat letter in the x-y plane, facing +z, drawn from both sides.
struct FlatText : SceneObject {
    char letter = 'X';
    Rgba colour;
    float scale = 0.1f;
};

// Shared by the point cloud and the mesh: the mesh's strip indexes the table
// the point cloud holds, so the points are stored once.
using SharedDepthMesh = std::shared_ptr<const DepthMesh>;

// Holds the grid point table; the scene keeps it hidden.
struct PointCloud : SceneObject {
    SharedDepthMesh table;
    std::uint64_t revision = 0; // bumped when the structure changes

    std::size_t count() const { return table ? table->points.size() : 0; }
    const GridPoint &entry(std::size_t i) const { return table->points.at(i); }
    void clear()
    {
        table.reset();
        structureChanged();
    }
    void structureChanged() { ++revision; }
};

// One triangle strip with per-vertex colours, no face culling.
struct StripMesh : SceneObject {
    SharedDepthMesh data;
    std::uint64_t revision = 0; // the renderer uploads once per revision
    PolygonMode frontMode = PolygonMode::Fill;
    PolygonMode backMode = PolygonMode::Fill;

    std::size_t vertexCount() const { return data ? data->vertexCount() : 0; }
    StripVertex vertex(std::size_t i) const { return data->vertex(i); }
    void clear() { setData(nullptr); }
    void setData(SharedDepthMesh mesh)
    {
        data = std::move(mesh);
        ++revision;
    }
};

using SharedIndexedSurface = std::shared_ptr<const IndexedSurface>;

// Indexed triangles with per-vertex colours, no face culling: the adaptive
// mesh, shown instead of the strip.
struct IndexedMesh : SceneObject {
    SharedIndexedSurface data;
    std::uint64_t revision = 0; // the renderer uploads once per revision
    PolygonMode frontMode = PolygonMode::Fill;
    PolygonMode backMode = PolygonMode::Fill;

    std::size_t vertexCount() const { return data ? data->vertexCount() : 0; }
    std::size_t triangleCount() const { return data ? data->triangleCount() : 0; }
    void setData(SharedIndexedSurface surface)
    {
        data = std::move(surface);
        ++revision;
    }
};
