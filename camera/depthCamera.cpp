/*
 * Turns the camera options into the scale and intrinsics that depth conversion needs, throwing
 * rather than correcting a bad value. checkDepthCamera compares options with each other, while
 * intrinsicsOf also needs the picture's size and tests the values it ends up with, given or
 * derived.
 */
#include "camera/depthCamera.h"

#include <cmath>
#include <numbers>
#include <stdexcept>
#include <string>

double depthScaleOf(const DepthCamera &camera, bool sixteenBit)
{
    if (camera.depthScale > 0)
        return camera.depthScale;
    return sixteenBit ? 0.001 : 1;
}

Intrinsics intrinsicsOf(const DepthCamera &camera, int width, int height)
{
    Intrinsics k;
    if (camera.intrinsics)
        k = *camera.intrinsics;
    else {
        // Half the width over the tangent of half the angle: 640 pixels at 90 degrees give 320.
        // Pixels count as square, so fy is the same.
        k.fx = k.fy = width / (2 * std::tan(camera.fov * std::numbers::pi / 360));
        // Pixel centres are whole numbers, so the middle of 640 columns is 319.5.
        k.cx = (width - 1) / 2.0;
        k.cy = (height - 1) / 2.0;
    }
    // The negated tests also refuse NaN; a field of view of 0 gives an infinite length, refused
    // here too.
    if (!(k.fx > 0) || !(k.fy > 0) || !std::isfinite(k.fx) || !std::isfinite(k.fy))
        throw std::invalid_argument("the focal lengths must be above 0 pixels");
    // Cropped pictures may have it outside; farther than a picture's size
    // is a mistyped value, not a camera.
    if (!(k.cx >= -width && k.cx <= 2.0 * width) || !(k.cy >= -height && k.cy <= 2.0 * height))
        throw std::invalid_argument("the principal point (" + std::to_string(k.cx) + ", " +
                                    std::to_string(k.cy) + ") lies far outside the " +
                                    std::to_string(width) + " x " + std::to_string(height) +
                                    " picture");
    return k;
}

void checkDepthCamera(const DepthCamera &camera)
{
    if (!camera.given())
        return;
    if (camera.intrinsics && camera.fov > 0)
        throw std::invalid_argument("--camera and --fov cannot be given together");
    if (camera.kind == DepthKind::Disparity && !(camera.baseline > 0))
        throw std::invalid_argument("--depth-kind disparity needs --baseline B (metres)");
    if (camera.kind == DepthKind::Disparity && !camera.intrinsics)
        throw std::invalid_argument("--depth-kind disparity needs --camera (its FX)");
    if (camera.baseline > 0 && camera.kind != DepthKind::Disparity)
        throw std::invalid_argument("--baseline is for --depth-kind disparity");
}
