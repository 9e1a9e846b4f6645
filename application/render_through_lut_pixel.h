#pragma once

// The per-pixel steps the render members share around their interpolation. Every function here has internal
// linkage and uses no library template, so a copy compiled for AVX2 never serves a baseline unit.

#include "render_through_lut.h"

#include <cstdint>
#include <cstdlib>

namespace render_pixel {

/// Where each 8-bit level lands on its axis: the expanded 16-bit value v·257 (plus 1 from 248 on, so that 255
/// lands on 65536) cut into its lower node 0..15 and the fraction towards the next node, t/65536 as a float
/// (exact: a power-of-two division). Level 255 is node 15 with fraction 1.
struct axis_table {
    int node[256];
    float fraction[256];
};

static constexpr axis_table make_axis_table()
{
    axis_table a{};
    for (int v = 0; v < 256; ++v) {
        const int expanded = v * 257 + (v >= 248 ? 1 : 0);
        int node = expanded >> 12;
        int t = (expanded & 4095) << 4;
        if (node == 16) {
            node = 15;
            t = 65536;
        }
        a.node[v] = node;
        a.fraction[v] = float(t) / 65536.0f;
    }
    return a;
}

static constexpr axis_table axes = make_axis_table();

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

/// What every pixel of a call does after the look, decided once per call.
struct finishing {
    bool hatch;             ///< stripes over clipped colours
    const uint32_t* screen; ///< the display table to map through, or null
};

static inline finishing finishing_of(const render_job& job)
{
    return {job.hatching && !job.final,
            !job.final && job.pick_mode == 0 && job.display_lut != nullptr ? job.display_lut : nullptr};
}

/// The 8-bit colour (R << 16 | G << 8 | B) of three 16-bit results.
static inline uint32_t colour_of(int r16, int g16, int b16)
{
    return uint32_t(to_8bit(b16)) | uint32_t(to_8bit(g16)) << 8 | uint32_t(to_8bit(r16)) << 16;
}

/// The 8-bit colour of three 16-bit results with the hatching of destination pixel (x, y): white and pink
/// stripes over colours with every channel 254 or 255, dark red and black over those with every channel 0 or 1,
/// red, green and blue over those with any 8-bit channel at 0 or 255; diagonal, three pixels wide.
static inline uint32_t hatched(int x, int y, int r16, int g16, int b16)
{
    int r = to_8bit(r16), g = to_8bit(g16), b = to_8bit(b16);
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
    return uint32_t(b) | uint32_t(g) << 8 | uint32_t(r) << 16;
}

/// The colour of a source pixel shown as it is (show-original): its own, or hatched as its 16-bit values would be.
static inline uint32_t unchanged(finishing f, int x, int y, int r, int g, int b)
{
    return f.hatch ? hatched(x, y, r * 257, g * 257, b * 257) : uint32_t(b) | uint32_t(g) << 8 | uint32_t(r) << 16;
}

/// The finished pixel: the colour through the screen's display table when there is one, alpha from the source.
static inline uint32_t finish(finishing f, uint32_t colour, uint32_t alpha)
{
    if (f.screen != nullptr)
        colour = f.screen[colour] & 0x00FFFFFFu;
    return colour | alpha << 24;
}

/// Walks the destination range row by row and calls `shade(x, y, source pixel)` for every pixel inside the
/// window, writing 0 for the others. `Shade` is each member's own local type, so every instantiation stays
/// inside its unit. A range of at least a row maps its columns once; the window must lie inside the source.
template <typename Shade>
static inline void walk(const render_job& job, ov::pixel_argb* out, int64_t first, int64_t count, int width,
                        Shade shade)
{
    const render_window w = job.window;
    const uint8_t* const source = job.source.first;
    const int64_t stride = job.source.stride;
    // malloc, not a library container: nothing instantiated here may reach another unit.
    int* columns = count >= width ? static_cast<int*>(std::malloc(sizeof(int) * size_t(width))) : nullptr;
    if (columns != nullptr)
        for (int x = 0; x < width; ++x)
            if (!source_coordinate(x, w.scale, w.offset_x, w.x0, w.x1, columns[x]))
                columns[x] = -1;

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
            const uint8_t* row = source + int64_t(sy) * stride;
            for (int64_t k = 0; k < n; ++k, ++x) {
                int sx = -1;
                if (columns != nullptr)
                    sx = columns[x];
                else if (!source_coordinate(x, w.scale, w.offset_x, w.x0, w.x1, sx))
                    sx = -1;
                *target++ = sx >= 0 ? shade(x, y, row + int64_t(sx) * 4) : 0u;
            }
        }
        index = row_end;
    }
    std::free(columns);
}

} // namespace render_pixel
