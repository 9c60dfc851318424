// Every mesh file format the program writes, one record each: how the
// command line, --help, the Export menu and the Export Mesh dialog name it,
// the name its file gets, the line that reports it and which writers it has.
// A new format is a row here and its writers in meshfile/formatWriters.cpp.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// The formats' ids, in the order of the table (and of the Export Mesh
// dialog's choices, whose remembered index they are).
enum class ExportFormat { Obj, StlAscii, StlBinary, ThreeMf, Ply, Glb };

// The writers a format has, as flags: the plain grid streamed from the map,
// an indexed (adaptive) mesh, a sized or closed model.
enum FormatWriter : unsigned { kGridStream = 1u, kIndexedMesh = 2u, kModel = 4u };

struct OutputFormat {
    ExportFormat id;
    std::string_view cliName;     // --format NAME
    std::string_view description; // --help's list: "Wavefront OBJ"
    std::string_view menuCaption; // the Export menu's command
    std::string_view menuName;    // that command's object name
    std::string_view dialogName;  // the Export Mesh dialog's choice
    std::string_view suffix;      // replaces the input's extension
    std::string_view doneText;    // the line after a written file, then its path
    unsigned writers;             // FormatWriter flags
    // The file states millimetres, so even a plain pixel-unit surface is
    // written as a model (one unit as 1 mm).
    bool millimetres = false;
};

inline constexpr OutputFormat kOutputFormats[] = {
    {ExportFormat::Obj, "obj", "Wavefront OBJ", "Export bitmap as OBJ", "ExportObjItem", "OBJ",
     ".obj", "Done...Save OBJ in ", kGridStream | kIndexedMesh | kModel},
    {ExportFormat::StlAscii, "stl", "ASCII STL", "Export bitmap as ASCII STL", "ExportStlAsciiItem",
     "STL (ASCII)", ".stl", "Done...Save STL (ASCII) in ", kGridStream | kIndexedMesh | kModel},
    {ExportFormat::StlBinary, "stl-binary", "binary STL", "Export bitmap as binary STL",
     "ExportStlBinaryItem", "STL (binary)", "_bin.stl", "Done...Save STL (Binary) in ",
     kGridStream | kIndexedMesh | kModel},
    {ExportFormat::ThreeMf, "3mf", "3MF package for slicers", "Export 3MF", "ExportThreeMfItem",
     "3MF", ".3mf", "Done...Save 3MF in ", kModel, true},
    {ExportFormat::Ply, "ply", "binary PLY", "Export PLY", "ExportPlyItem", "PLY", ".ply",
     "Done...Save PLY in ", kGridStream | kIndexedMesh | kModel},
    {ExportFormat::Glb, "glb", "glTF binary (GLB)", "Export glTF (GLB)", "ExportGlbItem", "GLB",
     ".glb", "Done...Save GLB in ", kGridStream | kIndexedMesh | kModel},
};

inline constexpr std::size_t kFormatCount = std::size(kOutputFormats);

// Row i holds the format of id i, so an id indexes the table.
static_assert(
    [] {
        for (std::size_t i = 0; i < kFormatCount; ++i)
            if (std::size_t(kOutputFormats[i].id) != i)
                return false;
        return true;
    }(),
    "kOutputFormats must list the formats in the order of ExportFormat");

constexpr const OutputFormat &formatOf(ExportFormat id) { return kOutputFormats[std::size_t(id)]; }

// The format of a table index (a remembered dialog choice), or none.
std::optional<ExportFormat> formatAt(long long index);
// The format the command line calls name, or none.
std::optional<ExportFormat> formatNamed(std::string_view name);
// "obj, stl, stl-binary, 3mf, ply or glb" (last separator "or") or with
// separator "|": "obj|stl|...|glb".
std::string formatNames(std::string_view separator, std::string_view last);
