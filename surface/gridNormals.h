// Per-pixel surface normals of the grid, for the viewer's lighting: central
// differences of the heights (one-sided at the border), in the mesh's axes.
#pragma once

#include "heightfield/heightField.h"

#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

// A unit normal as signed normalised shorts (x, y, z times 32767), padded to
// 8 bytes so it goes to a normal array as is.
struct GridNormal {
    std::int16_t x, y, z, pad;
};
static_assert(sizeof(GridNormal) == 8);

// Leaves new elements uninitialised: the pass that builds the normals writes
// each once, and zeroing 8 bytes per pixel first would cost as much as it.
template <class T>
struct UninitialisedAllocator : std::allocator<T> {
    using std::allocator<T>::allocator;
    template <class U>
    void construct(U *p) noexcept
    {
        ::new (static_cast<void *>(p)) U;
    }
    template <class U, class... Args>
    void construct(U *p, Args &&...args)
    {
        ::new (static_cast<void *>(p)) U(std::forward<Args>(args)...);
    }
};
using GridNormalTable = std::vector<GridNormal, UninitialisedAllocator<GridNormal>>;

// Row-major, one per pixel, index = row * W + col. slope is the mesh's rise
// per height unit over its run per pixel (the height factor f = P / 256 of
// buildGridPoints, whose y is h * f / m and x is col / m). A map of one row
// or one column has no slope across it: that component is 0. An empty map
// gives an empty table.
GridNormalTable buildGridNormals(const HeightField &map, double slope);
