#pragma once

// The trilinear lookup shared by the plain LUT and the published one: one body, so both give the same bits.
// Entries are handled as four-lane vectors (the compiler's own vector type, SSE2 on x86-64); each lane does the
// same single-precision steps as scalar code would, and nothing is contracted into fused multiply-adds.
#include "framework/color4f.h"
#include "vexora/cone_lut.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace ov1::detail {

typedef float lanes __attribute__((vector_size(16)));
typedef uint64_t words __attribute__((vector_size(16)));

inline lanes to_lanes(const color4f& c)
{
    lanes v;
    std::memcpy(&v, &c, sizeof v);
    return v;
}

struct axis_step {
    int lower;
    int upper;
    float fraction;
};

inline axis_step locate(float channel)
{
    const float c = std::min(std::max(0.0f, channel), 1.0f); // a NaN: std::max keeps its first argument, 0
    const float p = c * 16.0f;
    const int i = static_cast<int>(p);
    return {i, std::min(i + 1, lut_edge - 1), p - static_cast<float>(i)};
}

inline lanes lerp(lanes low, lanes high, float f)
{
    const lanes fraction = {f, f, f, f};
    return (high - low) * fraction + low;
}

/// `entry(i)` gives lattice entry i as lanes (A, R, G, B).
template <typename Entry>
inline color4f trilinear(const color4f& pixel, Entry entry)
{
    const axis_step r = locate(pixel.r), g = locate(pixel.g), b = locate(pixel.b);
    // The eight corners as the lower corner plus a step along each axis (0 at the top node).
    const int base = lut_index(r.lower, g.lower, b.lower);
    const int dr = (r.upper - r.lower) * lut_edge * lut_edge, dg = (g.upper - g.lower) * lut_edge,
              db = b.upper - b.lower;
    const lanes c00 = lerp(entry(base), entry(base + dr), r.fraction);
    const lanes c01 = lerp(entry(base + db), entry(base + dr + db), r.fraction);
    const lanes c10 = lerp(entry(base + dg), entry(base + dr + dg), r.fraction);
    const lanes c11 = lerp(entry(base + dg + db), entry(base + dr + dg + db), r.fraction);
    const lanes c0 = lerp(c00, c10, g.fraction);
    const lanes c1 = lerp(c01, c11, g.fraction);
    const lanes c = lerp(c0, c1, b.fraction);
    return {pixel.a, c[1], c[2], c[3]};
}

} // namespace ov1::detail
