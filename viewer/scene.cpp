/*
 * Sets the starting state: points and meshes hidden, and a letter 0.8 along each axis, X red, Y
 * green and Z blue.
 */
#include "viewer/scene.h"

Scene::Scene()
{
    pivot.visible = false; // its axes are drawn all the same
    points.visible = false;
    mesh.visible = false;
    indexedMesh.visible = false;

    textX.letter = 'X';
    textX.position = {0.8f, 0, 0};
    textX.colour = {1, 0, 0, 1};
    textY.letter = 'Y';
    textY.position = {0, 0.8f, 0};
    textY.colour = {0.196078f, 0.8f, 0.196078f, 1};
    textZ.letter = 'Z';
    textZ.position = {0, 0, 0.8f};
    textZ.colour = {0, 0, 1, 1};
}
