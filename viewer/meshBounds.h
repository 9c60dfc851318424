// The sphere around the mesh the scene shows, for framing it in the view.
#pragma once

#include "viewer/scene.h"

#include <optional>

struct BoundingSphere {
    Vec3d centre;
    double radius = 0;
};

// About the box of the shown mesh's points (strip or indexed), placed where
// the scene draws them; none while the scene shows no mesh.
std::optional<BoundingSphere> shownMeshBounds(const Scene &scene);
