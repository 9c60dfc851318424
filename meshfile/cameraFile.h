// The files of a depth photo: its surface (or points) in the camera's space,
// meshed once, then written in each format.
#pragma once

#include "camera/depthCamera.h"
#include "heightfield/heightField.h"
#include "heightfield/heightGrey.h"
#include "meshfile/exportRequest.h"
#include "output/exportEvents.h"
#include "trimesh/triangleMesh.h"

#include <functional>
#include <string>

struct CameraModel {
    TriangleMesh mesh;   // camera space, metres (cameraSurface.h)
    GreyScale grey;      // the grey of a depth, near dark, far light
    double maxError = 0; // an adaptive mesh's bound in stored depth units; 0 for the grid
    bool points = false; // vertices only
};

// map's pixels unprojected: every pixel with a depth as a point, or the
// grid or adaptive image-space mesh unprojected with the edge cuts. Throws
// std::invalid_argument for a camera that fits no picture and
// std::runtime_error when nothing is left.
CameraModel cameraModelOf(const HeightField &map, const DepthCamera &camera,
                          const MeshOptions &mesh,
                          const std::function<void(double)> &progress = {});

// Writes path atomically in format: OBJ, STL, PLY and 3MF in the camera's
// own axes (metres), GLB in glTF's camera frame. Points go only to PLY.
void writeCameraFile(ExportFormat format, const CameraModel &model, const std::string &source,
                     const std::string &path, const ExportEvents &events);

// " (812,314 triangles)" or " (307,200 points)": what a file's Done line gains.
std::string cameraSummary(const CameraModel &model);
