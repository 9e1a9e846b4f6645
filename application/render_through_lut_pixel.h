#pragma once

// The per-pixel steps the render members share around their interpolation. Every function here has internal
// linkage and uses no library template, so a copy compiled for AVX2 never serves a baseline unit.

#include "render_through_lut.h"

#include <cstdint>

namespace render_pixel {

/// The expanded 16-bit value of an 8-bit channel (255 lands on 65536), cut into its lower node 0..15 and the
/// fraction towards the next node in 1/65536.
struct axis {
    int node;
    int fraction;
};

static inline axis split(int v)
{
    const int expanded = v * 257 + (v >= 248 ? 1 : 0);
    const int node = expanded >> 12;
    if (node == 16)
        return {15, 65536};
    return {node, (expanded & 4095) << 4};
}

/// floor(v / 257) for v in 0..65535.
static inline int to_8bit(int v) { return int((uint32_t(v) * 65281u) >> 24); }

/// floor(v) for a finite float in the int range.
static inline int floor_int(float v)
{
    const int t = int(v);
    return float(t) > v ? t - 1 : t;
}

/// The source column (or row) of destination coordinate `d`, or false when it lies outside lo..hi. Checked
/// in float before converting, so huge or NaN positions are simply outside.
static inline bool source_coordinate(int d, float scale, float offset, int lo, int hi, int& s)
{
    const float v = float(d) * scale + offset;
    if (!(v >= float(lo) && v < float(hi) + 1.0f))
        return false;
    s = floor_int(v);
    return true;
}

/// The finished pixel from the three 16-bit results: hatching and screen mapping as the job asks, alpha from
/// the source.
static inline uint32_t finish(const render_job& job, int x, int y, int r16, int g16, int b16, uint32_t alpha)
{
    int r = to_8bit(r16), g = to_8bit(g16), b = to_8bit(b16);
    if (job.hatching && !job.final) {
        const int q = (x + y) / 3;
        if (r16 >= 65278 && g16 >= 65278 && b16 >= 65278) {
            r = 255;
            g = b = (q & 1) != 0 ? 255 : 128;
        } else if (r16 <= 513 && g16 <= 513 && b16 <= 513) {
            r = (q & 1) == 0 ? 128 : 0;
            g = b = 0;
        } else if (r == 0 || r == 255 || g == 0 || g == 255 || b == 0 || b == 255) {
            const int k = q % 3;
            r = k == 0 ? 255 : 0;
            g = k == 1 ? 255 : 0;
            b = k == 2 ? 255 : 0;
        }
    }
    uint32_t word = uint32_t(b) | uint32_t(g) << 8 | uint32_t(r) << 16;
    if (!job.final && job.pick_mode == 0 && job.display_lut != nullptr)
        word = job.display_lut[word] & 0x00FFFFFFu;
    return word | alpha << 24;
}

/// Walks the destination range row by row and calls `shade(x, y, source pixel)` for every pixel inside the
/// window, writing 0 for the others. `Shade` is each member's own local type, so every instantiation stays
/// inside its unit.
template <typename Shade>
static inline void walk(const render_job& job, ov::pixel_argb* out, int64_t first, int64_t count, int width,
                        Shade shade)
{
    const render_window& w = job.window;
    uint32_t* target = reinterpret_cast<uint32_t*>(out);
    const int64_t end = first + count;
    for (int64_t index = first; index < end;) {
        const int y = int(index / width);
        int x = int(index % width);
        const int64_t row_end = (int64_t(y) + 1) * width < end ? (int64_t(y) + 1) * width : end;
        const int64_t n = row_end - index;
        int sy = 0;
        if (!source_coordinate(y, w.scale, w.offset_y, w.y0, w.y1, sy)) {
            for (int64_t k = 0; k < n; ++k)
                *target++ = 0;
        } else {
            const uint8_t* row = job.source.first + int64_t(sy) * job.source.stride;
            for (int64_t k = 0; k < n; ++k, ++x) {
                int sx = 0;
                *target++ = source_coordinate(x, w.scale, w.offset_x, w.x0, w.x1, sx)
                                ? shade(x, y, row + int64_t(sx) * 4)
                                : 0u;
            }
        }
        index = row_end;
    }
}

} // namespace render_pixel
