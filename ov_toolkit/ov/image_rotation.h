#pragma once

#include <cstdint>
#include <type_traits>

// The stripe kernels of `image_unified<Impl>::rotated`. Plain data only: the AVX2 member is compiled with AVX2
// code generation, and nothing it shares with baseline code may come from an inline function or template
// compiled there.

namespace ov {

class image_freeimage;
class image_crossbreed;
template <int N, typename T>
class image_simple;

/// Bytes per pixel the rotation kernels handle for a store: 1 or 3 for those simple stores, 4 for the rest.
template <typename Impl>
constexpr int rotation_pixel_bytes()
{
    if constexpr (std::is_same_v<Impl, image_simple<1, unsigned char>>)
        return 1;
    else if constexpr (std::is_same_v<Impl, image_simple<3, unsigned char>>)
        return 3;
    else
        return 4;
}

/// What one rotation hands its stripes, taken on the calling thread: the source's rows (read only) and the
/// result's rows (written by the stripes, each its own rows), both `width` × `height` pixels; the angle in
/// radians and the sampling. Pixel (x, y) lies at row start + x · bytes per pixel, row y at first + y · stride.
struct rotation_job {
    const uint8_t* source = nullptr;
    int64_t source_stride = 0;
    uint8_t* target = nullptr;
    int64_t target_stride = 0;
    int width = 0;
    int height = 0;
    float radians = 0;
    bool bilinear = false;
};

/// Rows `top` … `bottom` (inclusive) of the result, four pixels' positions at a time with SSE2, then pixel by
/// pixel. One-byte pixels round halves up.
template <typename Impl>
void rotated_sse2(const rotation_job& job, int top, int bottom);

/// The same with AVX2, eight pixels at a time (three-byte pixels one at a time): equal bytes for three- and
/// four-byte pixels and for nearest sampling; one-byte bilinear values of the eight-pixel steps round halves
/// to even, so they may lie one above the SSE2 kernel's on exact halves. Call only when the processor runs
/// AVX2 (`use_avx2`). The source rows must have 3 readable bytes after the last pixel for one-byte pixels.
template <typename Impl>
void rotated_avx2(const rotation_job& job, int top, int bottom);

} // namespace ov
