// Camera orbit, zoom, pan, framing and projection.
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

// Where the camera draws a world point, in viewer pixels (y down).
struct Pixel {
    double x, y;
};

Pixel projected(const Camera &camera, Vec3d p, int width, int height)
{
    const Matrix4 v = camera.viewMatrix();
    const Matrix4 m = camera.projectionMatrix(width, height);
    const double eye[4] = {v[0] * p.x + v[4] * p.y + v[8] * p.z + v[12],
                           v[1] * p.x + v[5] * p.y + v[9] * p.z + v[13],
                           v[2] * p.x + v[6] * p.y + v[10] * p.z + v[14], 1};
    double clip[4];
    for (int r = 0; r < 4; ++r)
        clip[r] = m[r] * eye[0] + m[4 + r] * eye[1] + m[8 + r] * eye[2] + m[12 + r] * eye[3];
    return {(clip[0] / clip[3] + 1) / 2 * width, (1 - clip[1] / clip[3]) / 2 * height};
}

constexpr int kWidth = 639, kHeight = 572;

struct PointerCase {
    double factor, x, y;
};

class ZoomAboutThePointer : public testing::TestWithParam<PointerCase> {};

// The target's plane's point under the pointer stays under it, and the
// focal length scales by the factor.
TEST_P(ZoomAboutThePointer, KeepsThePointUnderThePointer)
{
    const PointerCase c = GetParam();
    Camera camera;
    camera.orbit(15, 40);
    // The point under the pointer on the target's plane: found by a pan,
    // whose inverse brings it to the centre.
    Camera probe = camera;
    probe.pan(kWidth / 2.0 - c.x, kHeight / 2.0 - c.y);
    const Vec3d under = probe.target();
    const Pixel before = projected(camera, under, kWidth, kHeight);
    ASSERT_NEAR(before.x, c.x, 1e-6);
    ASSERT_NEAR(before.y, c.y, 1e-6);

    const double focal = camera.focalLength();
    camera.zoomAbout(c.factor, c.x, c.y, kWidth, kHeight);
    EXPECT_NEAR(camera.focalLength(), focal * c.factor, 1e-9);
    const Pixel after = projected(camera, under, kWidth, kHeight);
    EXPECT_NEAR(after.x, c.x, 1e-6);
    EXPECT_NEAR(after.y, c.y, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Pointers, ZoomAboutThePointer,
                         testing::Values(PointerCase{1.2, 100, 80}, PointerCase{1 / 1.2, 600, 500},
                                         PointerCase{3, kWidth / 2.0, kHeight / 2.0},
                                         PointerCase{1.2, 0, kHeight}));

TEST(CameraZoom, CentreZoomLeavesTheCameraWhereItIs)
{
    Camera camera;
    camera.zoomAbout(2, kWidth / 2.0, kHeight / 2.0, kWidth, kHeight);
    EXPECT_NEAR(length(camera.position() - Vec3d{0, 1, 2}), 0, 1e-12);
    EXPECT_NEAR(length(camera.target()), 0, 1e-12);
    camera.zoomAbout(0, 10, 10, kWidth, kHeight); // no factor, no change
    EXPECT_NEAR(camera.focalLength(), 2 * Camera::initialFocalLength, 1e-9);
}

TEST(CameraPan, TheTargetFollowsTheDragAtUnchangedDirection)
{
    Camera camera;
    camera.orbit(-10, 25);
    const Vec3d view = camera.target() - camera.position();
    const Vec3d target = camera.target();
    camera.pan(30, -20);
    // Position and target moved together...
    EXPECT_NEAR(length(camera.target() - camera.position() - view), 0, 1e-12);
    EXPECT_GT(length(camera.target() - target), 0);
    // ...so that the old target is drawn where the drag took it.
    const Pixel old = projected(camera, target, kWidth, kHeight);
    EXPECT_NEAR(old.x, kWidth / 2.0 + 30, 1e-6);
    EXPECT_NEAR(old.y, kHeight / 2.0 - 20, 1e-6);
}

TEST(CameraFit, TheSphereFillsTheNarrowerSide)
{
    Camera camera;
    camera.orbit(30, -50);
    const Vec3d direction = camera.position() - camera.target();
    const Vec3d centre{3, -2, 7};
    const double radius = 4;
    camera.fit(centre, radius, kWidth, kHeight);
    EXPECT_NEAR(length(camera.target() - centre), 0, 1e-12);
    const Vec3d away = camera.position() - camera.target();
    EXPECT_NEAR(length(cross(away, direction)) / (length(away) * length(direction)), 0, 1e-12);
    // The sphere's edge seen at the half angle of the view's height (the
    // narrower side): sin(half angle) = radius / distance.
    const Frustum f = camera.frustum(kWidth, kHeight);
    const double halfAngle = std::atan(f.top / f.nearPlane);
    EXPECT_NEAR(radius / length(away), std::sin(halfAngle), 1e-12);
}

} // namespace
