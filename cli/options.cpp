/*
 * Turns the argument list into Options, driven by the kOptions table. parseOptions finds the row
 * for an argument, works out its value and calls the row's parse function, which writes into the
 * shared Options or throws std::invalid_argument. Rules that span several options wait until the
 * whole list is read, since options may come in any order. checkDepthPhotoOptions holds the
 * further rules for depth photos and is a separate call on a filled Options; parseOptions does not
 * make it.
 */
#include "cli/options.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <stdexcept>

namespace {

// The option's own name goes unused here, and the parameter called name is the value, such as
// "obj". The signature is the one OptionSpec::parse requires of each function in the table.
void parseFormat(std::string_view, std::string_view name, Options &options)
{
    const std::optional<ExportFormat> format = formatNamed(name);
    if (!format)
        throw std::invalid_argument("unknown format \"" + std::string(name) + "\" (" +
                                    formatNames(", ", " or ") + ")");
    // A repeated format is dropped without an error: obj, stl, obj leaves obj, stl. The list
    // therefore counts distinct formats, which the one-format rule of --output relies on.
    if (std::find(options.formats.begin(), options.formats.end(), *format) == options.formats.end())
        options.formats.push_back(*format);
}

// The stored path doubles as the "already given" mark. That works because an empty path is refused
// below, so an empty output can only mean that the option has not been seen.
void parseOutput(std::string_view, std::string_view path, Options &options)
{
    if (!options.output.empty())
        throw std::invalid_argument("--output given twice");
    options.output = path;
    if (options.output.empty())
        throw std::invalid_argument("--output needs a path");
}

// Flags ignore both the name and the value, and giving one twice has the same effect as giving it
// once.
void parseInvert(std::string_view, std::string_view, Options &options) { options.invert = true; }
void parseHelp(std::string_view, std::string_view, Options &options) { options.help = true; }
void parseStats(std::string_view, std::string_view, Options &options) { options.stats = true; }
void parseVersion(std::string_view, std::string_view, Options &options) { options.version = true; }

void parseMesh(std::string_view name, std::string_view value, Options &options)
{
    parseMeshOption(name, value, options.mesh);
}

// parseSolidOption takes two callables, a test for whether an option is present and a lookup of
// its value. For one option at a time, the test is true only for the name in hand and the lookup
// returns its value whatever it is asked. Both capture this function's parameters by reference, so
// they must not be kept beyond the call.
void parseSolid(std::string_view name, std::string_view value, Options &options)
{
    parseSolidOption(
        name, [&](std::string_view other) { return other == name; },
        [&](std::string_view) { return value; }, options.solid);
}

// Serves two options that exclude each other and share one NoDataChoice, of which at most one of
// fill and constant becomes true.
void parseNoData(std::string_view name, std::string_view value, Options &options)
{
    NoDataChoice &choice = options.noData;
    // Something was given before, and the comparison tells which message fits. With fill set and
    // --fill-nodata again, true == true means a repeat; with constant set and --nodata-height
    // again, false == false does too. A mixed pair compares unequal, so the options exclude each
    // other.
    if (choice.fill || choice.constant)
        throw std::invalid_argument(choice.fill == (name == "--fill-nodata")
                                        ? std::string(name) + " given twice"
                                        : "--fill-nodata and --nodata-height exclude each other");
    if (name == "--fill-nodata") {
        choice.fill = true;
        return;
    }
    const char *end = value.data() + value.size();
    const auto [stop, error] = std::from_chars(value.data(), end, choice.height);
    // The number must use up the whole text, so "5m" is refused, and so is an empty value. The
    // height must also stay finite as a float: 1e39 fits a double but becomes infinity when
    // narrowed.
    if (error != std::errc() || stop != end || !std::isfinite(choice.height) ||
        !std::isfinite(float(choice.height)))
        throw std::invalid_argument("--nodata-height needs a number, not \"" + std::string(value) +
                                    "\"");
    // Set only once the height has passed, and kept apart from it so that a height of 0 still
    // counts as given.
    choice.constant = true;
}

void parseTerrain(std::string_view name, std::string_view value, Options &options)
{
    parseTerrainOption(name, value, options.terrain);
}

void parseCamera(std::string_view name, std::string_view value, Options &options)
{
    parseCameraOption(name, value, options.camera);
}

} // namespace

