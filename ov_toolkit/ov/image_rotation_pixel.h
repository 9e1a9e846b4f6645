#pragma once

#include "ov/image_rotation.h"

#include <cmath>
#include <cstdint>
#include <cstring>

// One result pixel of a rotation, shared by the SSE2 and the AVX2 kernel for the pixels they do one at a time.
// Everything here has internal linkage: each kernel's unit compiles its own copy with its own instruction set.

namespace ov {
namespace {

/// The rotation's constants, once per stripe: cosine and sine of the angle (the double functions of the float
/// angle, rounded to float) and the centre (width / 2, height / 2).
struct rotation_frame {
    float c = 0, s = 0, cx = 0, cy = 0;

    explicit rotation_frame(const rotation_job& job)
        : c(float(std::cos(double(job.radians)))), s(float(std::sin(double(job.radians)))),
          cx(float(job.width) * 0.5f), cy(float(job.height) * 0.5f)
    {
    }
};

inline int clamp_index(int i, int count)
{
    return i < 0 ? 0 : i >= count ? count - 1 : i;
}

inline uint8_t saturate_byte(int v)
{
    return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v);
}

// ⌊t + 0.5⌋ with t the single-precision product widened to double: the three-byte store's staged rounding.
inline int staged(float t)
{
    return int(__builtin_floor(double(t) + 0.5));
}

inline int staged_sum(int a, int b)
{
    return a + b > 255 ? 255 : a + b;
}

/// Result pixel x of the row whose per-row terms are `ys` = dy · s and `yc` = dy · c, written to `out`.
/// One-byte bilinear values round halves up; four-byte ones to even.
template <int N>
inline void rotated_pixel(const rotation_job& job, const rotation_frame& f, float ys, float yc, int x, uint8_t* out)
{
    const float dx = float(x) - f.cx;
    const float sx = (dx * f.c + ys) + f.cx;
    const float sy = (dx * -f.s + yc) + f.cy;
    if (!job.bilinear) {
        const int X = clamp_index(int(__builtin_nearbyintf(sx)), job.width);
        const int Y = clamp_index(int(__builtin_nearbyintf(sy)), job.height);
        std::memcpy(out, job.source + Y * job.source_stride + int64_t(X) * N, N);
        return;
    }
    const float floor_x = __builtin_floorf(sx);
    const float floor_y = __builtin_floorf(sy);
    const int x0 = int(floor_x);
    const int y0 = int(floor_y);
    const float fx = sx - floor_x;
    const float fy = sy - floor_y;
    const int64_t left = int64_t(clamp_index(x0, job.width)) * N;
    const int64_t right = int64_t(clamp_index(x0 + 1, job.width)) * N;
    const uint8_t* top = job.source + clamp_index(y0, job.height) * job.source_stride;
    const uint8_t* bottom = job.source + clamp_index(y0 + 1, job.height) * job.source_stride;
    for (int k = 0; k < N; ++k) {
        const float p00 = top[left + k], p10 = top[right + k], p01 = bottom[left + k], p11 = bottom[right + k];
        if constexpr (N == 3) {
            const int l = staged_sum(staged(p00 * (1.0f - fy)), staged(p01 * fy));
            const int r = staged_sum(staged(p10 * (1.0f - fy)), staged(p11 * fy));
            out[k] = uint8_t(staged_sum(staged(float(l) * (1.0f - fx)), staged(float(r) * fx)));
        } else {
            const float v = (1.0f - fx) * ((1.0f - fy) * p00 + fy * p01) + fx * ((1.0f - fy) * p10 + fy * p11);
            if constexpr (N == 1)
                out[k] = saturate_byte(int(v + 0.5f));
            else
                out[k] = saturate_byte(int(__builtin_nearbyintf(v)));
        }
    }
}

/// Columns `from` up to, not including, `to` of result row y, one pixel at a time.
template <int N>
inline void rotated_pixels(const rotation_job& job, const rotation_frame& f, int y, int from, int to)
{
    const float dy = float(y) - f.cy;
    const float ys = dy * f.s;
    const float yc = dy * f.c;
    uint8_t* row = job.target + y * job.target_stride;
    for (int x = from; x < to; ++x)
        rotated_pixel<N>(job, f, ys, yc, x, row + int64_t(x) * N);
}

/// Result columns are taken in blocks of this many, each over all rows of the stripe: a block's source pixels
/// then stay in the cache from one row to the next, where a whole turned row would cross the source diagonally.
/// A multiple of 8, so the blocks cut no vector step.
constexpr int rotation_block = 64;

} // namespace
} // namespace ov
