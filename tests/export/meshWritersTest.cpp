/*
 * Checks the OBJ, ASCII STL and binary STL writers for indexed meshes in several independent ways.
 * A small mesh made by hand is compared byte for byte, full grids are compared with the output of
 * the grid writers, and a random mesh is parsed back from the written text and records. The output
 * goes into a string in most tests, and the file writers are then held to the same bytes. Indices
 * must be valid before anything is written, so a bad one may leave neither bytes nor a file.
 */
#include "exportFixtures.h"
#include "obj/meshObjWriter.h"
#include "obj/objWriter.h"
#include "output/facetNormal.h"
#include "stl/gridTables.h"
#include "stl/meshStlAsciiWriter.h"
#include "stl/meshStlBinaryWriter.h"
#include "stl/stlAsciiWriter.h"
#include "stl/stlBinaryWriter.h"
#include "tests/support/scratchFolder.h"

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <cmath>
#include <cstring>
#include <sstream>

namespace {

enum class Format { Obj, StlAscii, StlBinary };
constexpr Format kFormats[] = {Format::Obj, Format::StlAscii, Format::StlBinary};

// The solid is named "hand" here and in gridBytes, so that the ASCII outputs of both can be equal.
// An empty progress function is the default and means no reports are wanted.
std::string meshBytes(Format format, const TriangleMesh &mesh,
                      const std::function<void(double)> &progress = {})
{
    StringSink sink;
    switch (format) {
    case Format::Obj: writeMeshObj(mesh, sink, progress); break;
    case Format::StlAscii: writeMeshStlAscii(mesh, "hand", sink, progress); break;
    case Format::StlBinary: writeMeshStlBinary(mesh, sink, progress); break;
    }
    return sink.bytes;
}

// The OBJ writer takes the height map itself, while the STL writers take the tables filled from
// it.
std::string gridBytes(Format format, const HeightField &map)
{
    StringSink sink;
    GridTables tables;
    FillGridTables(tables, map);
    switch (format) {
    case Format::Obj: writeObj(map, sink); break;
    case Format::StlAscii: writeStlAscii(tables, "hand", sink); break;
    case Format::StlBinary: writeStlBinary(tables, sink); break;
    }
    return sink.bytes;
}

// The full grid as an indexed mesh, cells split as the grid writers split them.
TriangleMesh gridMesh(const HeightField &map)
{
    // Vertices are added row by row, so the pixel at column c of row r gets index r * width + c,
    // on which the triangles below rely.
    TriangleMesh mesh;
    for (int r = 0; r < map.height; ++r)
        for (int c = 0; c < map.width; ++c)
            mesh.vertices.push_back({float(c), float(r), float(map.at(c, r))});
    const auto w = std::uint32_t(map.width);
    // Written as r + 1 < height rather than r < height - 1, since the unsigned subtraction would
    // wrap around for a height of 0. A width or height of 1 gives no triangles.
    for (std::uint32_t r = 0; r + 1 < std::uint32_t(map.height); ++r)
        for (std::uint32_t c = 0; c + 1 < w; ++c) {
            // The corners in 0-based form: in a grid 3 wide, the cell at row 0, column 1 has tl =
            // 1 and gives 1 2 4 and 2 5 4. The order of corners and triangles must stay that of
            // the grid writers, or the byte comparison fails.
            const std::uint32_t tl = r * w + c;
            mesh.triangles.push_back({tl, tl + 1, tl + w});
            mesh.triangles.push_back({tl + 1, tl + w + 1, tl + w});
        }
    return mesh;
}

// Awkward numbers in every position: -0, fractions, a float that is not
// the integer it was made from, 2^24 + 2 (whole, past the exact range).
// The facets' normals are +z, +x, none (no area) and +z.
TriangleMesh handMesh()
{
    // The last triangle's corners share the height -2.5, so its normal is exactly +z although its
    // coordinates range from 0.1 to over 1e8.
    return {{{0, 0, 0},
             {2, 0, 0},
             {0, 2, 0},
             {-0.0f, 0.5f, 1.25f},
             {0.1f, -3, -2.5f},
             {123456789.0f, 1e-7f, -2.5f},
             {-0.0f, 16777218.0f, -2.5f}},
            {{0, 1, 2}, {0, 2, 3}, {1, 1, 2}, {4, 5, 6}}};
}

// Copies the floats as they lie in memory, signs of zero included. STL is little-endian, so the
// expected bytes are right on a little-endian machine.
void appendFloats(std::string &bytes, std::initializer_list<float> values)
{
    for (float v : values)
        bytes.append(reinterpret_cast<const char *>(&v), 4);
}

// Advances the caller's state and returns it. The unsigned multiplication wraps modulo 2^32, so a
// given seed yields the same sequence on any platform.
std::uint32_t lcg(std::uint32_t &state) { return state = state * 1664525u + 1013904223u; }

// Random corners with fractions and signs, random triangles over them.
TriangleMesh randomMesh(std::size_t vertices, std::size_t triangles, std::uint32_t seed)
{
    TriangleMesh mesh;
    // The upper 24 bits, less 2^23, lie between -8388608 and 8388607. Divided by 4096 they give
    // steps of 1/4096 from -2048 to just under 2048, which a float holds exactly.
    auto coordinate = [&] { return float(int(lcg(seed) >> 8) - (1 << 23)) / 4096.0f; };
    for (std::size_t i = 0; i < vertices; ++i)
        mesh.vertices.push_back({coordinate(), coordinate(), coordinate()});
    // The state grows by 3 modulo 4 at each step, for example 1, 0, 3. With a vertex count
    // divisible by 4, as in the calls below, the three indices of a triangle therefore differ;
    // another count could repeat a vertex and give a triangle without area. The braces fix the
    // order of the three calls.
    for (std::size_t i = 0; i < triangles; ++i)
        mesh.triangles.push_back({lcg(seed) % std::uint32_t(vertices),
                                  lcg(seed) % std::uint32_t(vertices),
                                  lcg(seed) % std::uint32_t(vertices)});
    return mesh;
}

// -?(0|[1-9][0-9]*)(\.[0-9]*[1-9])?: positional, no exponent, no leading or
// trailing zeros.
bool isPlainDecimal(const std::string &token)
{
    std::size_t i = token.starts_with('-') ? 1 : 0;
    const std::size_t intStart = i;
    // The cast is needed because isdigit is undefined for negative char values.
    while (i < token.size() && std::isdigit(static_cast<unsigned char>(token[i])))
        ++i;
    const std::size_t intLength = i - intStart;
    // Refuses ".5", which has no digit before the point, and "007"; a single "0" passes.
    if (intLength == 0 || (intLength > 1 && token[intStart] == '0'))
        return false;
    // Whole numbers end here, before the trailing-zero test, so "10" is accepted. "-0" is accepted
    // as well, which is why readFloat tests for it separately.
    if (i == token.size())
        return true;
    // Steps over the point, then refuses "1." for having nothing after it and "1.50" for its last
    // zero.
    if (token[i++] != '.' || i == token.size() || token.back() == '0')
        return false;
    for (; i < token.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(token[i])))
            return false;
    return true;
}

} // namespace

