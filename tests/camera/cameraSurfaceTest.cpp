// Depth photos to camera space through the library: analytic scenes
// unprojected onto their own surfaces, the point formula, the depth-edge
// cuts, missing depth and refused cameras.
#include "depthScenes.h"

#include "camera/metricDepth.h"
#include "meshfile/cameraFile.h"

#include <gtest/gtest.h>

#include <numeric>
#include <set>
#include <stdexcept>
#include <string>

namespace {

DepthCamera cameraOf(DepthKind kind = DepthKind::Z)
{
    DepthCamera camera;
    camera.intrinsics = kCamera;
    camera.kind = kind;
    // The 0.1 has to equal the default baseline of storedOf, which writes a depth of 2 as 50 * 0.1
    // / 2 = 2.5. With another value here every disparity scene would come back scaled.
    if (kind == DepthKind::Disparity)
        camera.baseline = 0.1;
    return camera;
}

MeshOptions adaptive(double bound)
{
    MeshOptions mesh;
    mesh.kind = MeshKind::Adaptive;
    mesh.maxError = ErrorBound{bound};
    return mesh;
}

// Triangles joined through shared vertices, counted apart.
std::size_t components(const TriangleMesh &mesh)
{
    // A union-find forest: each vertex starts as its own root, and every triangle then links its
    // three corners under one root.
    std::vector<std::uint32_t> parent(mesh.vertices.size());
    std::iota(parent.begin(), parent.end(), 0u);
    auto root = [&](std::uint32_t i) {
        // Each step also points the vertex at its grandparent, which shortens the path for later
        // lookups without changing its root.
        while (parent[i] != i)
            i = parent[i] = parent[parent[i]];
        return i;
    };
    for (const MeshTriangle &t : mesh.triangles) {
        parent[root(t.b)] = root(t.a);
        parent[root(t.c)] = root(t.a);
    }
    // Roots are collected from the triangles, not from the vertices, so a vertex that no triangle
    // uses adds no component, and a mesh without triangles gives 0.
    std::set<std::uint32_t> roots;
    for (const MeshTriangle &t : mesh.triangles)
        roots.insert(root(t.a));
    return roots.size();
}

// Each triangle's normal points back at the camera at the origin.
void expectFacingTheCamera(const TriangleMesh &mesh)
{
    for (const MeshTriangle &t : mesh.triangles) {
        const MeshVertex &a = mesh.vertices[t.a], &b = mesh.vertices[t.b], &c = mesh.vertices[t.c];
        const double ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z;
        const double vx = c.x - a.x, vy = c.y - a.y, vz = c.z - a.z;
        // The cross product of the two edges from a. With a = (0, 0, 1), b = (0, 1, 1) and c = (1,
        // 0, 1) it is (0, 0, -1), and its product with a is -1, so that triangle faces the camera.
        // A triangle without area gives 0 and fails as well.
        const double nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
        ASSERT_LT(nx * a.x + ny * a.y + nz * a.z, 0) << "a triangle faces away from the camera";
    }
}

// One row of the table: how depth is stored, which of the two scenes is rendered, and whether the
// mesh is adaptive or the default one.
struct SurfaceCase {
    const char *name;
    DepthKind kind;
    bool sphere;
    bool adaptiveMesh;
};

class UnprojectedSurface : public testing::TestWithParam<SurfaceCase> {};

// Every vertex on the analytic surface within float rounding, whatever the
// depth's kind and the mesh.
TEST_P(UnprojectedSurface, EveryVertexLiesOnTheRenderedSurface)
{
    const SurfaceCase &c = GetParam();
    const auto depth = c.sphere ? sphereDepth : planeDepth;
    // The scene yields the true z-depth and storedOf turns it into the kind under test, so the
    // library has to undo that conversion. Rays that miss the sphere are stored as 0, a pixel
    // without depth.
    const HeightField map =
        floatScene(depth, [&](double u, double v, double z) { return storedOf(c.kind, u, v, z); });
    const CameraModel model =
        cameraModelOf(map, cameraOf(c.kind), c.adaptiveMesh ? adaptive(1e-4) : MeshOptions{});
    // Without this an empty mesh would pass, since the loops below would have nothing to check.
    ASSERT_FALSE(model.mesh.triangles.empty());
    if (!c.sphere && !c.adaptiveMesh) {
        // Two triangles for each cell between pixels: 2 * 47 * 35 = 3290. The sphere is left out
        // because its outline leaves holes, the adaptive mesh because it may use fewer triangles.
        EXPECT_EQ(model.mesh.triangles.size(), std::size_t(2 * (kWidth - 1) * (kHeight - 1)))
            << "a smooth plane loses no triangle to the edge cuts";
    }
    for (const MeshVertex &p : model.mesh.vertices) {
        if (c.sphere) {
            const double dx = p.x - kSphereCentre.x, dy = p.y - kSphereCentre.y,
                         dz = p.z - kSphereCentre.z;
            // The tolerance is the same for adaptive meshes, far below their bound of 1e-4:
            // simplifying may drop vertices but must not move the ones it keeps off the surface.
            ASSERT_NEAR(std::sqrt(dx * dx + dy * dy + dz * dz), kSphereRadius, 4e-6);
        } else
            ASSERT_NEAR(kPlaneNormal.x * p.x + kPlaneNormal.y * p.y + p.z, kPlaneOffset, 4e-6);
    }
    expectFacingTheCamera(model.mesh);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, UnprojectedSurface,
    testing::Values(SurfaceCase{"PlaneZ", DepthKind::Z, false, false},
                    SurfaceCase{"PlaneRay", DepthKind::Ray, false, false},
                    SurfaceCase{"PlaneInverse", DepthKind::Inverse, false, false},
                    SurfaceCase{"PlaneDisparity", DepthKind::Disparity, false, false},
                    SurfaceCase{"PlaneZAdaptive", DepthKind::Z, false, true},
                    SurfaceCase{"SphereZ", DepthKind::Z, true, false},
                    SurfaceCase{"SphereRay", DepthKind::Ray, true, false},
                    SurfaceCase{"SphereInverse", DepthKind::Inverse, true, false},
                    SurfaceCase{"SphereRayAdaptive", DepthKind::Ray, true, true}),
    [](const testing::TestParamInfo<SurfaceCase> &info) { return std::string(info.param.name); });

// A 16-bit millimetre frame's points are the pixels with a depth, row by
// row, at X = (u - cx) Z / fx, Y = (v - cy) Z / fy, Z = stored / 1000, as
// float32 point-cloud tools compute them.
TEST(CameraPoints, MatchThePinholeFormulaRowByRow)
{
    // Every seventh diagonal has no depth, so the points cannot simply be matched by pixel index.
    // The largest value, 900 + 13 * 47 + 7 * 35 = 1756, fits 16 bits.
    const HeightField map = millimetreScene(
        [](int u, int v) { return std::uint16_t((u + v) % 7 == 0 ? 0 : 900 + 13 * u + 7 * v); });
    DepthCamera camera = cameraOf();
    camera.points = true;
    const CameraModel model = cameraModelOf(map, camera, {});
    EXPECT_TRUE(model.mesh.triangles.empty());
    std::size_t i = 0;
    for (int v = 0; v < kHeight; ++v)
        for (int u = 0; u < kWidth; ++u) {
            const std::uint16_t stored = map.wide[map.index(u, v)];
            if (stored == 0)
                continue;
            // Stops the test before the index runs past the end if the library returned too few
            // points; the comparison after the loops catches too many.
            ASSERT_LT(i, model.mesh.vertices.size());
            // Depth is rounded to float first and x and y are computed from the rounded value.
            // Pixel (1, 0) stores 913, so z = 0.913, x = -22.5 * 0.913 / 50 = -0.41085 and y = -17
            // * 0.913 / 55 = -0.2822.
            const float z = float(stored * 0.001);
            const float x = float((u - kCamera.cx) * z / kCamera.fx);
            const float y = float((v - kCamera.cy) * z / kCamera.fy);
            const MeshVertex &p = model.mesh.vertices[i++];
            ASSERT_NEAR(p.x, x, 1e-6 * std::abs(z));
            ASSERT_NEAR(p.y, y, 1e-6 * std::abs(z));
            ASSERT_NEAR(p.z, z, 1e-6 * z);
        }
    EXPECT_EQ(i, model.mesh.vertices.size());
}

struct EdgeCase {
    const char *name;
    bool adaptiveMesh;
    bool keepEdges;
};

class BoxBeforeWall : public testing::TestWithParam<EdgeCase> {};

// The cuts part the box from the wall with no sheet between and keep both
// faces whole; --keep-edges leaves the one sheet.
TEST_P(BoxBeforeWall, CutsTheSheetBetweenBoxAndWall)
{
    const EdgeCase &c = GetParam();
    DepthCamera camera = cameraOf();
    camera.keepEdges = c.keepEdges;
    const CameraModel model =
        cameraModelOf(boxBeforeWall(), camera, c.adaptiveMesh ? adaptive(1) : MeshOptions{});
    // Keeping the edges leaves box and wall joined by the triangles across the step, hence one
    // component; cutting them leaves two.
    EXPECT_EQ(components(model.mesh), c.keepEdges ? 1u : 2u);
    std::size_t bridging = 0, onBoxFace = 0;
    for (const MeshTriangle &t : model.mesh.triangles) {
        // Exact comparison works here because the scene holds just two depths, 1000 and 1500 mm,
        // and both 1 and 1.5 are exact in float.
        const float za = model.mesh.vertices[t.a].z, zb = model.mesh.vertices[t.b].z,
                    zc = model.mesh.vertices[t.c].z;
        const bool near = za == 1 || zb == 1 || zc == 1,
                   far = za == 1.5f || zb == 1.5f || zc == 1.5f;
        // A triangle with corners at both depths spans the step. The second count takes those that
        // lie wholly on the box.
        bridging += near && far;
        onBoxFace += near && !far;
    }
    EXPECT_EQ(bridging > 0, c.keepEdges);
    if (!c.adaptiveMesh) {
        // The box is 20 by 16 pixels, so 19 * 15 cells and 570 triangles. An adaptive mesh may
        // cover the same face with fewer, so its count is not fixed.
        EXPECT_EQ(onBoxFace, std::size_t(2 * (kBoxRight - kBoxLeft) * (kBoxBottom - kBoxTop)));
    }
}

INSTANTIATE_TEST_SUITE_P(Meshes, BoxBeforeWall,
                         testing::Values(EdgeCase{"Grid", false, false},
                                         EdgeCase{"GridKeepingEdges", false, true},
                                         EdgeCase{"Adaptive", true, false},
                                         EdgeCase{"AdaptiveKeepingEdges", true, true}),
                         [](const testing::TestParamInfo<EdgeCase> &info) {
                             return std::string(info.param.name);
                         });

// A pixel without a depth is no vertex, and no triangle reaches it.
TEST(MissingDepth, LeavesAHole)
{
    const HeightField map =
        millimetreScene([](int u, int v) { return std::uint16_t(onBox(u, v) ? 0 : 1200); });
    const CameraModel model = cameraModelOf(map, cameraOf(), {});
    const std::size_t cells = std::size_t(kWidth - 1) * (kHeight - 1);
    // A cell is lost if any of its four corners is missing. The hole of 20 by 16 pixels touches 21
    // by 17 cells, 357 of the 1645, which leaves 2 * 1288 = 2576 triangles.
    const std::size_t touching = std::size_t(kBoxRight - kBoxLeft + 2) * (kBoxBottom - kBoxTop + 2);
    EXPECT_EQ(model.mesh.triangles.size(), 2 * (cells - touching));
    EXPECT_EQ(
        model.mesh.vertices.size(),
        std::size_t(kWidth * kHeight - (kBoxRight - kBoxLeft + 1) * (kBoxBottom - kBoxTop + 1)));
    for (const MeshVertex &p : model.mesh.vertices)
        EXPECT_FLOAT_EQ(p.z, 1.2f);
}

// A network's relative inverse depth (any scale and shift) with the scene's
// near and far ends gives back the metric scene.
TEST(RelativeInverseDepth, WithItsRangeIsTheMetricScene)
{
    double nearest = 1e9, farthest = 0;
    for (int v = 0; v < kHeight; ++v)
        for (int u = 0; u < kWidth; ++u) {
            // The ends are taken at the pixels themselves, so they belong to the highest and
            // lowest stored samples. Those two pairs are enough to fix both the unknown scale and
            // the shift.
            nearest = std::min(nearest, *planeDepth(u, v));
            farthest = std::max(farthest, *planeDepth(u, v));
        }
    const HeightField map = floatScene(planeDepth, [](double, double, double z) {
        return 37.0 * (1 / z) - 5.0; // affine in 1 / z, as such networks give it
    });
    DepthCamera camera = cameraOf(DepthKind::Inverse);
    camera.range = DepthRange{nearest, farthest};
    camera.points = true;
    const CameraModel model = cameraModelOf(map, camera, {});
    // All pixels must survive, including the nearest and farthest, which lie right at the ends of
    // the range.
    ASSERT_EQ(model.mesh.vertices.size(), std::size_t(kWidth * kHeight));
    for (int v = 0, i = 0; v < kHeight; ++v)
        for (int u = 0; u < kWidth; ++u, ++i)
            ASSERT_NEAR(model.mesh.vertices[std::size_t(i)].z, *planeDepth(u, v), 1e-5)
                << "pixel " << u << ", " << v;
}

// A range removes the background: only the box is left.
TEST(DepthRange, MasksTheBackground)
{
    DepthCamera camera = cameraOf();
    // The box at 1 m lies inside the range and the wall at 1.5 m beyond it. Cells on the box's rim
    // have a masked corner and vanish too, so 570 triangles remain.
    camera.range = DepthRange{0.5, 1.2};
    const CameraModel model = cameraModelOf(boxBeforeWall(), camera, {});
    EXPECT_EQ(model.mesh.triangles.size(),
              std::size_t(2 * (kBoxRight - kBoxLeft) * (kBoxBottom - kBoxTop)));
}

struct BadCamera {
    const char *name;
    Intrinsics k;
};

class RefusedCamera : public testing::TestWithParam<BadCamera> {};

TEST_P(RefusedCamera, IsRefusedWithItsReason)
{
    DepthCamera camera;
    camera.intrinsics = GetParam().k;
    // Other tests mesh this same scene successfully, so the exception must come from the
    // intrinsics.
    EXPECT_THROW(cameraModelOf(boxBeforeWall(), camera, {}), std::invalid_argument);
}

// The values are fx, fy, cx and cy. The last two rows put the principal point at column 144 and at
// row -72 for a picture of 48 by 36 pixels.
INSTANTIATE_TEST_SUITE_P(
    Intrinsics, RefusedCamera,
    testing::Values(BadCamera{"ZeroFocalLength", {0, 50, 20, 15}},
                    BadCamera{"NegativeFocalLength", {50, -1, 20, 15}},
                    BadCamera{"PrincipalPointFarRight", {50, 50, 3 * kWidth, 15}},
                    BadCamera{"PrincipalPointFarAbove", {50, 50, 20, -2 * kHeight}}),
    [](const testing::TestParamInfo<BadCamera> &info) { return std::string(info.param.name); });

// All missing is an error, not an empty file.
TEST(MissingDepth, EverywhereIsRefused)
{
    // The camera is valid here and the picture's content is at fault, so the type differs from the
    // std::invalid_argument of a refused camera.
    EXPECT_THROW(
        cameraModelOf(millimetreScene([](int, int) { return std::uint16_t(0); }), cameraOf(), {}),
        std::runtime_error);
}

} // namespace
