/*
 * Converts a height map into points, normals and a strip, announcing each step before it starts.
 * Maps with no-data samples are settled in a copy first, and both routes then share one
 * conversion.
 */
#include "surface/depthMesh.h"

#include "holes/noDataSamples.h"
#include "surface/serpentineStrip.h"
#include "surface/validCellIndices.h"

StripVertex DepthMesh::vertex(std::size_t i) const
{
    // Both lookups are bounds-checked, so a bad strip position or point index throws.
    const GridPoint &p = points.at(strip.at(i));
    return {p.position(), {0, 0, 0}, p.colour(), {0, 0}};
}

namespace {

DepthMesh convertSettled(const HeightField &map, int heightPosition, const RowProgress &progress,
                         const StepBegun &stepBegun)
{
    const auto begin = [&](ConversionStep step) {
        if (stepBegun)
            stepBegun(step);
    };
    DepthMesh mesh;
    begin(ConversionStep::Points);
    mesh.points = buildGridPoints(map, heightPosition, progress);
    // An empty map ends here: width and height stay 0 and the later steps are never announced.
    if (mesh.points.empty())
        return mesh;
    mesh.width = map.width;
    mesh.height = map.height;
    begin(ConversionStep::Normals);
    // The divisor is a double to keep the fraction: a position of 128 gives a slope of 0.5.
    mesh.normals = buildGridNormals(map, heightPosition / 256.0);
    begin(ConversionStep::Strip);
    mesh.holes = map.hasHoles();
    mesh.strip =
        mesh.holes ? buildValidCellTriangles(map) : buildSerpentineStrip(map.width, map.height);
    return mesh;
}

} // namespace

DepthMesh convertDepthMap(const HeightField &map, int heightPosition, const RowProgress &progress,
                          const StepBegun &stepBegun)
{
    if (!hasNoData(map))
        return convertSettled(map, heightPosition, progress, stepBegun);
    // No-data samples stand in at a real height, so the points, colours and
    // normals beside a hole are those of the map's own heights.
    HeightField settled = map;
    // The copy must still report its holes after this, since convertSettled asks it which kind of
    // strip to build.
    settleNoData(settled);
    return convertSettled(settled, heightPosition, progress, stepBegun);
}
