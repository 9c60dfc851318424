// The viewer's camera: aimed at its target, orbited by the mouse, zoomed by
// focal length (millimetres on a 96 dpi screen), no far clipping plane.
#pragma once

#include "surface/vec.h"

#include <array>

// Symmetric view volume at the near plane.
struct Frustum {
    double left, right, bottom, top, nearPlane;
};

using Matrix4 = std::array<double, 16>; // column-major, as OpenGL takes it

class Camera {
public:
    static constexpr double initialFocalLength = 80.2554397583008;

    Vec3d position() const { return m_position; }
    Vec3d target() const { return m_target; }
    Vec3d up() const { return m_up; }
    double focalLength() const { return m_focalLength; }
    double depthOfView() const { return 1000.0; }

    void setPosition(Vec3d position) { m_position = position; }
    // 0 or less is taken as 1.
    void setFocalLength(double focalLength) { m_focalLength = focalLength > 0 ? focalLength : 1.0; }
    // About the target, in degrees; the pitch (angle from the up vector)
    // stays 0.025 rad away from both poles and the distance never changes.
    void orbit(double pitchDelta, double turnDelta);
    // Moves position and target together across the view, so the point of
    // the target's plane under the pointer follows a drag of (dx, dy) viewer
    // pixels (y down).
    void pan(double dx, double dy);
    // Multiplies the focal length by factor (above 1 zooms in) and pans so
    // the point of the target's plane under pixel (x, y) stays under it.
    void zoomAbout(double factor, double x, double y, int width, int height);
    // Aims at centre from the current direction, at the distance where a
    // sphere of radius fills the narrower side of the view; the focal length
    // stays.
    void fit(Vec3d centre, double radius, int width, int height);

    Frustum frustum(int width, int height) const;
    Matrix4 projectionMatrix(int width, int height) const;
    Matrix4 viewMatrix() const;

private:
    // Length on the target's plane that one viewer pixel covers.
    double unitsPerPixel() const;

    Vec3d m_position{0, 1, 2};
    Vec3d m_target{0, 0, 0};
    Vec3d m_up{0, 1, 0};
    double m_focalLength = initialFocalLength;
};

// Rotates v about the unit axis by angle radians, counter-clockwise seen
// from the axis tip.
Vec3d rotated(Vec3d v, Vec3d axis, double angle);
