// Which way up the exported models read: each file is read back by the
// tests' own readers, its triangles rasterised z-buffered onto (x, y) as
// seen from above (+z towards the eye, +y up the screen), and the picture
// compared with the lettered map it came from and with that map mirrored.

#include "cliFixture.h"
#include "tests/support/meshFileReader.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

namespace {

using Point = std::array<double, 3>;

// Triangles as corner positions in z-up axes.
using Triangles = std::vector<std::array<Point, 3>>;

Point point(const std::array<float, 3> &p) { return {p[0], p[1], p[2]}; }

template <class Mesh, class Place>
Triangles indexed(const Mesh &mesh, const std::vector<std::array<float, 3>> &at, Place place)
{
    Triangles out;
    for (const auto &t : mesh.triangles)
        out.push_back({place(at[t[0]]), place(at[t[1]]), place(at[t[2]])});
    return out;
}

Triangles facets(const std::vector<FileFacet> &facets)
{
    Triangles out;
    for (const FileFacet &f : facets)
        out.push_back({point(f.corners[0]), point(f.corners[1]), point(f.corners[2])});
    return out;
}

// The model part of a 3MF package, as unzip reads it, parsed here.
Triangles threeMf(const std::string &file)
{
    const std::string command = "unzip -p '" + file + "' 3D/3dmodel.model";
    std::FILE *pipe = popen(command.c_str(), "r");
    if (!pipe)
        throw std::runtime_error("cannot run unzip");
    std::string xml;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        xml.append(buffer, n);
    pclose(pipe);
    // Each <vertex .../> and <triangle .../> element, its attributes by name.
    auto elements = [&](const std::string &tag, auto &&take) {
        for (std::size_t at = xml.find("<" + tag + " "); at != std::string::npos;
             at = xml.find("<" + tag + " ", at + 1)) {
            const std::string element = xml.substr(at, xml.find("/>", at) - at);
            take([&](const std::string &name) {
                const std::size_t start = element.find(" " + name + "=\"") + name.size() + 3;
                return element.substr(start, element.find('"', start) - start);
            });
        }
    };
    std::vector<Point> vertices;
    elements("vertex", [&](auto value) {
        vertices.push_back({std::stod(value("x")), std::stod(value("y")), std::stod(value("z"))});
    });
    Triangles out;
    elements("triangle", [&](auto value) {
        out.push_back({vertices.at(std::stoul(value("v1"))), vertices.at(std::stoul(value("v2"))),
                       vertices.at(std::stoul(value("v3")))});
    });
    return out;
}

double signedArea(const std::array<Point, 3> &t)
{
    return ((t[1][0] - t[0][0]) * (t[2][1] - t[0][1]) - (t[2][0] - t[0][0]) * (t[1][1] - t[0][1])) /
           2;
}

// Heights seen from above at the (width - 1) x (height - 1) cell points,
// row 0 at the top of the screen (the largest y); NaN where no triangle is.
std::vector<double> topView(const Triangles &triangles, int width, int height)
{
    double low[2] = {INFINITY, INFINITY}, high[2] = {-INFINITY, -INFINITY};
    for (const auto &t : triangles)
        for (const Point &p : t)
            for (int k = 0; k < 2; ++k)
                low[k] = std::min(low[k], p[k]), high[k] = std::max(high[k], p[k]);
    const int columns = width - 1, rows = height - 1;
    std::vector<double> view(std::size_t(columns * rows), -INFINITY);
    for (const auto &t : triangles) {
        const double area = signedArea(t);
        if (area == 0)
            continue; // a wall, edge-on from above
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c) {
                // A point inside the cell, off its diagonal and edges.
                const double x = low[0] + (c + 0.3) * (high[0] - low[0]) / columns;
                const double y = high[1] - (r + 0.6) * (high[1] - low[1]) / rows;
                double w[3];
                for (int k = 0; k < 3; ++k) {
                    const Point &a = t[std::size_t((k + 1) % 3)], &b = t[std::size_t((k + 2) % 3)];
                    w[k] = ((b[0] - a[0]) * (y - a[1]) - (x - a[0]) * (b[1] - a[1])) / 2 / area;
                }
                if (w[0] < 0 || w[1] < 0 || w[2] < 0)
                    continue;
                const double z = w[0] * t[0][2] + w[1] * t[1][2] + w[2] * t[2][2];
                double &seen = view[std::size_t(r * columns + c)];
                seen = std::max(seen, z);
            }
    }
    return view;
}

double correlation(const std::vector<double> &a, const std::vector<double> &b)
{
    double ma = 0, mb = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        ma += a[i], mb += b[i];
    ma /= double(a.size()), mb /= double(b.size());
    double ab = 0, aa = 0, bb = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        ab += (a[i] - ma) * (b[i] - mb), aa += (a[i] - ma) * (a[i] - ma),
            bb += (b[i] - mb) * (b[i] - mb);
    return ab / std::sqrt(aa * bb);
}

constexpr int kWidth = 17, kHeight = 23;

