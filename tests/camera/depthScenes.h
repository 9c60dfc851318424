// Depth photos rendered analytically for the tests: a tilted plane, a
// sphere, a box in front of a wall, each seen by a known camera, and the
// camera-space point of a pixel computed here, apart from the code tested.
#pragma once

#include "camera/depthCamera.h"
#include "heightfield/heightField.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>

inline constexpr int kWidth = 48, kHeight = 36;
inline const Intrinsics kCamera{50, 55, 23.5, 17};

struct Point3 {
    double x, y, z;
};

// The pixel's ray scaled to z = 1.
inline Point3 rayOf(double u, double v, const Intrinsics &k = kCamera)
{
    return {(u - k.cx) / k.fx, (v - k.cy) / k.fy, 1};
}

// The plane 0.3 x - 0.2 y + z = 2 (tilted towards the camera's right).
inline const Point3 kPlaneNormal{0.3, -0.2, 1};
inline constexpr double kPlaneOffset = 2;
inline std::optional<double> planeDepth(double u, double v)
{
    const Point3 r = rayOf(u, v);
    return kPlaneOffset / (kPlaneNormal.x * r.x + kPlaneNormal.y * r.y + r.z);
}

// A sphere of radius 0.8 centred 2.5 m ahead, a little right and up.
inline const Point3 kSphereCentre{0.1, -0.05, 2.5};
inline constexpr double kSphereRadius = 0.8;
inline std::optional<double> sphereDepth(double u, double v)
{
    const Point3 r = rayOf(u, v), c = kSphereCentre;
    const double a = r.x * r.x + r.y * r.y + 1, b = r.x * c.x + r.y * c.y + c.z;
    const double disc =
        b * b - a * (c.x * c.x + c.y * c.y + c.z * c.z - kSphereRadius * kSphereRadius);
    if (disc < 0)
        return std::nullopt;
    return (b - std::sqrt(disc)) / a; // the near side
}

// The stored value of z-depth z for a kind.
inline double storedOf(DepthKind kind, double u, double v, double z, double baseline = 0.1)
{
    const Point3 r = rayOf(u, v);
    switch (kind) {
    case DepthKind::Z: return z;
    case DepthKind::Ray: return z * std::sqrt(r.x * r.x + r.y * r.y + 1);
    case DepthKind::Inverse: return 1 / z;
    case DepthKind::Disparity: return kCamera.fx * baseline / z;
    }
    return 0;
}

// A float map of stored values; pixels without a depth hold 0.
inline HeightField floatScene(const std::function<std::optional<double>(double, double)> &depth,
                              const std::function<double(double, double, double)> &stored)
{
    HeightField map;
    map.width = kWidth;
    map.height = kHeight;
    map.depth = SampleDepth::F32;
    map.real.resize(map.sampleCount());
    for (int v = 0; v < kHeight; ++v)
        for (int u = 0; u < kWidth; ++u) {
            const std::optional<double> z = depth(u, v);
            map.real[map.index(u, v)] = z ? float(stored(u, v, *z)) : 0.0f;
        }
    return map;
}

// A 16-bit millimetre z-depth map, as depth cameras store it.
inline HeightField millimetreScene(const std::function<std::uint16_t(int, int)> &mm)
{
    HeightField map;
    map.width = kWidth;
    map.height = kHeight;
    map.depth = SampleDepth::U16;
    map.wide.resize(map.sampleCount());
    for (int v = 0; v < kHeight; ++v)
        for (int u = 0; u < kWidth; ++u)
            map.wide[map.index(u, v)] = mm(u, v);
    return map;
}

// A box face 1 m away over columns 14 to 33 and rows 10 to 25, a wall at
// 1.5 m behind it.
inline constexpr int kBoxLeft = 14, kBoxRight = 33, kBoxTop = 10, kBoxBottom = 25;
inline bool onBox(int u, int v)
{
    return u >= kBoxLeft && u <= kBoxRight && v >= kBoxTop && v <= kBoxBottom;
}
inline HeightField boxBeforeWall()
{
    return millimetreScene([](int u, int v) { return std::uint16_t(onBox(u, v) ? 1000 : 1500); });
}
