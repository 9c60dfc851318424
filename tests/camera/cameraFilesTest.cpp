// A depth photo's files read back by the tests' own readers: OBJ, STL, PLY
// and 3MF in the camera's axes, GLB in glTF's camera frame and clean for the
// Khronos validator, the point cloud a PLY without faces.
#include "depthScenes.h"

#include "meshfile/cameraFile.h"
#include "tests/meshFormats/gltfValidator.h"
#include "tests/support/meshFileReader.h"
#include "tests/support/scratchFolder.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace {

CameraModel boxModel(bool points = false)
{
    DepthCamera camera;
    camera.intrinsics = kCamera;
    camera.points = points;
    return cameraModelOf(boxBeforeWall(), camera, {});
}

// The file's triangles face the camera at its origin.
void expectFacingTheOrigin(const ReadMesh &mesh)
{
    for (const auto &t : mesh.triangles) {
        const FilePoint &a = mesh.vertices[t[0]], &b = mesh.vertices[t[1]],
                        &c = mesh.vertices[t[2]];
        const std::array<double, 3> u{b[0] - a[0], b[1] - a[1], b[2] - a[2]},
            v{c[0] - a[0], c[1] - a[1], c[2] - a[2]};
        const std::array<double, 3> n{u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2],
                                      u[0] * v[1] - u[1] * v[0]};
        ASSERT_LT(n[0] * a[0] + n[1] * a[1] + n[2] * a[2], 0);
    }
}

class CameraFiles : public ScratchFolder {};

TEST_F(CameraFiles, ObjAndPlyHoldTheCameraSpaceMesh)
{
    const CameraModel model = boxModel();
    writeCameraFile(ExportFormat::Obj, model, "box.png", path("box.obj"), {});
    writeCameraFile(ExportFormat::Ply, model, "box.png", path("box.ply"), {});
    for (const ReadMesh &mesh : {readObj(read(path("box.obj"))), readPly(read(path("box.ply")))}) {
        ASSERT_EQ(mesh.vertices.size(), model.mesh.vertices.size());
        ASSERT_EQ(mesh.triangles.size(), model.mesh.triangles.size());
        for (std::size_t i = 0; i < mesh.vertices.size(); ++i) {
            const MeshVertex &p = model.mesh.vertices[i];
            ASSERT_EQ(mesh.vertices[i], (FilePoint{p.x, p.y, p.z}));
        }
        expectFacingTheOrigin(mesh);
    }
}

TEST_F(CameraFiles, ThreeMfIsInMetres)
{
    const CameraModel model = boxModel();
    writeCameraFile(ExportFormat::ThreeMf, model, "box.png", path("box.3mf"), {});
    const ReadMesh mesh = readThreeMf(path("box.3mf"));
    EXPECT_EQ(mesh.triangles.size(), model.mesh.triangles.size());
    EXPECT_EQ(mesh.unit, 5) << "lib3mf's code of the metre";
}

// glTF's camera looks down -Z with Y up: the camera-space (X, Y, Z) is
// (X, -Y, -Z) there, the triangles still facing the camera.
TEST_F(CameraFiles, GlbHasGltfsCameraFrame)
{
    const CameraModel model = boxModel();
    writeCameraFile(ExportFormat::Glb, model, "box.png", path("box.glb"), {});
    const ValidatorVerdict verdict = validateGlbFile(path("box.glb"));
    EXPECT_TRUE(verdict.clean()) << describe(verdict);
    const ReadMesh mesh = readGlb(read(path("box.glb")));
    ASSERT_EQ(mesh.vertices.size(), model.mesh.vertices.size());
    ASSERT_EQ(mesh.triangles.size(), model.mesh.triangles.size());
    for (std::size_t i = 0; i < mesh.vertices.size(); ++i) {
        const MeshVertex &p = model.mesh.vertices[i];
        ASSERT_EQ(mesh.vertices[i], (FilePoint{p.x, -p.y, -p.z}));
    }
    expectFacingTheOrigin(mesh);
    // The picture's top row is up.
    EXPECT_GT(mesh.vertices.front()[1], mesh.vertices.back()[1]);
}

TEST_F(CameraFiles, PointsAreAPlyWithoutFaces)
{
    const CameraModel model = boxModel(true);
    writeCameraFile(ExportFormat::Ply, model, "box.png", path("box.ply"), {});
    const ReadMesh mesh = readPly(read(path("box.ply")));
    EXPECT_EQ(mesh.vertices.size(), std::size_t(kWidth * kHeight));
    EXPECT_TRUE(mesh.triangles.empty());
    ASSERT_EQ(mesh.colours.size(), mesh.vertices.size());
    EXPECT_LT(mesh.colours[std::size_t(kWidth * (kBoxTop + 1) + kBoxLeft + 1)][0],
              mesh.colours[0][0])
        << "the nearer box is darker than the wall";
    EXPECT_THROW(writeCameraFile(ExportFormat::Obj, model, "box.png", path("box.obj"), {}),
                 std::invalid_argument);
    EXPECT_EQ(names(), std::vector<std::string>{"box.ply"});
}

} // namespace