// Expects Options whose parsing is finished. Without a camera it only makes sure that no
// camera-dependent setting was changed; with one, it refuses the options that make no sense for a
// depth photo. The first conflict found is the one reported.
void checkDepthPhotoOptions(const Options &options)
{
    const DepthCamera &camera = options.camera;
    // A setting counts as used when it differs from its default. The two limits with nonzero
    // defaults are compared with a fresh DepthCamera, so changing a default there needs no change
    // here.
    const bool cameraOnly = camera.depthScale > 0 || camera.kind != DepthKind::Z ||
                            camera.baseline > 0 || camera.range || camera.keepEdges ||
                            camera.points || camera.maxDepthJump != DepthCamera{}.maxDepthJump ||
                            camera.maxViewAngle != DepthCamera{}.maxViewAngle;
    if (!camera.given()) {
        if (cameraOnly)
            throw std::invalid_argument(
                "the depth photo options need --camera FX,FY,CX,CY or --fov DEGREES");
        return;
    }
    checkDepthCamera(camera);
    if (options.solid.any() || options.solid.prj)
        throw std::invalid_argument("a depth photo is written in metres in the camera's space: "
                                    "--solid, --size, --height, --base, --north-up, "
                                    "--true-scale, --z-exaggeration, --print-scale and --prj "
                                    "do not apply");
    if (options.invert || options.noData.fill || options.noData.constant)
        throw std::invalid_argument(
            "a depth photo keeps its depths: --invert, --fill-nodata and --nodata-height do "
            "not apply");
    // Only the millimetre form is refused; a plain bound or a percentage such as 2% passes.
    if (options.mesh.maxError && options.mesh.maxError->millimetres)
        throw std::invalid_argument("a depth photo's --max-error is in stored depth units, not mm");
    // The intrinsics are the whole frame's: a crop or a downsampled picture
    // would unproject through the wrong pixels.
    const TerrainOptions &part = options.terrain;
    if (part.window || part.bounds || part.maxSize > 0 || part.resample > 0)
        throw std::invalid_argument("a depth photo is unprojected whole: --window, --bounds, "
                                    "--max-size and --resample do not apply");
    // kindGiven is tested rather than kind, so an explicit --mesh grid is refused as well.
    if (camera.points &&
        (options.mesh.kindGiven || options.mesh.maxError || options.mesh.maxTriangles))
        throw std::invalid_argument("--points writes every pixel: no --mesh, --max-error or "
                                    "--max-triangles");
    // Every format in the list must be PLY. parseOptions fills an empty list with Obj, so --points
    // without any --format is refused here too.
    if (camera.points && std::any_of(options.formats.begin(), options.formats.end(),
                                     [](ExportFormat f) { return f != ExportFormat::Ply; }))
        throw std::invalid_argument("--points writes a PLY point cloud: give --format ply");
}

