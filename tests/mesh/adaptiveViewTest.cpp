// The adaptive mesh as the viewer holds it and the error map's distances,
// against hand-made meshes whose distances are known exactly.
#include "adaptive/adaptiveMesher.h"
#include "heightfield/heightFieldOps.h"
#include "surface/errorMap.h"
#include "surface/indexedSurface.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

namespace {

HeightField byteMap(int width, int height, std::uint8_t (*h)(int, int))
{
    HeightField map{width, height, std::vector<std::uint8_t>(std::size_t(width) * height)};
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; ++c)
            map.heights[map.index(c, r)] = h(c, r);
    return map;
}

// The two triangles over the whole map, at the corner heights.
TriangleMesh corners(const HeightField &map)
{
    const float w = float(map.width - 1), h = float(map.height - 1);
    return {{{0, 0, map.heightFloat(0, 0)},
             {w, 0, map.heightFloat(map.width - 1, 0)},
             {0, h, map.heightFloat(0, map.height - 1)},
             {w, h, map.heightFloat(map.width - 1, map.height - 1)}},
            {{0, 1, 2}, {1, 3, 2}}};
}

TEST(SurfaceDistances, AreExactOverHandMadeMeshes)
{
    // A spike of 10 over a flat 5 x 5 map of 100: the flat pair of triangles
    // misses it by its height and meets every other sample.
    const HeightField spike =
        byteMap(5, 5, [](int c, int r) { return std::uint8_t(c == 2 && r == 2 ? 110 : 100); });
    const std::vector<float> d = surfaceDistances(spike, corners(spike));
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 5; ++c)
            EXPECT_EQ(d[spike.index(c, r)], c == 2 && r == 2 ? 10.0f : 0.0f) << c << "," << r;
    EXPECT_EQ(largestDistance(d), 10.0);

    // A tilted plane is met everywhere, the diagonal included.
    const HeightField plane =
        byteMap(9, 7, [](int c, int r) { return std::uint8_t(3 * c + 2 * r); });
    for (float x : surfaceDistances(plane, corners(plane)))
        EXPECT_EQ(x, 0.0f);
    // A ridge in the middle column over a flat pair of triangles.
    const HeightField ridge =
        byteMap(9, 2, [](int c, int) { return std::uint8_t(c == 4 ? 8 : 0); });
    EXPECT_EQ(largestDistance(surfaceDistances(ridge, corners(ridge))), 8.0);

    // One triangle leaves half the map uncovered: those samples are NaN.
    TriangleMesh half = corners(spike);
    half.triangles.pop_back();
    const std::vector<float> partial = surfaceDistances(spike, half);
    EXPECT_TRUE(std::isnan(partial[spike.index(4, 4)]));
    EXPECT_EQ(partial[spike.index(0, 0)], 0.0f);
    EXPECT_EQ(partial[spike.index(4, 0)], 0.0f); // on the shared diagonal
    EXPECT_TRUE(std::isinf(largestDistance(partial)));
}

TEST(SurfaceDistances, DoNotDependOnTheThreadCount)
{
    HeightField map{300, 260, std::vector<std::uint8_t>(300 * 260)};
    std::mt19937 random(3);
    for (auto &h : map.heights)
        h = std::uint8_t(random() % 256);
    const TriangleMesh mesh = meshAdaptive(map, {40, 1, {}});
    const std::vector<float> one = surfaceDistances(map, mesh, 1);
    EXPECT_EQ(surfaceDistances(map, mesh, 7), one);
    // Whatever the mesher made, it keeps its bound and covers every sample.
    EXPECT_LE(largestDistance(one), 40.0);
}

