#pragma once

#include <cstdint>

namespace ov {

/// An 8-bit colour laid out like one 32-bit word 0xAARRGGBB: bytes in memory blue, green, red, alpha (the
/// layout of a 32-bit QImage pixel). Plain data; any thread.
struct pixel_argb {
    uint8_t b = 0, g = 0, r = 0, a = 0;

    constexpr pixel_argb() = default;
    constexpr pixel_argb(uint8_t r, uint8_t g, uint8_t b, uint8_t a) : b(b), g(g), r(r), a(a) {}
    /// From the word 0xAARRGGBB.
    static constexpr pixel_argb from_word(uint32_t w)
    {
        return pixel_argb(uint8_t(w >> 16), uint8_t(w >> 8), uint8_t(w), uint8_t(w >> 24));
    }
    /// The word 0xAARRGGBB.
    constexpr uint32_t word() const { return uint32_t(a) << 24 | uint32_t(r) << 16 | uint32_t(g) << 8 | b; }
    constexpr bool operator==(const pixel_argb&) const = default;
};
static_assert(sizeof(pixel_argb) == 4);

} // namespace ov
