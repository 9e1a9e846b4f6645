#pragma once

#include <cstdint>

namespace ov {

/// N channels of T in the memory order of the image that holds them; the pixel and fill type of
/// `ov::image_simple<N, T>`.
template <int N, typename T = unsigned char>
struct pixel {
    T v[N];

    friend bool operator==(const pixel&, const pixel&) = default;
};

/// One 32-bit pixel: bytes blue, green, red, alpha in memory, so the little-endian word reads 0xAARRGGBB
/// (QImage::Format_ARGB32 and FreeImage's 32-bit layout). Opaque black is 0xFF000000.
struct pixel_argb {
    uint8_t b = 0;
    uint8_t g = 0;
    uint8_t r = 0;
    uint8_t a = 0;

    constexpr pixel_argb() = default;
    constexpr pixel_argb(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha) : b(blue), g(green), r(red), a(alpha) {}
    /// From the word 0xAARRGGBB.
    explicit constexpr pixel_argb(uint32_t argb)
        : b(uint8_t(argb)), g(uint8_t(argb >> 8)), r(uint8_t(argb >> 16)), a(uint8_t(argb >> 24))
    {
    }
    /// The word 0xAARRGGBB.
    constexpr uint32_t argb() const { return uint32_t(b) | uint32_t(g) << 8 | uint32_t(r) << 16 | uint32_t(a) << 24; }

    friend bool operator==(const pixel_argb&, const pixel_argb&) = default;
};
static_assert(sizeof(pixel_argb) == 4);

/// A non-owning view of pixels: `data` is the first pixel of the top row; a row is `width` + `row_gap` pixels
/// apart from the next. Views made by the image classes have `row_gap` 0.
template <typename T>
struct image_access {
    T* data = nullptr;
    int width = 0;
    int height = 0;
    int row_gap = 0;
};

using image_access_argb32 = image_access<pixel_argb>;

} // namespace ov