TEST(MeshWriters, HandMadeMeshByteForByte)
{
    // Vertex 3 loses the sign of its -0 in text. 123456789 is not a float; the nearest one,
    // 123456792, is written with its exact digits. Face numbers are the mesh's indices plus 1.
    EXPECT_EQ(meshBytes(Format::Obj, handMesh()),
              crlfLines({"v 0 0 0", "v 2 0 0", "v 0 2 0", "v 0 0.5 1.25", "v 0.1 -3 -2.5",
                         "v 123456792 0.0000001 -2.5", "v 0 16777218 -2.5", "f 1 2 3", "f 1 3 4",
                         "f 2 2 3", "f 5 6 7"}));

    // The triangle that names vertex 1 twice is still written, with a zero normal, so the facets
    // match the mesh's triangles one to one.
    EXPECT_EQ(meshBytes(Format::StlAscii, handMesh()),
              crlfLines({"solid hand",
                         "",
                         "facet normal 0 0 1",
                         "  outer loop",
                         "    vertex 0 0 0",
                         "    vertex 2 0 0",
                         "    vertex 0 2 0",
                         "  endloop",
                         "endfacet",
                         "facet normal 1 0 0",
                         "  outer loop",
                         "    vertex 0 0 0",
                         "    vertex 0 2 0",
                         "    vertex 0 0.5 1.25",
                         "  endloop",
                         "endfacet",
                         "facet normal 0 0 0",
                         "  outer loop",
                         "    vertex 2 0 0",
                         "    vertex 2 0 0",
                         "    vertex 0 2 0",
                         "  endloop",
                         "endfacet",
                         "facet normal 0 0 1",
                         "  outer loop",
                         "    vertex 0.1 -3 -2.5",
                         "    vertex 123456792 0.0000001 -2.5",
                         "    vertex 0 16777218 -2.5",
                         "  endloop",
                         "endfacet",
                         "",
                         "endsolid hand"}));

    // Binary keeps the corners' bits, -0 included.
    std::string binary(80, 'a');
    // The number of triangles, 4, in little-endian order. The length is given because the string
    // contains zero bytes.
    binary.append("\x04\x00\x00\x00", 4);
    // One record is 12 floats, the normal and then three corners, followed by two zero bytes: 50
    // bytes.
    auto record = [&](std::initializer_list<float> floats) {
        appendFloats(binary, floats);
        binary.append(2, '\0');
    };
    record({0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 2, 0});
    record({1, 0, 0, 0, 0, 0, 0, 2, 0, -0.0f, 0.5f, 1.25f});
    record({0, 0, 0, 2, 0, 0, 2, 0, 0, 0, 2, 0});
    record({0, 0, 1, 0.1f, -3, -2.5f, 123456789.0f, 1e-7f, -2.5f, -0.0f, 16777218.0f, -2.5f});
    EXPECT_EQ(meshBytes(Format::StlBinary, handMesh()), binary);
}

