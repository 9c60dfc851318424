// The viewer's scene with its layout settings: ground grid, axes, the three
// axis letters, the hidden point table, the mesh (a strip or indexed
// triangles) and the camera.
#pragma once

#include "viewer/camera.h"
#include "viewer/sceneObjects.h"

struct Scene {
    Scene();

    Rgba background{0, 0, 128 / 255.0f, 1};
    // The mesh is shaded by its normals under one light from the upper
    // left of the view; the grid, axes and letters are never lit.
    bool lighting = false;
    ShadeModel shadeModel = ShadeModel::Smooth;
    // The camera is being dragged: a big mesh is drawn coarse meanwhile.
    bool interacting = false;

    AxesPivot pivot;
    LineGrid grid;
    PointCloud points;
    StripMesh mesh;
    IndexedMesh indexedMesh; // drawn after the strip; the viewer shows one of them
    FlatText textX, textY, textZ;
    Camera camera;
};
