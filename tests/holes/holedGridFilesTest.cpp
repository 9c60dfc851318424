// The grid files of maps with samples without a height, in every grid
// format, read back by readers that share no code with the writers: every
// triangle half of a valid cell at the map's heights, each valid cell
// covered once, and the indexed formats holding no vertex that no triangle
// uses. A mask in which every sample is valid writes today's bytes.
#include "cellCoverage.h"
#include "holeMaps.h"
#include "meshfile/meshFile.h"
#include "tests/support/meshFileReader.h"
#include "tests/support/scratchFolder.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// What a file holds, in sample coordinates; vertices and used for the
// indexed formats.
struct Contents {
    std::vector<SampleTriangle> triangles;
    std::vector<SamplePoint> vertices;
    // Runs parallel to vertices: used[v] turns true once some triangle names vertex v.
    std::vector<bool> used;
};

SamplePoint point(const std::array<float, 3> &p) { return {p[0], p[1], p[2]}; }

// Resolves each index triple into corner positions for the coverage check and marks the vertices
// it meets, so those left unmarked are in no triangle.
Contents indexed(std::vector<SamplePoint> vertices,
                 const std::vector<std::array<std::uint32_t, 3>> &triangles)
{
    Contents contents;
    contents.used.assign(vertices.size(), false);
    for (const auto &t : triangles) {
        // at() throws on an index past the last vertex, which also keeps the unchecked used[v]
        // below in range, as both vectors have the same length.
        contents.triangles.push_back({vertices.at(t[0]), vertices.at(t[1]), vertices.at(t[2])});
        for (std::uint32_t v : t)
            contents.used[v] = true;
    }
    // Moved only after the loop, which still copies corners out of vertices.
    contents.vertices = std::move(vertices);
    return contents;
}

// Leaves vertices and used empty, since a facet list has no shared vertices; the per-vertex checks
// then have nothing to loop over.
Contents facets(const std::vector<FileFacet> &read)
{
    Contents contents;
    for (const FileFacet &f : read)
        contents.triangles.push_back(
            {point(f.corners[0]), point(f.corners[1]), point(f.corners[2])});
    return contents;
}

Contents readBackFile(ExportFormat format, const std::string &bytes)
{
    switch (format) {
    case ExportFormat::Obj: {
        const ReadMesh mesh = readObj(bytes);
        std::vector<SamplePoint> vertices;
        for (const auto &v : mesh.vertices)
            vertices.push_back(point(v));
        return indexed(vertices, mesh.triangles);
    }
    case ExportFormat::StlAscii: return facets(readStlAsciiFacets(bytes));
    case ExportFormat::StlBinary: return facets(readStlBinaryFacets(bytes));
    case ExportFormat::Ply: {
        const ReadMesh mesh = readPly(bytes);
        std::vector<SamplePoint> vertices;
        for (const auto &v : mesh.vertices)
            vertices.push_back(point(v));
        return indexed(vertices, mesh.triangles);
    }
    case ExportFormat::Glb: {
        // Y-up: (column, height, row), each triangle turned over.
        const ReadMesh mesh = readGlb(bytes);
        std::vector<SamplePoint> vertices;
        // Swapping the last two coordinates back gives (column, row, height), but it also mirrors
        // the mesh and so reverses each triangle's winding.
        for (const auto &v : mesh.vertices)
            vertices.push_back({v[0], v[2], v[1]});
        std::vector<std::array<std::uint32_t, 3>> triangles;
        // Exchanging two corners restores the winding. Corners (0, 0), (0, 1), (1, 0) give twice
        // the area as -1, which checkCellCoverage rejects; as (0, 0), (1, 0), (0, 1) they give 1.
        for (const auto &t : mesh.triangles)
            triangles.push_back({t[0], t[2], t[1]});
        return indexed(vertices, triangles);
    }
    default: break;
    }
    throw std::logic_error("not a grid format");
}