TEST(MeshWriters, AnEmptyMeshGivesTheFramesOnly)
{
    EXPECT_EQ(meshBytes(Format::Obj, {}), "");
    // The blank line after the opening and the one before the closing line both stay, so two of
    // them meet here.
    EXPECT_EQ(meshBytes(Format::StlAscii, {}), crlfLines({"solid hand", "", "", "endsolid hand"}));
    EXPECT_EQ(meshBytes(Format::StlBinary, {}), std::string(80, 'a') + std::string(4, '\0'));
}

// The grid writers are the reference: the full grid as an indexed mesh must
// give their bytes in every format, normals included. 1 x 5 and 5 x 1 have
// vertices and no triangles; 700 x 300 crosses the output buffer.
class MeshWritersOnGrids : public testing::TestWithParam<std::pair<int, int>> {};

TEST_P(MeshWritersOnGrids, MatchTheGridWriters)
{
    const HeightField map = roughMap(GetParam().first, GetParam().second);
    const TriangleMesh mesh = gridMesh(map);
    // The strings are compared inside EXPECT_TRUE so that a mismatch does not print them: the
    // binary file for 700 x 300 holds 418002 facets and is about 20 MB long.
    for (Format format : kFormats)
        EXPECT_TRUE(meshBytes(format, mesh) == gridBytes(format, map)) << int(format);
}

INSTANTIATE_TEST_SUITE_P(Grids, MeshWritersOnGrids,
                         testing::Values(std::pair{2, 2}, std::pair{1, 5}, std::pair{5, 1},
                                         std::pair{97, 61}, std::pair{700, 300}));

