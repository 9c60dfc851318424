#include "viewer/camera.h"

#include <algorithm>
#include <numbers>

namespace {

constexpr double poleMargin = 0.025;
constexpr double degree = std::numbers::pi / 180.0;

Vec3d normalised(Vec3d v) { return (1.0 / length(v)) * v; }

} // namespace

Vec3d rotated(Vec3d v, Vec3d axis, double angle)
{
    // Rodrigues' formula
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    return c * v + s * cross(axis, v) + (dot(axis, v) * (1 - c)) * axis;
}

void Camera::orbit(double pitchDelta, double turnDelta)
{
    const Vec3d v = m_position - m_target;
    const double dist = length(v);
    const Vec3d n = (1.0 / dist) * v;
    Vec3d right = cross(m_up, n);
    right = length(right) < 0.001 ? Vec3d{1, 0, 0} : normalised(right);
    // Rounding can take the cosine a hair outside [-1, 1], where acos is NaN.
    const double pitch = std::acos(std::clamp(dot(m_up, n), -1.0, 1.0));
    const double newPitch =
        std::clamp(pitch + pitchDelta * degree, poleMargin, std::numbers::pi - poleMargin);
    const Vec3d direction = rotated(rotated(m_up, right, newPitch), m_up, turnDelta * degree);
    m_position = m_target + dist * direction;
}

Frustum Camera::frustum(int width, int height) const
{
    // tan(half angle) = pixels * 25.4 / (4 * 96 * f)
    const double tanHalfV = height * 25.4 / (4 * 96 * m_focalLength);
    const double tanHalfH = width * 25.4 / (4 * 96 * m_focalLength);
    const double nearPlane = m_focalLength * 2 * 96 / (25.4 * std::max(width, height)) * 0.1;
    return {-nearPlane * tanHalfH, nearPlane * tanHalfH, -nearPlane * tanHalfV,
            nearPlane * tanHalfV, nearPlane};
}

Matrix4 Camera::projectionMatrix(int width, int height) const
{
    // glFrustum with the far plane taken to infinity.
    const Frustum f = frustum(width, height);
    const double n = f.nearPlane;
    Matrix4 m{};
    m[0] = 2 * n / (f.right - f.left);
    m[5] = 2 * n / (f.top - f.bottom);
    m[8] = (f.right + f.left) / (f.right - f.left);
    m[9] = (f.top + f.bottom) / (f.top - f.bottom);
    m[10] = -1;
    m[11] = -1;
    m[14] = -2 * n;
    return m;
}

Matrix4 Camera::viewMatrix() const
{
    const Vec3d forward = normalised(m_target - m_position);
    const Vec3d side = normalised(cross(forward, m_up));
    const Vec3d up = cross(side, forward);
    Matrix4 m{};
    m[0] = side.x;
    m[4] = side.y;
    m[8] = side.z;
    m[1] = up.x;
    m[5] = up.y;
    m[9] = up.z;
    m[2] = -forward.x;
    m[6] = -forward.y;
    m[10] = -forward.z;
    m[12] = -dot(side, m_position);
    m[13] = -dot(up, m_position);
    m[14] = dot(forward, m_position);
    m[15] = 1;
    return m;
}
