#pragma once

// The effect's LUT computation: the 17³ lattice of floats the plug-ins build from their cone points, and its
// trilinear lookup. The program computes its own lattice in ov_toolkit/ov/cone_lut.h, in integer steps. The
// "Smooth" fall-off here is 1 − x (the program's "linear"); "Steep" is 1 − sin⁴, which the program calls
// "smooth".

#include "framework/color4f.h"

#include <array>
#include <cstdint>
#include <vector>

namespace ov1 {

/// Nodes along each axis of the effect's LUT, and its entries.
inline constexpr int lut_edge = 17;
inline constexpr int lut_entries = lut_edge * lut_edge * lut_edge;

/// The effect's LUT: 17³ entries (A, R, G, B), red slowest and blue fastest; node i stands for the channel value
/// i/16. A is always 1.
using lut_lattice = std::array<color4f, lut_entries>;

/// Position of node (r, g, b) in a lut_lattice.
constexpr int lut_index(int r, int g, int b) { return (r * lut_edge + g) * lut_edge + b; }

/// One active cone point as the LUT build takes it. Colours are A, R, G, B on the 0..65535 scale (A is carried
/// but plays no part). The build overwrites radius, scale and fall_off with its own working values.
struct cone_point {
    color4f source{};
    color4f target{};
    float radius = 73;  ///< Radius n (1..256); then the squared reach on the 0..65535 distance scale
    float scale = 1;    ///< then 65535 / reach
    int32_t fall_off = 1; ///< Fall Off n (1 Smooth, 2 Steep, 3 Strong); then the curve index 0..2
};

/// The three fall-off curves, 65536 samples each over 0..1 of the reach: Smooth 1 − x, Steep 1 − sin⁴(x·π/2),
/// Strong 1 below 0.5 and 0 from there.
using falloff_table = std::array<std::array<float, 65536>, 3>;

/// Fills the three curves (the Steep one calls the C library's single-precision sine). Any thread.
void make_falloff_curves(falloff_table& curves);

/// Builds the LUT from the points, in their order: every node moves by the sum of each point's (target − source)
/// weighted by the node's own distance to that source; the sum is clamped to 0..65535 and scaled to 0..1. No
/// points give the identity. Radius is taken within 1..256 (a NaN as 1), fall-off within 1..3. Any thread.
void build_cone_lut(lut_lattice& lut, std::vector<cone_point> points, const falloff_table& curves);

/// Writes the identity {1, r/16, g/16, b/16}. Any thread.
void lut_identity(lut_lattice& lut);

/// The pixel mapped through the LUT by trilinear interpolation (along red, then green, then blue), with the
/// pixel's own A. Channels are taken within [0, 1] first (a NaN as 0), so the lookup never leaves the lattice;
/// inside [0, 1] nothing is clamped. Any thread.
color4f lut_lookup_trilinear(const lut_lattice& lut, const color4f& pixel);

} // namespace ov1
