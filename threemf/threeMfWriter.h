// 3MF packages: one mesh object with its vertex and triangle lists, one
// build item, unit millimetre. The model's XML is formatted and deflated
// in pieces on all cores and written in order, so the bytes do not depend
// on the thread count; coordinates are the shortest decimals that read
// back as the vertices' floats.
#pragma once

#include "byteSink.h"
#include "triangleMesh.h"

#include <functional>
#include <string_view>

inline constexpr std::string_view kThreeMfSuffix = ".3mf";

// threads 0 = all cores.
void writeThreeMf(const TriangleMesh &mesh, ByteSink &sink,
                  const std::function<void(double)> &progress = {}, int threads = 0);
