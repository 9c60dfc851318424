// What one mesh file is asked to be: its format, the mesh (full grid or
// adaptive within a bound or budget) and the model (solid, size, height,
// base). The command line and the program's Export Mesh dialog fill these.
#pragma once

#include "formats/outputFormats.h"

#include <cstdint>
#include <optional>
#include <string>

enum class MeshKind { Grid, Adaptive };

struct ErrorBound {
    double value = 1;         // height units, percent of the height range, or mm
    bool percent = false;     // "2%"
    bool millimetres = false; // "0.05mm": needs a size, converted per map
};

struct MeshOptions {
    MeshKind kind = MeshKind::Grid;
    bool kindGiven = false;
    std::optional<ErrorBound> maxError; // unset: 1 height unit
    std::uint64_t maxTriangles = 0;     // 0: no budget
    int threads = 0;                    // 0: all cores
};

struct SolidOptions {
    bool solid = false;
    double size = 0;   // mm along X; 0 = not given
    double height = 0; // z of the top of the height scale; 0 = not given
    double base = 0;   // solid's thickness below 0; 0 = not given
    // The picture's top row at the largest y in pixel units too; models in
    // real units (any option above) are always written so.
    bool northUp = false;
    // A georeferenced map in metres, or in mm at a size or print scale.
    bool trueScale = false;
    double printScale = 0;    // N of 1:N; 0 = not given
    double zExaggeration = 1; // heights times this
    bool prj = false;         // a .prj file with the CRS beside each STL
    // A model beyond the plain pixel-unit surface, in real units.
    bool shaped() const
    {
        return solid || size > 0 || height > 0 || trueScale || zExaggeration != 1;
    }
    // Anything beyond the plain pixel-unit surface.
    bool any() const { return shaped() || northUp; }
};

struct MeshFileRequest {
    ExportFormat format = ExportFormat::Obj;
    MeshOptions mesh;
    SolidOptions solid;
    std::string source; // the input's file name, which PLY and GLB files carry
};