// Each format listed here needs a case in readBackFile, which throws std::logic_error for the
// rest.
constexpr ExportFormat kGridFormats[] = {ExportFormat::Obj, ExportFormat::StlAscii,
                                         ExportFormat::StlBinary, ExportFormat::Ply,
                                         ExportFormat::Glb};

// Serves both TEST_P and TEST_F tests; only the TEST_P ones have a parameter, so the helper takes
// its map as an argument instead of calling GetParam.
class HoledGridFiles : public ScratchFolder, public testing::WithParamInterface<HoleMap> {
protected:
    // Returns the bytes of the written file. An exception from the writer passes through to the
    // caller before anything is read.
    std::string write(ExportFormat format, const HeightField &map)
    {
        const std::string file = path("out" + std::string(suffixOf(format)));
        // New tables for each call, so nothing in them carries over from another map or format.
        GridTables tables;
        writeExportFile({format, {}, {}, "map"}, map, nullptr, file, {}, tables);
        return read(file);
    }
};

} // namespace

TEST_P(HoledGridFiles, CoverTheValidCellsOnly)
{
    const HeightField &map = GetParam().map;
    for (const ExportFormat format : kGridFormats) {
        SCOPED_TRACE(std::string(suffixOf(format)));
        const Contents contents = readBackFile(format, write(format, map));
        // The check returns an empty string on success, so a failure prints the first fault it
        // found.
        EXPECT_EQ(checkCellCoverage(map, contents.triangles), "");
        for (std::size_t v = 0; v < contents.vertices.size(); ++v) {
            EXPECT_TRUE(contents.used[v]) << "vertex " << v << " is in no triangle";
            for (double coordinate : contents.vertices[v])
                EXPECT_TRUE(std::isfinite(coordinate)) << "vertex " << v;
        }
    }
}

// The map's name becomes part of the test name, so it must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(Maps, HoledGridFiles, testing::ValuesIn(holeMaps()),
                         [](const auto &info) { return info.param.name; });

TEST_F(HoledGridFiles, AMaskWithEverySampleValidWritesTheSameBytes)
{
    for (const SampleDepth depth : {SampleDepth::U8, SampleDepth::U16, SampleDepth::F32}) {
        const HeightField plain = rampOf(6, 5, depth);
        // An empty set of holes still fills validity with ones, whereas plain has no mask at all,
        // so the two fields differ only in that.
        const HeightField masked = withHoles(plain, {});
        // Both calls use the same path, but each returns its bytes as a string before the other
        // begins.
        for (const ExportFormat format : kGridFormats)
            EXPECT_EQ(write(format, masked), write(format, plain))
                << suffixOf(format) << " at depth " << int(depth);
    }
}

TEST_F(HoledGridFiles, AMapWithoutAHeightIsRefusedAndWritesNothing)
{
    const HeightField none = withHoles(rampOf(4, 3, SampleDepth::U8), {{0, 0},
                                                                       {1, 0},
                                                                       {2, 0},
                                                                       {3, 0},
                                                                       {0, 1},
                                                                       {1, 1},
                                                                       {2, 1},
                                                                       {3, 1},
                                                                       {0, 2},
                                                                       {1, 2},
                                                                       {2, 2},
                                                                       {3, 2}});
    // Valid samples, but no cell with four of them.
    const HeightField noCell =
        withHoles(rampOf(3, 3, SampleDepth::F32), {{1, 0}, {1, 2}, {0, 1}, {2, 1}});
    // In noCell the four corners and the centre of the 3 by 3 map stay valid, yet each of its four
    // cells has two missing samples.
    for (const HeightField *map : {&none, &noCell})
        for (const ExportFormat format : kGridFormats) {
            EXPECT_THROW(write(format, *map), std::invalid_argument) << suffixOf(format);
            // Looked at after every format, so a file left behind is reported under the format
            // that wrote it.
            EXPECT_TRUE(names().empty()) << suffixOf(format);
        }
}
