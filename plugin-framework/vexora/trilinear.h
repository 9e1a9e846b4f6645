#pragma once

// The trilinear lookup shared by the plain LUT and the published one: one body, so both give the same bits.
// Entries are handled as four-lane vectors (the compiler's own vector type, SSE2 on x86-64); each lane does the
// same single-precision steps as scalar code would, and nothing is contracted into fused multiply-adds.
#include "framework/color4f.h"
#include "vexora/cone_lut.h"

#include <cstdint>
#include <cstring>

namespace ov1::detail {

typedef float lanes __attribute__((vector_size(16)));
typedef int32_t int_lanes __attribute__((vector_size(16)));

inline lanes to_lanes(const color4f& c)
{
    lanes v;
    std::memcpy(&v, &c, sizeof v);
    return v;
}

inline lanes lerp(lanes low, lanes high, lanes fraction)
{
    return (high - low) * fraction + low;
}

// Written as element reads rather than a compiler's own shuffle builtin, so GCC and clang both take it; with `lane`
// a constant after inlining, both make it the one shuffle instruction.
inline lanes broadcast(lanes v, int lane)
{
    return lanes{v[lane], v[lane], v[lane], v[lane]};
}

/// `entry(i, step)` gives entry i + step, as lanes (A, R, G, B), of a lattice `edge` nodes to an axis, red slowest,
/// blue fastest. At lut_edge the top node has no node above it and takes a step of 0 there. A lattice one node wider,
/// its extra nodes repeating the top ones, takes the full step everywhere: the same values meet, so the same bits
/// come out, and the eight corners lie at fixed distances from the first.
template <int edge = lut_edge, typename Entry>
inline color4f trilinear(const color4f& pixel, Entry entry)
{
    static_assert(edge == lut_edge || edge == lut_edge + 1);
    // All channels located at once (A along, unused): taken within [0, 1] (a NaN as 0), the node below and the
    // fraction above it.
    const lanes zero = {}, one = {1, 1, 1, 1};
    lanes c = to_lanes(pixel);
    c = zero < c ? c : zero;
    c = c < one ? c : one;
    const lanes p = c * lanes{16, 16, 16, 16};
    const int_lanes lower = __builtin_convertvector(p, int_lanes);
    const lanes fraction = p - __builtin_convertvector(lower, lanes);
    const int r = lower[1], g = lower[2], b = lower[3];
    // The eight corners as the lower corner plus a step along each axis.
    const int base = (r * edge + g) * edge + b;
    int dr = edge * edge, dg = edge, db = 1;
    if constexpr (edge == lut_edge) {
        dr = r < lut_edge - 1 ? dr : 0;
        dg = g < lut_edge - 1 ? dg : 0;
        db = b < lut_edge - 1 ? db : 0;
    }
    const lanes fr = broadcast(fraction, 1), fg = broadcast(fraction, 2), fb = broadcast(fraction, 3);
    const lanes c00 = lerp(entry(base, 0), entry(base, dr), fr);
    const lanes c01 = lerp(entry(base, db), entry(base, dr + db), fr);
    const lanes c10 = lerp(entry(base, dg), entry(base, dr + dg), fr);
    const lanes c11 = lerp(entry(base, dg + db), entry(base, dr + dg + db), fr);
    const lanes c0 = lerp(c00, c10, fg);
    const lanes c1 = lerp(c01, c11, fg);
    const lanes out = lerp(c0, c1, fb);
    return {pixel.a, out[1], out[2], out[3]};
}

} // namespace ov1::detail
