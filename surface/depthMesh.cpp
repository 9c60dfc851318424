#include "surface/depthMesh.h"

#include "surface/serpentineStrip.h"

StripVertex DepthMesh::vertex(std::size_t i) const
{
    const GridPoint &p = points.at(strip.at(i));
    return {p.position(), {0, 0, 0}, p.colour(), {0, 0}};
}

DepthMesh convertDepthMap(const HeightField &map, int heightPosition, const RowProgress &progress)
{
    DepthMesh mesh;
    mesh.points = buildGridPoints(map, heightPosition, progress);
    if (mesh.points.empty())
        return mesh;
    mesh.width = map.width;
    mesh.height = map.height;
    mesh.normals = buildGridNormals(map, heightPosition / 256.0);
    mesh.strip = buildSerpentineStrip(map.width, map.height);
    return mesh;
}
