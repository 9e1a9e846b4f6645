// The plug-ins' LUT (lut3d.h); the program's twin is ov_toolkit/ov/lut3d.cpp.

#include "vexora/lut3d.h"

#include <new>
#include <stdexcept>

namespace ov1 {
namespace {

uint64_t cube_of(uint64_t edge)
{
    uint64_t square = 0, cube = 0;
    if (__builtin_mul_overflow(edge, edge, &square) || __builtin_mul_overflow(square, edge, &cube) ||
        cube > std::vector<color4f>().max_size())
        throw std::bad_alloc();
    return cube;
}

} // namespace

lut3d::lut3d(uint64_t edge) : edge(edge)
{
    if (edge < 2)
        throw std::logic_error("Edge length must be at least 2");
    entries.resize(cube_of(edge));
}

} // namespace ov1
