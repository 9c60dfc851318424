#include "camera/cameraSurface.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <stdexcept>
#include <utility>

namespace {

constexpr std::uint32_t kUnused = 0xffffffffu;

struct Point {
    double x, y, z;
};

Point minus(const Point &a, const Point &b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
double dot(const Point &a, const Point &b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Point cross(const Point &a, const Point &b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// The z-depth of an image-space vertex: its pixel's own, unrounded by the
// mesh's floats, for a vertex on a pixel with a depth.
double depthOf(const MetricDepth &depth, const MeshVertex &p)
{
    const long u = std::lround(p.x), v = std::lround(p.y);
    if (u >= 0 && v >= 0 && u < depth.width && v < depth.height && p.x == float(u) &&
        p.y == float(v) && depth.valid(int(u), int(v)))
        return depth.at(int(u), int(v));
    return double(p.z) * depth.scale;
}

Point unprojected(const Intrinsics &k, double u, double v, double z)
{
    return {(u - k.cx) * z / k.fx, (v - k.cy) * z / k.fy, z};
}

struct Corner {
    double u, v, z;
    Point p;
};

// Whether the depth changes by more than limit times the nearer depth per
// pixel along one of the triangle's edges: a depth edge changes a lot within
// one pixel, a steep but whole surface little per pixel however large its
// triangle.
bool jumpsDepth(const std::array<Corner, 3> &c, double limit)
{
    for (int i = 0; i < 3; ++i) {
        const Corner &a = c[i], &b = c[(i + 1) % 3];
        const double du = a.u - b.u, dv = a.v - b.v, squared = du * du + dv * dv;
        const double pixels = squared > 1 ? std::sqrt(squared) : 1;
        if (std::abs(a.z - b.z) > limit * pixels * std::min(a.z, b.z))
            return true;
    }
    return false;
}

// Whether the angle between the triangle's normal and the ray to its centre
// is above the one whose cosine is cosLimit: near 90 degrees for a sheet
// stretched along the rays.
bool facesAway(const std::array<Corner, 3> &c, double cosLimit)
{
    const Point n = cross(minus(c[1].p, c[0].p), minus(c[2].p, c[0].p));
    const Point ray{c[0].p.x + c[1].p.x + c[2].p.x, c[0].p.y + c[1].p.y + c[2].p.y,
                    c[0].p.z + c[1].p.z + c[2].p.z};
    const double along = std::abs(dot(n, ray));
    return !(along * along >= cosLimit * cosLimit * dot(n, n) * dot(ray, ray)) || !(dot(n, n) > 0);
}

} // namespace

HeightField imageSpaceField(const MetricDepth &depth)
{
    HeightField field;
    field.width = depth.width;
    field.height = depth.height;
    field.depth = SampleDepth::F32;
    field.real.resize(depth.z.size());
    bool holes = false;
    for (std::size_t i = 0; i < depth.z.size(); ++i) {
        field.real[i] = float(depth.z[i] / depth.scale);
        holes = holes || !(depth.z[i] > 0);
    }
    if (holes) {
        field.validity.resize(depth.z.size());
        for (std::size_t i = 0; i < depth.z.size(); ++i)
            field.validity[i] = depth.z[i] > 0;
    }
    return field;
}

TriangleMesh cameraSurface(const MetricDepth &depth, const TriangleMesh &imageMesh,
                           const DepthCamera &camera)
{
    std::vector<Corner> corners(imageMesh.vertices.size());
    for (std::size_t i = 0; i < corners.size(); ++i) {
        const MeshVertex &p = imageMesh.vertices[i];
        const double z = depthOf(depth, p);
        corners[i] = {p.x, p.y, z, unprojected(depth.k, p.x, p.y, z)};
    }
    const double cosLimit = std::cos(camera.maxViewAngle * std::numbers::pi / 180);
    TriangleMesh out;
    std::vector<std::uint32_t> newIndex(corners.size(), kUnused);
    auto keep = [&](std::uint32_t i) {
        if (newIndex[i] == kUnused) {
            newIndex[i] = std::uint32_t(out.vertices.size());
            const Point &p = corners[i].p;
            out.vertices.push_back({float(p.x), float(p.y), float(p.z)});
        }
        return newIndex[i];
    };
    for (const MeshTriangle &t : imageMesh.triangles) {
        if (t.a >= corners.size() || t.b >= corners.size() || t.c >= corners.size())
            throw std::invalid_argument("a triangle names a vertex the mesh lacks");
        if (!camera.keepEdges) {
            const std::array<Corner, 3> c{corners[t.a], corners[t.b], corners[t.c]};
            if (jumpsDepth(c, camera.maxDepthJump) || facesAway(c, cosLimit))
                continue;
        }
        // Image space faces +z, away from the camera: reversed, the
        // triangle faces it.
        const std::uint32_t a = keep(t.a), b = keep(t.b), cc = keep(t.c);
        out.triangles.push_back({a, cc, b});
    }
    if (out.triangles.empty())
        throw std::runtime_error("every triangle crosses a depth edge: nothing is left to write "
                                 "(--keep-edges keeps them, or raise --max-depth-jump)");
    return out;
}

TriangleMesh cameraPoints(const MetricDepth &depth)
{
    TriangleMesh out;
    for (int v = 0; v < depth.height; ++v)
        for (int u = 0; u < depth.width; ++u)
            if (depth.valid(u, v)) {
                const Point p = unprojected(depth.k, u, v, depth.at(u, v));
                out.vertices.push_back({float(p.x), float(p.y), float(p.z)});
            }
    return out;
}

TriangleMesh forGlbWriter(TriangleMesh mesh)
{
    // glTF's (X, -Y, -Z) is written from (x, y, z) = (X, -Z, -Y).
    for (MeshVertex &p : mesh.vertices)
        p = {p.x, -p.z, -p.y};
    // The frame change is a rotation; the writer's reversal is undone here.
    for (MeshTriangle &t : mesh.triangles)
        std::swap(t.b, t.c);
    return mesh;
}
