// A depth photo's surface in the camera's space: the image-space mesh of
// its depth, each vertex unprojected, the triangles torn across depth edges
// dropped.
//
// Camera space is OpenCV's: X right, Y down, Z forward along the optical
// axis, in metres: X = (u - cx) Z / fx, Y = (v - cy) Z / fy. Triangles are
// counter-clockwise seen from the camera.
#pragma once

#include "camera/metricDepth.h"
#include "heightfield/heightField.h"
#include "trimesh/triangleMesh.h"

// The field to mesh in image space: the z-depth in stored units (z / the
// scale) at every pixel with a depth, the others marked missing; so an
// adaptive bound is in stored depth units at every pixel.
HeightField imageSpaceField(const MetricDepth &depth);

// imageMesh's vertices at pixel positions (x = column, y = row) taken to
// camera space; with cuts, triangles across a depth edge dropped (see
// DepthCamera's maxDepthJump and maxViewAngle) and the vertices no triangle
// keeps left out.
TriangleMesh cameraSurface(const MetricDepth &depth, const TriangleMesh &imageMesh,
                           const DepthCamera &camera);

// Every pixel with a depth as a point, row by row, no triangles.
TriangleMesh cameraPoints(const MetricDepth &depth);

// A camera-space mesh laid out for the GLB writer, which swaps y and z and
// reverses windings: its file then has glTF's camera frame (X right, Y up,
// looking down -Z), the triangles still facing the camera.
TriangleMesh forGlbWriter(TriangleMesh mesh);