// Reads the files back with a parser of their own and checks what a reader
// relies on: counts, corners that read back as the same floats, unit
// normals facing the right-hand way, and numbers without exponents,
// trailing zeros or -0.
TEST(MeshWriters, FilesReadBackAsTheMesh)
{
    // The normal checks below divide by the length of the cross product, so they need a mesh
    // without zero-area triangles. Another seed or size has to keep to that.
    const TriangleMesh mesh = randomMesh(500, 3000, 7);
    // Reading a token skips blanks and line ends, the CR included. If the text runs out, the token
    // is empty and stof throws, which fails the test.
    auto readFloat = [&](std::istream &in) {
        std::string token;
        in >> token;
        EXPECT_TRUE(isPlainDecimal(token)) << token;
        EXPECT_NE(token, "-0");
        return std::stof(token);
    };
    // The cross product of the edges from a to b and from a to c, not scaled to unit length. Its
    // direction follows the order of the corners.
    auto cross = [&](const MeshTriangle &t) {
        const MeshVertex &a = mesh.vertices[t.a], &b = mesh.vertices[t.b], &c = mesh.vertices[t.c];
        const double u[3] = {b.x - a.x, b.y - a.y, b.z - a.z};
        const double v[3] = {double(c.x) - a.x, double(c.y) - a.y, double(c.z) - a.z};
        return std::array<double, 3>{u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2],
                                     u[0] * v[1] - u[1] * v[0]};
    };
    auto checkNormal = [&](const float n[3], const MeshTriangle &t) {
        EXPECT_NEAR(std::sqrt(double(n[0]) * n[0] + double(n[1]) * n[1] + double(n[2]) * n[2]), 1.0,
                    1e-6);
        const auto c = cross(t);
        const double length = std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
        // The cosine of the angle between the written normal and the computed one. A reversed
        // winding would give about -1, so this checks the side as well as the direction.
        EXPECT_GT((n[0] * c[0] + n[1] * c[1] + n[2] * c[2]) / length, 0.99999);
    };
    // Compares values rather than bits, so 0 and -0 count as equal.
    auto sameVertex = [](const float p[3], const MeshVertex &v) {
        return p[0] == v.x && p[1] == v.y && p[2] == v.z;
    };

    std::istringstream obj(meshBytes(Format::Obj, mesh));
    std::string line;
    std::size_t vertices = 0, faces = 0;
    while (std::getline(obj, line)) {
        // getline removes the LF and leaves the CR, which shows that the line ended in CR LF.
        ASSERT_TRUE(line.ends_with('\r'));
        std::istringstream fields(line);
        std::string kind;
        fields >> kind;
        if (kind == "v") {
            ASSERT_EQ(faces, 0u) << "a vertex after the faces";
            // A braced list is evaluated from left to right, so the three reads take x, y and z in
            // file order. Function arguments would not promise that.
            const float p[3] = {readFloat(fields), readFloat(fields), readFloat(fields)};
            EXPECT_TRUE(sameVertex(p, mesh.vertices[vertices++]));
        } else {
            ASSERT_EQ(kind, "f");
            std::uint32_t a, b, c;
            fields >> a >> b >> c;
            const MeshTriangle &t = mesh.triangles[faces++];
            EXPECT_TRUE(a == t.a + 1 && b == t.b + 1 && c == t.c + 1) << line;
        }
    }
    EXPECT_EQ(vertices, mesh.vertices.size());
    EXPECT_EQ(faces, mesh.triangles.size());

    std::istringstream ascii(meshBytes(Format::StlAscii, mesh));
    std::vector<std::array<float, 3>> asciiNormals;
    std::string word;
    // Reads exactly two words, so the solid's name must not contain a blank.
    ascii >> word >> word; // solid hand
    // The loop follows the mesh, not the file. A facet too few or too many is noticed when the
    // next word is not the expected one, at the latest at "endsolid".
    for (const MeshTriangle &t : mesh.triangles) {
        ascii >> word;
        ASSERT_EQ(word, "facet");
        ascii >> word;
        float n[3] = {readFloat(ascii), readFloat(ascii), readFloat(ascii)};
        checkNormal(n, t);
        asciiNormals.push_back({n[0], n[1], n[2]});
        // Skips "outer loop". After the corners, two words are read again, "endloop" and
        // "endfacet", and the second is checked.
        ascii >> word >> word;
        for (std::uint32_t corner : {t.a, t.b, t.c}) {
            ascii >> word;
            ASSERT_EQ(word, "vertex");
            const float p[3] = {readFloat(ascii), readFloat(ascii), readFloat(ascii)};
            EXPECT_TRUE(sameVertex(p, mesh.vertices[corner]));
        }
        ascii >> word >> word;
        ASSERT_EQ(word, "endfacet");
    }
    ascii >> word;
    EXPECT_EQ(word, "endsolid");

    const std::string binary = meshBytes(Format::StlBinary, mesh);
    ASSERT_EQ(binary.size(), 84 + 50 * mesh.triangles.size());
    std::uint32_t count;
    std::memcpy(&count, binary.data() + 80, 4);
    EXPECT_EQ(count, mesh.triangles.size());
    for (std::size_t i = 0; i < mesh.triangles.size(); ++i) {
        float record[12];
        // Copied with memcpy because a record starts at 84 + 50 * i, which is not always a
        // multiple of 4. The 48 bytes leave out the record's last two.
        std::memcpy(record, binary.data() + 84 + 50 * i, sizeof record);
        const MeshTriangle &t = mesh.triangles[i];
        checkNormal(record, t);
        // Both formats must carry the same normal: the decimal text has to read back as exactly
        // the float stored in the binary file.
        EXPECT_TRUE(record[0] == asciiNormals[i][0] && record[1] == asciiNormals[i][1] &&
                    record[2] == asciiNormals[i][2]);
        EXPECT_TRUE(sameVertex(record + 3, mesh.vertices[t.a]) &&
                    sameVertex(record + 6, mesh.vertices[t.b]) &&
                    sameVertex(record + 9, mesh.vertices[t.c]));
    }
}

