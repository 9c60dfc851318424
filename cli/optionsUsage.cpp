/*
 * Builds the whole help text as one string and prints nothing. usageText() joins a wrapped usage
 * line, an entry for each row of optionTable() and a sample output line for each row of
 * kOutputFormats, with three fixed blocks of prose between them. A row added to either table
 * therefore reaches the help without a change here, while the prose has to be edited by hand when
 * behaviour changes. The pieces rely on each other's line ends, since blank lines come from a lone
 * newline added after a piece that already ends in one.
 */
#include "cli/optionsUsage.h"

#include "cli/options.h"

#include <algorithm>
#include <vector>

namespace {

// Its length also sets the indent of wrapped usage lines: "Usage: " is 7, the name 14 and the
// space 1, so they start after 22 spaces.
constexpr std::string_view kProgram = "vardelo-export";
constexpr std::size_t kLineWidth = 82;  // the usage line wraps past this
constexpr std::size_t kHelpColumn = 19; // where an option's help starts
constexpr std::size_t kNameColumn = 12; // a format's or mesh's text after its name

// Raw text, printed with the line breaks it has here. It opens right behind the bracket, so no
// empty line comes first, and its last newline is needed for the blank line usageText() puts after
// it.
constexpr std::string_view kAbout =
    R"(Turns depth maps into triangle meshes. The height of a pixel is the red
channel of the picture (the grey level of a greyscale one), 0 to 255; pixel
(column, row) becomes the vertex (column, row, height). The grid mesh gives
each grid cell two triangles; the adaptive mesh uses as few triangles as keep
every pixel within a bound of the surface.

16-bit PNG, 16-bit and float TIFF, 16-bit PGM (maxval above 255) and PFM
keep their precision, recognised by their content: a 16-bit sample s is the
height s / 257 (the same model as the picture saved at 8 bits), a float
sample is its own value. Fractional heights are written as the shortest
decimal that reads back as the same 32-bit float. NaN and infinite samples
have no height. A TIFF gives its first channel or plane.

Georeferenced TIFFs and what GDAL reads besides (VRT, SRTM .hgt, ASCII
grids, Erdas IMG, GeoPackage, netCDF) go through GDAL: an
8-bit band stays 8-bit, any other type gives floats of the sample's value;
the band's no-data value and mask mark samples without a height.

INPUT "-" is standard input (with --output); a pipe or FIFO is read once, to
its end.
)";

// Must end with the sentence that announces the output lines, because usageText() appends the
// format lines directly behind it.
constexpr std::string_view kFiles =
    R"(Without --size and --height the model keeps pixel and height units, as the
plain surface does. Plain surfaces keep the layout (column, row, height),
so seen from above with y up they show the picture upside down; models
from --solid, --size, --height or --north-up are north-up: pixel (column,
row) at y = rows - 1 - row, times the pitch. A 3MF package says
millimetre (metre at --true-scale without --size or --print-scale):
without --size one unit is written as 1 mm, and a note on standard error
says so once. Notes also say when such a package is larger
than 250 mm, more than most printers' beds, and when 3MF files are open
surfaces, which slicers cannot print (--solid closes them).

PLY and GLB vertices carry the grey of their height as colour, the grey
the viewer shows (in GLB as its linear light, as glTF colours are linear;
a solid's walls there have vertices of their own, so its edges stay
sharp). PLY keeps the model's axes; GLB,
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
)";

constexpr std::string_view kResults =
    R"(With --mesh adaptive each line ends with the file's triangle count (a
solid's walls and bottom included) and the bound the mesh meets, in
height units:
  Done...Save OBJ in PATH (812,314 triangles, max error 1)
A georeferenced map's lines end with the ground it covers and, in mm or
metres, the model's size:
  Done...Save 3MF in PATH (ground 30.0 km × 20.0 km, model 300.0 × 200.0 × 12.5 mm)
A map 1 pixel wide or high has no surface: it is written as the grid export
writes it, without triangles, and a note says so on standard error.
Errors go to standard error, naming the file and the reason; the remaining
inputs are still processed. A progress bar is drawn on standard error when
it is a terminal.

Exit status: 0 when every file was written, 1 when an input or output failed,
2 on a bad command line or a model it cannot make (a --solid of a map smaller
than 2 x 2 pixels, a --height of a float map with samples that are not
numbers, a size, height, base or sample that puts a coordinate beyond the
32-bit floats model files hold or makes a pixel too small for them to keep
facets apart, --true-scale or --prj of a map without a georeference);
nothing is written for that input. Also 2 for clashing output names, with
nothing written at all.
)";