namespace {

// Row order is the order of --help, while the number after the parse function is the separate
// place in the usage line: --solid is the fourth row but has 7. An empty argument makes the row a
// flag. Rows that share a parse function are told apart by name inside it, so a new row there
// needs a matching branch; parseMeshOption, for one, does nothing for a name it does not know.
// --format spells out an empty alias only to reach the last field.
constexpr OptionSpec kOptions[] = {
    {"--format", "FORMAT", "", "Default obj. Give it several times for several files.", parseFormat,
     0, "", true},
    {"--output", "PATH", "", "Write to PATH instead; only with one INPUT and one format.",
     parseOutput, 1},
    {"--invert", "", "", "Use 255 - height; for float maps (max + min) - height.", parseInvert, 2},
    {"--solid", "", "",
     "A closed, printable solid: the surface, four vertical walls\n"
     "and a flat bottom --base below height 0.",
     parseSolid, 7},
    {"--size", "W", "",
     "Make the model W mm wide along X (the columns); rows get the\n"
     "same pixel pitch W / (columns - 1), so depth follows the\n"
     "picture's aspect. Heights scale by that pitch too unless\n"
     "--height is given.",
     parseSolid, 8},
    {"--height", "Z", "",
     "Put height 0 at z = 0 and the top of the height scale at\n"
     "z = Z (255 for 8- and 16-bit maps; for float maps their\n"
     "highest sample, and their lowest goes to 0).",
     parseSolid, 9},
    {"--base", "T", "",
     "The solid's thickness below height 0: default 2 mm with\n"
     "--size, 2 height units without. Needs --solid.",
     parseSolid, 10},
    {"--north-up", "", "",
     "Put the picture's top row at the largest y in pixel units\n"
     "too, so OBJ, STL, PLY and 3MF read as the picture from\n"
     "above; --solid, --size and --height always do.",
     parseSolid, 11},
    {"--true-scale", "", "",
     "For a georeferenced map: x, y and z in metres, x from the\n"
     "west edge, y from the south edge (north-up), heights in\n"
     "metres whatever the file's unit. With --size or\n"
     "--print-scale all three in mm at one scale, the lowest\n"
     "ground at z = 0.",
     parseSolid, 14},
    {"--z-exaggeration", "F", "",
     "Multiply heights by F (above 0): after the true scale, or\n"
     "on the height units of any map. Not with --height.",
     parseSolid, 15},
    {"--print-scale", "1:N", "",
     "With --true-scale, instead of --size: 1 m on the ground is\n"
     "1000 / N mm in the model (1:100000: 1 km is 10 mm).",
     parseSolid, 16},
    {"--prj", "", "",
     "Beside each STL, a .prj file (its name with .prj) holding\n"
     "the georeferenced map's coordinate system as WKT.",
     parseSolid, 17},
    {"--mesh", "MESH", "grid|adaptive",
     "grid      every pixel a vertex, two triangles a cell (default)\n"
     "adaptive  few triangles, every pixel's height within the\n"
     "          bound of the surface\n"
     "--max-error or --max-triangles imply adaptive; with\n"
     "--mesh grid they are refused.",
     parseMesh, 3},
    {"--max-error", "E", "E[%|mm]",
     "The bound in height units: grey levels for integer maps,\n"
     "the file's unit for float maps. E% is E percent of the\n"
     "map's height range (highest minus lowest). Emm is E\n"
     "millimetres, once --size or --print-scale is given.\n"
     "Default 1.",
     parseMesh, 4},
    {"--max-triangles", "N", "",
     "At most N triangles (2 or more): the smallest bound whose\n"
     "mesh has no more. With --max-error too, the stricter wins:\n"
     "the bound E unless its mesh has more than N triangles.",
     parseMesh, 5},
    {"--threads", "N", "",
     "Threads for the adaptive mesh (1 or more); the same\n"
     "bytes for any number. Default: all cores.",
     parseMesh, 6},
    {"--fill-nodata", "", "",
     "Give samples without a height (no-data, NaN, infinity) the\n"
     "inverse-distance mean of the nearest valid sample along each\n"
     "row, column and diagonal through them, instead of leaving\n"
     "holes.",
     parseNoData, 12},
    {"--nodata-height", "H", "",
     "Give samples without a height the height H instead of\n"
     "leaving holes.",
     parseNoData, 13},
    // Reading geodata, and the part of a map that is meshed.
    {"--band", "N", "",
     "Read band N (from 1) of a raster with several, through GDAL.\n"
     "Default: the first.",
     parseTerrain, 18},
    {"--nodata", "V", "",
     "Samples of value V have no height, besides the file's own\n"
     "no-data value, mask or alpha band and NaN (a 16-bit sample's\n"
     "stored integer, not its height).",
     parseTerrain, 19},
    {"--decode", "ENC", "terrain-rgb|terrarium",
     "Heights packed in a colour tile's red, green and blue, in m:\n"
     "terrain-rgb  -10000 + (R * 65536 + G * 256 + B) * 0.1\n"
     "terrarium    R * 256 + G + B / 256 - 32768",
     parseTerrain, 20},
    {"--window", "C,R,W,H", "", "Mesh only the W x H pixels from column C, row R (from 0).",
     parseTerrain, 21},
    {"--bounds", "X0,Y0,X1,Y1", "",
     "Mesh only the pixels that meet MINX,MINY,MAXX,MAXY in the\n"
     "map's coordinate system (georeferenced maps), clipped to it.",
     parseTerrain, 22},
    {"--max-size", "N", "",
     "Downsample, after cropping, so the longer side is at most N\n"
     "pixels; see --resample.",
     parseTerrain, 23},
    {"--resample", "F", "",
     "Downsample by F (1 or more) to round(W / F) x round(H / F):\n"
     "each pixel the area-weighted mean of the samples it covers,\n"
     "those without a height left out; 8 and 16-bit maps round to\n"
     "their levels. The georeference's pixels grow to match.",
     parseTerrain, 24},
    // Depth photos: the camera and what its depths mean.
    {"--camera", "FX,FY,CX,CY", "",
     "Read the map as a depth photo from a camera with these\n"
     "intrinsics in pixels, pixel (u, v) centred at u, v, and\n"
     "write its surface in the camera's space, in metres:\n"
     "X = (u - CX) Z / FX, Y = (v - CY) Z / FY, Z along the axis\n"
     "(X right, Y down, Z forward; GLB: Y up, looking down -Z).\n"
     "The adaptive bound stays in stored depth units at every\n"
     "pixel (Z / --depth-scale).",
     parseCamera, 25},
    {"--fov", "DEGREES", "",
     "Instead of --camera: the horizontal field of view, square\n"
     "pixels, the principal point at the picture's centre.",
     parseCamera, 26},
    {"--depth-scale", "S", "",
     "Stored value x S = metres (of depth, 1/depth or disparity\n"
     "pixels). Default 0.001 for 16-bit maps (millimetres, as\n"
     "depth cameras store them), else 1.",
     parseCamera, 27},
    {"--depth-kind", "KIND", "z|ray|inverse|disparity",
     "z          distance along the optical axis (default)\n"
     "ray        distance from the camera along the pixel's ray\n"
     "inverse    1 / z; with --depth-range relative, as depth\n"
     "           networks give it\n"
     "disparity  FX x --baseline / z, in pixels\n"
     "0 and no-data are missing depth: holes.",
     parseCamera, 28},
    {"--baseline", "B", "", "The stereo baseline in metres, for disparity.", parseCamera, 29},
    {"--depth-range", "NEAR,FAR", "",
     "Leave out depths outside NEAR to FAR metres. For inverse\n"
     "depth: the largest value is NEAR, the smallest FAR,\n"
     "linear in 1 / z between.",
     parseCamera, 30},
    {"--max-depth-jump", "R", "",
     "Drop a triangle whose depth changes by more than R times\n"
     "the nearer depth per pixel along an edge: the sheet across\n"
     "an object's edge. Default 0.05.",
     parseCamera, 31},
    {"--max-view-angle", "A", "",
     "Drop a triangle whose normal is more than A degrees from\n"
     "the ray to it. Default 88.",
     parseCamera, 32},
    {"--keep-edges", "", "", "Keep every triangle: no depth-edge cuts.", parseCamera, 33},
    {"--points", "", "",
     "Write every pixel with a depth as a point, row by row: a\n"
     "PLY of vertices with grey colours and no faces.",
     parseCamera, 34},
    // What each file cost.
    {"--stats", "", "",
     "After each file's line, a line with the times of reading\n"
     "(open, crop, no-data), meshing and writing it, its\n"
     "triangles and the process's peak memory so far.",
     parseStats, 35},
    {"--help", "", "", "Show this text.", parseHelp, -1, "-h"},
    {"--version", "", "", "Show the program's version.", parseVersion, -1},
};

} // namespace

