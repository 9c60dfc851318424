// The options of a depth photo: the camera, what its depths mean, the edge
// cuts and the point cloud.
#pragma once

#include "camera/depthCamera.h"

#include <string_view>

// Takes --camera, --fov, --depth-scale, --depth-kind, --baseline,
// --depth-range, --max-depth-jump, --max-view-angle, --keep-edges or
// --points; throws std::invalid_argument with the message for the user.
void parseCameraOption(std::string_view name, std::string_view value, DepthCamera &camera);