TEST(MeshWriters, ReportProgressUpToTheEnd)
{
    // Large enough for a writer to report more than three times on the way.
    const TriangleMesh mesh = randomMesh(30000, 200000, 3);
    for (Format format : kFormats) {
        std::vector<double> seen;
        meshBytes(format, mesh, [&](double f) { seen.push_back(f); });
        ASSERT_GT(seen.size(), 3u);
        EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end())) << int(format);
        // The first report comes after some work is done, so it is above 0, and the last one must
        // reach 1.
        EXPECT_GT(seen.front(), 0.0);
        EXPECT_DOUBLE_EQ(seen.back(), 1.0);
    }
}

// A triangle naming a missing vertex is refused before a byte is written,
// and the file writers create nothing.
class MeshFileWriters : public ScratchFolder, public testing::WithParamInterface<Format> {};

TEST_P(MeshFileWriters, RefuseABadIndexBeforeWriting)
{
    TriangleMesh mesh = handMesh();
    // handMesh has vertices 0 to 6, so 7 is the first index out of range. The triangle comes last,
    // so a writer that checked while writing would already have put out the others.
    mesh.triangles.push_back({0, 1, 7});
    StringSink sink;
    EXPECT_THROW(
        {
            switch (GetParam()) {
            case Format::Obj: writeMeshObj(mesh, sink); break;
            case Format::StlAscii: writeMeshStlAscii(mesh, "hand", sink); break;
            case Format::StlBinary: writeMeshStlBinary(mesh, sink); break;
            }
        },
        std::invalid_argument);
    EXPECT_EQ(sink.bytes, "");

    bool created = false;
    // The first callback sets the flag if the writer reports a created file; the second is left
    // empty.
    const ExportEvents events{[&] { created = true; }, {}};
    const std::string target = path("bad.out");
    // A try block instead of EXPECT_THROW, because the message is examined too: it has to name the
    // offending index. An exception of another type would fail the test by itself.
    try {
        switch (GetParam()) {
        case Format::Obj: writeMeshObjFile(mesh, target, events); break;
        case Format::StlAscii: writeMeshStlAsciiFile(mesh, target, events); break;
        case Format::StlBinary: writeMeshStlBinaryFile(mesh, target, events); break;
        }
        ADD_FAILURE() << "nothing thrown";
    } catch (const std::invalid_argument &error) {
        EXPECT_NE(std::string(error.what()).find("vertex 7"), std::string::npos) << error.what();
    }
    EXPECT_FALSE(created);
    // The scratch folder must stay empty, with neither the target nor a temporary file in it.
    EXPECT_TRUE(names().empty());
}

