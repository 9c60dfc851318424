#include "surface/depthMesh.h"

#include "surface/serpentineStrip.h"

StripVertex DepthMesh::vertex(std::size_t i) const
{
    const GridPoint &p = points.at(strip.at(i));
    return {p.position(), {0, 0, 0}, p.colour(), {0, 0}};
}

DepthMesh convertDepthMap(const HeightField &map, int heightPosition, const RowProgress &progress,
                          const StepBegun &stepBegun)
{
    const auto begin = [&](ConversionStep step) {
        if (stepBegun)
            stepBegun(step);
    };
    DepthMesh mesh;
    begin(ConversionStep::Points);
    mesh.points = buildGridPoints(map, heightPosition, progress);
    if (mesh.points.empty())
        return mesh;
    mesh.width = map.width;
    mesh.height = map.height;
    begin(ConversionStep::Normals);
    mesh.normals = buildGridNormals(map, heightPosition / 256.0);
    begin(ConversionStep::Strip);
    mesh.strip = buildSerpentineStrip(map.width, map.height);
    return mesh;
}