// An "F" three pixels to a stroke, high on a low ground: it reads differently mirrored.
std::vector<std::uint8_t> letterMap()
{
    const char *glyph[] = {"#####", "#....", "#....", "####.", "#....", "#....", "#...."};
    std::vector<std::uint8_t> grey(kWidth * kHeight, 30);
    for (int r = 0; r < 21; ++r)
        for (int c = 0; c < 15; ++c)
            if (glyph[r / 3][c / 3] == '#')
                grey[std::size_t((r + 1) * kWidth + c + 1)] = 220;
    return grey;
}

// The picture at the cell points topView samples, rows flipped or not.
std::vector<double> pictureCells(const std::vector<std::uint8_t> &grey, bool mirrored)
{
    std::vector<double> cells;
    for (int r = 0; r + 1 < kHeight; ++r)
        for (int c = 0; c + 1 < kWidth; ++c) {
            const int row = mirrored ? kHeight - 2 - r : r;
            double sum = 0;
            for (int k = 0; k < 4; ++k)
                sum += grey[std::size_t((row + k / 2) * kWidth + c + k % 2)];
            cells.push_back(sum / 4);
        }
    return cells;
}

struct UpCase {
    const char *name;
    const char *options;
    bool northUp; // for the z-up formats; a GLB always is
    bool solid;
};

class NorthUp : public Cli, public testing::WithParamInterface<UpCase> {};

TEST_P(NorthUp, TopViewsReadAsThePictureOrItsMirror)
{
    const UpCase &c = GetParam();
    const std::vector<std::uint8_t> grey = letterMap();
    writePgm("f.pgm", kWidth, kHeight, grey);
    const Outcome r =
        run(std::string(c.options) + " --format obj --format stl --format stl-binary --format ply"
                                     " --format 3mf --format glb f.pgm");
    ASSERT_EQ(r.exitCode, 0) << r.err;

    const auto asIs = [](const std::array<float, 3> &p) { return point(p); };
    // glTF is y-up with +z towards the viewer: z-up is (X, -Z, Y).
    const auto fromGltf = [](const std::array<float, 3> &p) {
        return Point{p[0], -double(p[2]), p[1]};
    };
    const ReadMesh obj = readObj(read(path("f.obj")));
    const ReadMesh ply = readPly(read(path("f.ply"))), glb = readGlb(read(path("f.glb")));
    const std::pair<const char *, Triangles> files[] = {
        {"obj", indexed(obj, obj.vertices, asIs)},
        {"stl", facets(readStlAsciiFacets(read(path("f.stl"))))},
        {"stl-binary", facets(readStlBinaryFacets(read(path("f_bin.stl"))))},
        {"ply", indexed(ply, ply.vertices, asIs)},
        {"3mf", threeMf(path("f.3mf"))},
        {"glb", indexed(glb, glb.vertices, fromGltf)},
    };
    const std::vector<double> picture = pictureCells(grey, false),
                              mirror = pictureCells(grey, true);
    for (const auto &[format, triangles] : files) {
        SCOPED_TRACE(format);
        ASSERT_FALSE(triangles.empty());
        const std::vector<double> view = topView(triangles, kWidth, kHeight);
        for (const double z : view)
            ASSERT_TRUE(std::isfinite(z)) << "a point of the top view no triangle covers";
        const double straight = correlation(view, picture), flipped = correlation(view, mirror);
        const bool northUp = c.northUp || std::string(format) == "glb";
        // The F's stem is the same either way up: its mirror still matches
        // half, the right way round all but the rasterising's blur.
        const double right = northUp ? straight : flipped, wrong = northUp ? flipped : straight;
        EXPECT_GT(right, 0.9) << "matching the picture " << straight << ", its mirror " << flipped;
        EXPECT_LT(wrong, right - 0.3)
            << "matching the picture " << straight << ", its mirror " << flipped;

        // Outward: seen from above the top turns counter-clockwise, a
        // solid's walls are edge-on and its bottom turns clockwise.
        double lowest = INFINITY;
        for (const auto &t : triangles)
            for (const Point &p : t)
                lowest = std::min(lowest, p[2]);
        for (const auto &t : triangles) {
            const bool bottom =
                c.solid && t[0][2] == lowest && t[1][2] == lowest && t[2][2] == lowest;
            const double area = signedArea(t);
            if (bottom)
                ASSERT_LT(area, 0);
            else if (c.solid)
                ASSERT_GE(area, 0);
            else
                ASSERT_GT(area, 0);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Options, NorthUp,
    testing::Values(UpCase{"pixelUnits", "", false, false},
                    UpCase{"pixelUnitsAdaptive", "--mesh adaptive", false, false},
                    UpCase{"northUp", "--north-up", true, false},
                    UpCase{"northUpAdaptive", "--north-up --mesh adaptive", true, false},
                    UpCase{"solid", "--solid", true, true},
                    UpCase{"solidAdaptive", "--solid --mesh adaptive", true, true},
                    UpCase{"size", "--size 50", true, false},
                    UpCase{"height", "--height 10 --mesh adaptive", true, false},
                    UpCase{"sizedSolidAdaptive", "--size 50 --height 5 --solid --mesh adaptive",
                           true, true}),
    [](const testing::TestParamInfo<UpCase> &info) { return info.param.name; });

} // namespace
