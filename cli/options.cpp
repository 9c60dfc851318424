#include "options.h"

#include <algorithm>
#include <stdexcept>

const char kUsage[] =
    R"(Usage: vardelo-export [--format obj|stl|stl-binary|3mf|ply|glb]... [--output PATH]
                      [--invert] [--mesh grid|adaptive] [--max-error E[%|mm]]
                      [--max-triangles N] [--threads N] [--solid] [--size W]
                      [--height Z] [--base T] INPUT...

Turns depth maps into triangle meshes. The height of a pixel is the red
channel of the picture (the grey level of a greyscale one), 0 to 255; pixel
(column, row) becomes the vertex (column, row, height). The grid mesh gives
each grid cell two triangles; the adaptive mesh uses as few triangles as keep
every pixel within a bound of the surface.

16-bit PNG, 16-bit and 32-bit float TIFF, 16-bit PGM (P5, maxval above 255)
and PFM keep their precision, recognised by their content: a 16-bit sample s
is the height s / 257 (the same model as the picture saved at 8 bits), a
float sample is its own value. Fractional heights are written as the
shortest decimal that reads back as the same 32-bit float. A float map with
undefined (NaN) samples is refused.

  --format FORMAT  obj         Wavefront OBJ, INPUT's name with ".obj"
                   stl         ASCII STL, INPUT's name with ".stl"
                   stl-binary  binary STL, INPUT's name with "_bin.stl"
                   3mf         3MF package for slicers, INPUT's name with ".3mf"
                   ply         binary PLY, INPUT's name with ".ply"
                   glb         glTF binary (GLB), INPUT's name with ".glb"
                   Default obj. Give it several times for several files.
  --output PATH    Write to PATH instead; only with one INPUT and one format.
  --invert         Use 255 - height; for float maps (max + min) - height.
  --solid          A closed, printable solid: the surface, four vertical walls
                   and a flat bottom --base below height 0.
  --size W         Make the model W mm wide along X (the columns); rows get the
                   same pixel pitch W / (columns - 1), so depth follows the
                   picture's aspect. Heights scale by that pitch too unless
                   --height is given.
  --height Z       Put height 0 at z = 0 and the top of the height scale at
                   z = Z (255 for 8- and 16-bit maps; for float maps their
                   highest sample, and their lowest goes to 0).
  --base T         The solid's thickness below height 0: default 2 mm with
                   --size, 2 height units without. Needs --solid.
  --mesh MESH      grid      every pixel a vertex, two triangles a cell (default)
                   adaptive  few triangles, every pixel's height within the
                             bound of the surface
                   --max-error or --max-triangles imply adaptive; with
                   --mesh grid they are refused.
  --max-error E    The bound in height units: grey levels for integer maps,
                   the file's unit for float maps. E% is E percent of the
                   map's height range (highest minus lowest). Emm is E
                   millimetres, once --size is given. Default 1.
  --max-triangles N
                   At most N triangles (2 or more): the smallest bound whose
                   mesh has no more. With --max-error too, the stricter wins:
                   the bound E unless its mesh has more than N triangles.
  --threads N      Threads for the adaptive mesh (1 or more); the same
                   bytes for any number. Default: all cores.
  --help           Show this text.

Without --size and --height the model keeps pixel and height units, as the
plain surface does. A 3MF package always says millimetre: without --size one
unit is written as 1 mm, and a note on standard error says so once.

PLY and GLB vertices carry the grey of their height as colour, the grey
the viewer shows. PLY keeps the model's (column, row, height) axes; GLB,
with per-vertex normals, is in glTF's axes: height up (+Y), columns along
+X, rows along +Z, one unit = 1 metre (a model sized in mm is written in
metres).

Without --output each file lands beside its input: the input's extension
(from the last '.' of its file name) is replaced by the suffix, so
relief.png gives relief.obj. An existing file is replaced; a file is only
replaced once the new one is complete and on the disk, so a failed export
leaves it as it was. Through a symbolic link the file it names is replaced;
a device or FIFO as the output is refused. Two inputs writing one file, or
an output replacing an input, stop the run before anything is written.
SIGINT, SIGTERM, SIGHUP and SIGPIPE remove the hidden temporary file
(.NAME.XXXXXX beside the output) before the program ends.