std::string padded(std::string text, std::size_t width)
{
    // The max keeps resize() from cutting a long text. "obj" padded to 12 gains nine spaces, but a
    // text of 12 characters or more comes back as it is, with no gap before what follows.
    text.resize(std::max(text.size(), width), ' ');
    return text;
}

// "Usage: vardelo-export [--format obj|...]... [--output PATH] ... INPUT...",
// wrapped under its first word.
std::string synopsis()
{
    // Pointers rather than copies are sorted, so the table has to outlive the loop that collects
    // them.
    std::vector<const OptionSpec *> shown;
    // A negative synopsisOrder keeps an option out of the usage line only; usageText() still gives
    // it an entry in the list.
    for (const OptionSpec &option : optionTable())
        if (option.synopsisOrder >= 0)
            shown.push_back(&option);
    // This sort is not stable, so two options with the same synopsisOrder may come out either way
    // round.
    std::ranges::sort(shown, {}, &OptionSpec::synopsisOrder);
    std::vector<std::string> words;
    for (const OptionSpec *option : shown) {
        std::string word = "[";
        word += option->name;
        // The format option takes its argument from the format names and ends in "...", the usual
        // sign for an option that may be repeated.
        if (option->formats) {
            word += ' ';
            word += formatNames("|", "|");
            word += "]...";
        } else if (!option->argument.empty()) {
            word += ' ';
            // synopsisArgument replaces the argument in the usage line alone; optionEntry() prints
            // the full argument.
            word += option->synopsisArgument.empty() ? option->argument : option->synopsisArgument;
            word += ']';
        } else {
            word += ']';
        }
        words.push_back(std::move(word));
    }
    words.emplace_back("INPUT...");
    std::string head = "Usage: ";
    head += kProgram;
    head += ' ';
    // text gathers the whole result, while line mirrors only the current line so that its length
    // can be measured.
    std::string text = head, line = head;
    bool first = true;
    for (const std::string &word : words) {
        // The 1 counts the space before the word. On a line of 70 characters a word of 11 makes 82
        // and stays, one of 12 makes 83 and wraps. The first word is exempt, as wrapping it would
        // leave the head alone on its line.
        if (!first && line.size() + 1 + word.size() > kLineWidth) {
            // The indent already covers the head's closing space, so this branch adds no separator
            // before the word.
            line.assign(head.size(), ' ');
            text += '\n';
            text += line;
        } else if (!first) {
            text += " ";
            line += " ";
        }
        text += word;
        line += word;
        first = false;
    }
    text += '\n';
    return text;
}

// One option: its name and argument, then its help lines under one another.
std::string optionEntry(const OptionSpec &option)
{
    std::vector<std::string> lines;
    // The format lines come first, and the option's own help follows below them.
    if (option.formats)
        for (const OutputFormat &format : kOutputFormats) {
            std::string line = padded(std::string(format.cliName), kNameColumn);
            line += format.description;
            line += ", INPUT's name with \"";
            line += format.suffix;
            line += '"';
            lines.push_back(std::move(line));
        }
    // Splits help at its newlines. For "ab\ncd", 5 characters long, the pieces are 0 to 2 and 3 to
    // 5, then start is 6 and the loop ends. The min turns a failed find into the end of the text.
    // With <= an empty help still gives one empty line, so the label is always closed by a
    // newline.
    for (std::size_t start = 0; start <= option.help.size();) {
        const std::size_t end = std::min(option.help.find('\n', start), option.help.size());
        lines.emplace_back(option.help.substr(start, end - start));
        start = end + 1;
    }
    // At least two spaces must separate label and help. "  --solid" is 9 characters and is padded
    // to 19; a label of 18 would need 20, so it goes on its own line.
    std::string label = "  ";
    label += option.name;
    if (!option.argument.empty()) {
        label += ' ';
        label += option.argument;
    }
    // A long name gets a line of its own.
    std::string text = label.size() + 2 > kHelpColumn ? label + '\n' : padded(label, kHelpColumn);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // The first help line needs no indent when it shares the label's line, since padded() has
        // already reached the column.
        if (i > 0 || label.size() + 2 > kHelpColumn)
            text.append(kHelpColumn, ' ');
        text += lines[i];
        text += '\n';
    }
    return text;
}

} // namespace

std::string usageText()
{
    // The usage line, kAbout and each option entry end in a newline, so the single newlines added
    // between them show as blank lines.
    std::string text = synopsis();
    text += '\n';
    text += kAbout;
    text += '\n';
    for (const OptionSpec &option : optionTable())
        text += optionEntry(option);
    text += '\n';
    text += kFiles;
    // doneText has to bring its own closing space, because PATH is joined straight to it.
    for (const OutputFormat &format : kOutputFormats) {
        text += "  ";
        text += format.doneText;
        text += "PATH\n";
    }
    text += kResults;
    return text;
}