// The span points at a table with static storage, so it stays valid for the whole run.
std::span<const OptionSpec> optionTable() { return kOptions; }

// Reads the arguments from left to right in one pass, then applies the defaults and the checks
// that need all of them. The arguments are expected without the program's name, since any element
// that is not an option becomes an input.
Options parseOptions(const std::vector<std::string_view> &arguments)
{
    Options options;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view arg = arguments[i];
        // A lone "-" is an input, standing for standard input, and so is an empty argument. After
        // "--" everything is an input, even "-x" or a second "--".
        if (optionsEnded || arg.empty() || arg[0] != '-' || arg == "-") {
            options.inputs.emplace_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        // A flag is its name alone; an option with a value is "--name value"
        // or "--name=value".
        const auto named =
            std::find_if(std::begin(kOptions), std::end(kOptions), [&](const OptionSpec &option) {
                // The character after the name must be '=', or a name that begins another would
                // match it: "--nodata" is a prefix of "--nodata-height=3", but the next character
                // is '-'. The size test comes first so that the index stays in range. Only options
                // with an argument accept '=', so "--solid=1" ends up as an unknown option.
                const std::string_view name = option.name;
                return arg == name || (!option.alias.empty() && arg == option.alias) ||
                       (!option.argument.empty() && arg.starts_with(name) &&
                        arg.size() > name.size() && arg[name.size()] == '=');
            });
        if (named == std::end(kOptions))
            throw std::invalid_argument("unknown option " + std::string(arg));
        std::string_view value;
        if (!named->argument.empty()) {
            // For an option with a value, an argument longer than the name can only be the '='
            // form. "--max-error=1" has an 11-character name, so the value starts at 12, past the
            // '='. An empty value, as in "--output=", is passed on for the parse function to
            // judge.
            if (arg.size() > named->name.size())
                value = arg.substr(named->name.size() + 1);
            else if (i + 1 < arguments.size())
                value = arguments[++i];
            else
                throw std::invalid_argument(std::string(named->name) + " needs a value");
        }
        // Passes the table's name rather than arg, so parse functions can compare whole names
        // without meeting "=value" or an alias.
        named->parse(named->name, value, options);
    }
    // Help and version need no input file, so the checks below are skipped. The loop has still run
    // to its end, so an unknown option or a bad value throws even beside --help.
    if (options.help || options.version)
        return options;
    // Must follow the loop, because --mesh grid may come before or after the bound it conflicts
    // with.
    finishMeshOptions(options.mesh);
    checkSolidOptions(options.solid);
    // Checked here and not while parsing --max-error, since --size or --print-scale may come later
    // in the list.
    if (options.mesh.maxError && options.mesh.maxError->millimetres && !(options.solid.size > 0) &&
        !(options.solid.printScale > 0))
        throw std::invalid_argument("an error bound in mm needs --size or --print-scale");
    // The default goes in before the --output check below, which would otherwise count zero
    // formats and refuse --output whenever --format was left out.
    if (options.formats.empty())
        options.formats.push_back(ExportFormat::Obj);
    if (options.inputs.empty())
        throw std::invalid_argument("no input file");
    // One path can hold only one result, and each pair of input and format makes its own.
    // "--format obj --format obj" still passes, because parseFormat keeps a single entry.
    if (!options.output.empty() && (options.inputs.size() != 1 || options.formats.size() != 1))
        throw std::invalid_argument("--output needs exactly one input and one format");
    // A stream has no name to put the output beside.
    if (std::find(options.inputs.begin(), options.inputs.end(), "-") != options.inputs.end() &&
        options.output.empty())
        throw std::invalid_argument("reading standard input (-) needs --output");
    return options;
}