For each file written one line goes to standard output:
  Done...Save OBJ in PATH
  Done...Save STL (ASCII) in PATH
  Done...Save STL (Binary) in PATH
  Done...Save 3MF in PATH
  Done...Save PLY in PATH
  Done...Save GLB in PATH
With --mesh adaptive each line ends with the triangle count and the bound
the mesh meets, in height units:
  Done...Save OBJ in PATH (812,314 triangles, max error 1)
A map 1 pixel wide or high has no surface: it is written as the grid export
writes it, without triangles, and a note says so on standard error.
Errors go to standard error, naming the file and the reason; the remaining
inputs are still processed. A progress bar is drawn on standard error when
it is a terminal.

Exit status: 0 when every file was written, 1 when an input or output failed,
2 on a bad command line or a model it cannot make (a --solid of a map smaller
than 2 x 2 pixels, a --height of a float map with samples that are not
numbers); nothing is written for that input. Also 2 for clashing output
names, with nothing written at all.
)";

namespace {

ExportFormat parseFormat(std::string_view name)
{
    if (name == "obj")
        return ExportFormat::Obj;
    if (name == "stl")
        return ExportFormat::StlAscii;
    if (name == "stl-binary")
        return ExportFormat::StlBinary;
    if (name == "3mf")
        return ExportFormat::ThreeMf;
    if (name == "ply")
        return ExportFormat::Ply;
    if (name == "glb")
        return ExportFormat::Glb;
    throw std::invalid_argument("unknown format \"" + std::string(name) +
                                "\" (obj, stl, stl-binary, 3mf, ply or glb)");
}

} // namespace

Options parseOptions(const std::vector<std::string_view> &arguments)
{
    Options options;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view arg = arguments[i];
        if (optionsEnded || arg.empty() || arg[0] != '-' || arg == "-") {
            options.inputs.emplace_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        // "--name value" or "--name=value" for the options with a value.
        auto value = [&](std::string_view name) -> std::string_view {
            if (arg.size() > name.size() && arg.substr(0, name.size()) == name &&
                arg[name.size()] == '=')
                return arg.substr(name.size() + 1);
            if (i + 1 >= arguments.size())
                throw std::invalid_argument(std::string(name) + " needs a value");
            return arguments[++i];
        };
        auto is = [&](std::string_view name) {
            return arg == name || (arg.substr(0, name.size()) == name && arg.size() > name.size() &&
                                   arg[name.size()] == '=');
        };
        if (arg == "--help" || arg == "-h") {
            options.help = true;
        } else if (arg == "--invert") {
            options.invert = true;
        } else if (is("--format")) {
            const ExportFormat format = parseFormat(value("--format"));
            if (std::find(options.formats.begin(), options.formats.end(), format) ==
                options.formats.end())
                options.formats.push_back(format);
        } else if (is("--output")) {
            if (!options.output.empty())
                throw std::invalid_argument("--output given twice");
            options.output = value("--output");
            if (options.output.empty())
                throw std::invalid_argument("--output needs a path");
        } else if (const std::string_view name = meshOptionName(arg); !name.empty()) {
            parseMeshOption(name, value(name), options.mesh);
        } else if (parseSolidOption(arg, is, value, options.solid)) {
        } else {
            throw std::invalid_argument("unknown option " + std::string(arg));
        }
    }
    if (options.help)
        return options;
    finishMeshOptions(options.mesh);
    checkSolidOptions(options.solid);
    if (options.mesh.maxError && options.mesh.maxError->millimetres && !(options.solid.size > 0))
        throw std::invalid_argument("an error bound in mm needs --size");
    if (options.formats.empty())
        options.formats.push_back(ExportFormat::Obj);
    if (options.inputs.empty())
        throw std::invalid_argument("no input file");
    if (!options.output.empty() && (options.inputs.size() != 1 || options.formats.size() != 1))
        throw std::invalid_argument("--output needs exactly one input and one format");
    return options;
}