TEST(ErrorColour, RampsFromTheGreyToFullRed)
{
    struct Case {
        std::uint8_t grey;
        float distance;
        double bound;
        int r, g, b;
    };
    const Case cases[] = {
        {100, 0, 2, 100, 100, 100}, {100, 1, 2, 178, 50, 50},       {100, 2, 2, 255, 0, 0},
        {100, 9, 2, 255, 0, 0},     {0, NAN, 2, 255, 0, 0},         {70, 0, 0, 70, 70, 70},
        {70, 0.5f, 0, 255, 0, 0},   {255, 0.25f, 1, 255, 191, 191},
    };
    for (const Case &c : cases) {
        std::uint8_t rgba[4];
        errorColour(c.grey, c.distance, c.bound, rgba);
        EXPECT_EQ((std::vector<int>{rgba[0], rgba[1], rgba[2], rgba[3]}),
                  (std::vector<int>{c.r, c.g, c.b, 255}))
            << int(c.grey) << " " << c.distance << " " << c.bound;
    }
}

TEST(IndexedSurface, VerticesAreTheGridPointsOfTheirSamples)
{
    HeightField wide{7, 5, {}, SampleDepth::U16, std::vector<std::uint16_t>(35)};
    for (std::size_t i = 0; i < wide.wide.size(); ++i)
        wide.wide[i] = std::uint16_t(i * 1871 + 5);
    const HeightField narrow = byteMap(7, 5, [](int c, int r) { return std::uint8_t(c * 30 + r); });
    for (const HeightField *map : {&narrow, static_cast<const HeightField *>(&wide)}) {
        const std::vector<GridPoint> grid = buildGridPoints(*map, 77);
        TriangleMesh mesh = corners(*map);
        mesh.vertices.push_back({3, 2, 0}); // unused, still placed
        const IndexedSurface surface = buildIndexedSurface(*map, mesh, 77);
        ASSERT_EQ(surface.vertexCount(), mesh.vertices.size());
        EXPECT_EQ(surface.triangleCount(), std::size_t(2));
        for (std::size_t v = 0; v < mesh.vertices.size(); ++v) {
            const GridPoint &p = surface.points[v];
            const GridPoint &q = grid[map->index(int(mesh.vertices[v].x), int(mesh.vertices[v].y))];
            EXPECT_EQ(std::vector<float>({p.x, p.y, p.z}), std::vector<float>({q.x, q.y, q.z}));
            EXPECT_EQ(0, std::memcmp(p.rgba, q.rgba, 4));
        }
        // The unused vertex has no area around it: it faces straight up.
        EXPECT_EQ(surface.normals[4].y, 32767);
    }
}

TEST(IndexedSurface, NormalsOfAPlaneAreTheGridsAndFaceUp)
{
    const HeightField plane =
        byteMap(9, 9, [](int c, int r) { return std::uint8_t(5 * c + 3 * r); });
    const IndexedSurface surface = buildIndexedSurface(plane, corners(plane), 200);
    const GridNormalTable grid = buildGridNormals(plane, 200 / 256.0);
    const GridNormal &inner = grid[plane.index(4, 4)];
    for (const GridNormal &n : surface.normals) {
        EXPECT_NEAR(n.x, inner.x, 2);
        EXPECT_NEAR(n.y, inner.y, 2);
        EXPECT_NEAR(n.z, inner.z, 2);
    }
    EXPECT_LT(inner.x, 0); // rising to the right leans the normal left
}

TEST(IndexedSurface, RejectsMeshesOutsideTheMap)
{
    const HeightField map = byteMap(4, 4, [](int, int) { return std::uint8_t(1); });
    TriangleMesh off = corners(map);
    off.vertices[3].x = 4;
    EXPECT_THROW(buildIndexedSurface(map, off, 1), std::invalid_argument);
    TriangleMesh between = corners(map);
    between.vertices[3].y = 2.5f;
    EXPECT_THROW(buildIndexedSurface(map, between, 1), std::invalid_argument);
    TriangleMesh dangling = corners(map);
    dangling.triangles[1].c = 4;
    EXPECT_THROW(buildIndexedSurface(map, dangling, 1), std::invalid_argument);
    EXPECT_THROW(surfaceDistances(map, dangling), std::invalid_argument);
}

} // namespace
