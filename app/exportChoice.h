// What the Export Mesh dialog asks for: one mesh file and where it goes.
#pragma once

#include "meshfile/exportRequest.h"

#include <QString>

struct ExportChoice {
    ExportFormat format = ExportFormat::Obj;
    bool adaptive = false;
    double bound = 1; // the adaptive mesh's error bound, in height units
    SolidOptions solid;
    QString path;
    // The save dialog asked before path replaces a file: no second question.
    bool replaceAsked = false;
};

// The choice as a request for exportMeshFile (meshFile.h); source is the
// bitmap's file name, which PLY and GLB files carry.
MeshFileRequest requestOf(const ExportChoice &choice, const std::string &source);
