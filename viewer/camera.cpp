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

double Camera::unitsPerPixel() const
{
    // One pixel subtends 25.4 / (2 * 96 * f) of tangent; see frustum().
    return length(m_position - m_target) * 25.4 / (2 * 96 * m_focalLength);
}

void Camera::pan(double dx, double dy)
{
    const Vec3d forward = normalised(m_target - m_position);
    const Vec3d side = normalised(cross(forward, m_up));
    const Vec3d up = cross(side, forward);
    const double k = unitsPerPixel();
    // The scene follows the pointer, so the camera moves the other way.
    const Vec3d shift = (-dx * k) * side + (dy * k) * up;
    m_position = m_position + shift;
    m_target = m_target + shift;
}

void Camera::zoomAbout(double factor, double x, double y, int width, int height)
{
    if (!(factor > 0))
        return;
    const double before = m_focalLength;
    setFocalLength(m_focalLength * factor);
    // The point under the pointer lies k * offset from the target on its
    // plane (k = units per pixel); with the new k' it must still, so the
    // target moves by (k - k') * offset: a pan by offset * (k / k' - 1) new pixels.
    const double moved = m_focalLength / before - 1;
    pan(-(x - width / 2.0) * moved, -(y - height / 2.0) * moved);
}

void Camera::fit(Vec3d centre, double radius, int width, int height)
{
    const Vec3d away = m_position - m_target;
    const Vec3d direction = length(away) > 0 ? normalised(away) : Vec3d{0, 0, 1};
    const double tanHalf = std::min(width, height) * 25.4 / (4 * 96 * m_focalLength);
    const double distance = std::max(radius, 1e-6) * std::sqrt(1 + tanHalf * tanHalf) / tanHalf;
    m_target = centre;
    m_position = centre + distance * direction;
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
