// Camera orbit, zoom and projection.
#include "viewer/camera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

constexpr double pi = std::numbers::pi;

double degrees(double radians) { return radians * 180 / pi; }

double pitchOf(const Camera &camera)
{
    const Vec3d v = camera.position() - camera.target();
    return std::acos(v.y / length(v));
}

TEST(CameraOrbit, TenPixelsRightTurnsTenDegreesFromPlusZTowardsMinusX)
{
    Camera camera;
    const Vec3d before = camera.position();
    // a drag to the right: turn delta = lastX - X = -10, pitch delta 0
    camera.orbit(0, -10);
    const Vec3d after = camera.position();
    EXPECT_NEAR(after.y, before.y, 1e-12);
    EXPECT_NEAR(length(after), length(before), 1e-12);
    EXPECT_LT(after.x, 0);
    EXPECT_NEAR(degrees(std::atan2(-after.x, after.z)), 10.0, 1e-9);

    camera.orbit(0, 10); // and back
    EXPECT_NEAR(camera.position().x, 0, 1e-12);
    EXPECT_NEAR(camera.position().z, 2, 1e-12);
}

TEST(CameraOrbit, MovingUpLowersTheCameraAtUnchangedDistance)
{
    Camera camera;
    const double pitch = pitchOf(camera);
    camera.orbit(5, 0); // mouse moved 5 pixels up
    EXPECT_NEAR(pitchOf(camera), pitch + 5 * pi / 180, 1e-12);
    EXPECT_NEAR(length(camera.position()), std::sqrt(5.0), 1e-12);
    EXPECT_NEAR(camera.position().x, 0, 1e-12);
}

TEST(CameraOrbit, PitchStopsShortOfBothPoles)
{
    for (double delta : {-100000.0, 100000.0}) {
        Camera camera;
        for (int i = 0; i < 3; ++i)
            camera.orbit(delta, 0);
        const double expected = delta > 0 ? pi - 0.025 : 0.025;
        EXPECT_NEAR(pitchOf(camera), expected, 1e-9) << delta;
        EXPECT_NEAR(length(camera.position()), std::sqrt(5.0), 1e-12);
        // turning at the pole keeps it there and stays finite
        camera.orbit(0, 45);
        EXPECT_NEAR(pitchOf(camera), expected, 1e-9);
    }
}

struct FocalCase {
    int lastY;
    double focalLength;
    double verticalFieldOfView; // degrees, for a 639 x 572 viewer
};

class RightDragZoom : public testing::TestWithParam<FocalCase> {};

TEST_P(RightDragZoom, FocalLengthComesFromThePointersHeight)
{
    const FocalCase c = GetParam();
    Camera camera;
    camera.setFocalLength(c.lastY * 0.6);
    EXPECT_NEAR(camera.focalLength(), c.focalLength, 1e-9);
    const Frustum f = camera.frustum(639, 572);
    EXPECT_NEAR(degrees(2 * std::atan(f.top / f.nearPlane)), c.verticalFieldOfView, 0.05);
}

INSTANTIATE_TEST_SUITE_P(Heights, RightDragZoom,
                         testing::Values(FocalCase{0, 1.0, 177.0}, FocalCase{134, 80.4, 50.4},
                                         FocalCase{500, 300.0, 14.4}));

TEST(CameraProjection, InitialViewOfTheMainWindowsViewer)
{
    const Camera camera;
    const Frustum f = camera.frustum(639, 572);
    EXPECT_NEAR(degrees(2 * std::atan(f.top / f.nearPlane)), 50.5, 0.05);
    EXPECT_NEAR(degrees(2 * std::atan(f.right / f.nearPlane)), 55.5, 0.05);
    EXPECT_NEAR(f.nearPlane, 0.0949, 0.0001);
    EXPECT_DOUBLE_EQ(f.left, -f.right);
    EXPECT_DOUBLE_EQ(f.bottom, -f.top);
}

TEST(CameraProjection, NoFarPlane)
{
    const Camera camera;
    const Matrix4 p = camera.projectionMatrix(639, 572);
    // A point 1e6 in front of the camera still lands inside the depth range.
    const double zEye = -1e6;
    const double clipZ = p[10] * zEye + p[14];
    const double clipW = p[11] * zEye;
    EXPECT_LT(clipZ / clipW, 1.0);
    // and one at the near plane at -1
    const double n = camera.frustum(639, 572).nearPlane;
    EXPECT_NEAR((p[10] * -n + p[14]) / (p[11] * -n), -1.0, 1e-12);
}

TEST(CameraProjection, ViewLooksAtTheTarget)
{
    Camera camera;
    camera.orbit(20, 33);
    const Matrix4 v = camera.viewMatrix();
    // the target lies on the negative z axis of eye space at the camera's distance
    const double x = v[12], y = v[13], z = v[14];
    EXPECT_NEAR(x, 0, 1e-12);
    EXPECT_NEAR(y, 0, 1e-12);
    EXPECT_NEAR(z, -std::sqrt(5.0), 1e-12);
}

} // namespace
