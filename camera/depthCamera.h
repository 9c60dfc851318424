// How a depth photo was taken: the camera's intrinsics (or a field of view),
// what each stored value means and how it scales to metres, and which
// triangles count as torn across a depth edge.
#pragma once

#include <optional>

enum class DepthKind {
    Z,         // distance along the optical axis (depth cameras)
    Ray,       // distance from the camera centre along the pixel's ray
    Inverse,   // 1 / z
    Disparity, // fx * baseline / z, in pixels
};

struct Intrinsics {
    double fx = 0, fy = 0, cx = 0, cy = 0; // pixels; pixel (u, v) has its centre at u, v
};

struct DepthRange {
    double nearest = 0, farthest = 0; // metres
};

struct DepthCamera {
    std::optional<Intrinsics> intrinsics; // --camera
    double fov = 0;                       // --fov, horizontal degrees; 0 = not given
    double depthScale = 0;                // stored value x this = metres; 0 = per sample depth
    DepthKind kind = DepthKind::Z;
    double baseline = 0; // metres, for disparity
    std::optional<DepthRange> range;
    double maxDepthJump = 0.05; // relative depth change per pixel along an edge
    double maxViewAngle = 88;   // degrees between a triangle's normal and its ray
    bool keepEdges = false;
    bool points = false; // a point cloud instead of a surface
    bool given() const { return intrinsics.has_value() || fov > 0; }
};

// The default scale: 16-bit maps are millimetres as depth cameras store
// them, 8-bit and float maps their own unit.
double depthScaleOf(const DepthCamera &camera, bool sixteenBit);

// The intrinsics of a width x height picture: the given ones, or those of
// the field of view with the principal point at the picture's centre.
// Throws std::invalid_argument when they describe no camera: a focal length
// not above 0, a principal point more than a picture's size outside it.
Intrinsics intrinsicsOf(const DepthCamera &camera, int width, int height);

// Throws std::invalid_argument for options that contradict each other or
// are out of range, before anything is read.
void checkDepthCamera(const DepthCamera &camera);
