// The effect's LUT computation (cone_lut.h); the program's twin is ov_toolkit/ov/cone_lut.cpp.

#include "vexora/cone_lut.h"

#include "vexora/trilinear.h"

#include <algorithm>
#include <cmath>

namespace ov1 {
namespace {

// Node i lies at i · 65535/16 on the build's scale; adding the step once per node is exact in single precision.
constexpr float node_step = 4095.9375f;
// Multiplying a node's coordinate by this gives exactly i/16.
constexpr float to_unit = 1.0f / 65535.0f;

float clamp_coordinate(float v)
{
    if (v < 0.0f)
        return 0.0f;
    if (v > 65535.0f)
        return 65535.0f;
    return v;
}

// Calls visit(n, cr, cg, cb) for every node in storage order with its coordinates on the 0..65535 scale.
template <typename Visit>
void for_each_node(Visit visit)
{
    int n = 0;
    float cr = 0.0f;
    for (int r = 0; r < lut_edge; ++r, cr += node_step) {
        float cg = 0.0f;
        for (int g = 0; g < lut_edge; ++g, cg += node_step) {
            float cb = 0.0f;
            for (int b = 0; b < lut_edge; ++b, cb += node_step)
                visit(n++, cr, cg, cb);
        }
    }
}

} // namespace

void make_falloff_curves(falloff_table& curves)
{
    for (int j = 0; j < 65536; ++j) {
        const float x = static_cast<float>(j) / 65535.0f;
        const float s = sinf(x * 1.5707964f);
        curves[0][j] = 1.0f - x;
        curves[1][j] = 1.0f - s * s * s * s;
        curves[2][j] = x < 0.5f ? 1.0f : 0.0f;
    }
}

void build_cone_lut(lut_lattice& lut, std::vector<cone_point> points, const falloff_table& curves)
{
    for (cone_point& p : points) {
        float r = p.radius;
        if (!(r >= 1.0f)) // below 1, or NaN
            r = 1.0f;
        if (r > 256.0f)
            r = 256.0f;
        const float reach = (r - 1.0f) / 255.0f * 510.0f + 2.0f;
        p.radius = reach * reach;
        p.scale = 65535.0f / p.radius;
        p.fall_off = std::clamp(p.fall_off, 1, 3) - 1;
    }
    for_each_node([&](int n, float cr, float cg, float cb) {
        float ar = cr, ag = cg, ab = cb;
        for (const cone_point& p : points) {
            const float dr = cr - p.source.r, dg = cg - p.source.g, db = cb - p.source.b;
            const float d = std::sqrt(dr * dr + dg * dg + db * db);
            const float x = std::min(d, p.radius) * p.scale;
            // x lies in 0..65535 for every finite source; the guard only keeps a NaN from indexing.
            const int i = x >= 0.0f ? (x < 65535.0f ? static_cast<int>(x) : 65535) : 0;
            const float w = curves[p.fall_off][i];
            ar = ar + (p.target.r - p.source.r) * w;
            ag = ag + (p.target.g - p.source.g) * w;
            ab = ab + (p.target.b - p.source.b) * w;
        }
        lut[n] = {1.0f, clamp_coordinate(ar) * to_unit, clamp_coordinate(ag) * to_unit, clamp_coordinate(ab) * to_unit};
    });
}

void lut_identity(lut_lattice& lut)
{
    for_each_node([&](int n, float cr, float cg, float cb) {
        lut[n] = {1.0f, clamp_coordinate(cr) * to_unit, clamp_coordinate(cg) * to_unit, clamp_coordinate(cb) * to_unit};
    });
}

color4f lut_lookup_trilinear(const lut_lattice& lut, const color4f& pixel)
{
    return detail::trilinear(pixel, [&](int i, int step) { return detail::to_lanes(lut[i + step]); });
}

} // namespace ov1