// The file holds the bytes written into memory; the ASCII solid is named
// after the path, as the grid writer names it.
TEST_P(MeshFileWriters, WriteTheSameBytesAsIntoMemory)
{
    // 200000 triangles make 10000084 bytes of binary STL, so the file is far larger than the small
    // cases above.
    const TriangleMesh mesh = randomMesh(20000, 200000, 11);
    const std::string target = path("mesh.out");
    StringSink memory;
    switch (GetParam()) {
    case Format::Obj:
        writeMeshObjFile(mesh, target);
        writeMeshObj(mesh, memory);
        break;
    case Format::StlAscii:
        writeMeshStlAsciiFile(mesh, target);
        // The solid's name is part of the bytes, so the copy in memory must be given the same
        // path.
        writeMeshStlAscii(mesh, target, memory);
        break;
    case Format::StlBinary:
        writeMeshStlBinaryFile(mesh, target);
        writeMeshStlBinary(mesh, memory);
        break;
    }
    EXPECT_TRUE(read(target) == memory.bytes);
    // The finished file must be the one thing in the folder, with no temporary file beside it.
    EXPECT_EQ(names(), std::vector<std::string>{"mesh.out"});
}

INSTANTIATE_TEST_SUITE_P(Formats, MeshFileWriters, testing::ValuesIn(kFormats),
                         [](const testing::TestParamInfo<Format> &info) {
                             // GoogleTest appends this to the test's name, so it must be unique
                             // and made of letters, digits and underscores.
                             return std::string(info.param == Format::Obj        ? "Obj"
                                                : info.param == Format::StlAscii ? "StlAscii"
                                                                                 : "StlBinary");
                         });

// The fast path for whole numbers gives formatFloat's text across the
// exact range and its edges.
TEST(MeshWriters, CoordinatesAreWrittenAsFormatFloatWritesThem)
{
    // From 2^24 = 16777216 on, floats no longer hold all whole numbers. 2147483648 is one more
    // than a 32-bit int can hold, while its negative just fits. 8388607.5 lies right below 2^23,
    // from where floats have no fractions.
    const float values[] = {0.0f,         -0.0f,       1.0f,         -1.0f,       16777215.0f,
                            -16777215.0f, 16777216.0f, -16777216.0f, 16777218.0f, 2147483648.0f,
                            1e20f,        0.5f,        -1e-30f,      8388607.5f,  -2147483648.0f};
    TriangleMesh mesh;
    std::string expected;
    for (float v : values) {
        // The value stands in all three places, so x, y and z are each checked. With no triangles
        // the OBJ text is just these vertex lines.
        mesh.vertices.push_back({v, v, v});
        expected += "v " + floatText(v) + " " + floatText(v) + " " + floatText(v) + "\r\n";
    }
    EXPECT_EQ(meshBytes(Format::Obj, mesh), expected);
}
