#pragma once

#include "ov/lut3d.h"
#include "ov/pixel.h"

#include <cstdint>

namespace ov {

/// Side of the square filter image: 4096 × 4096 pixels hold all 2²⁴ 8-bit colours, pixel n = y·4096 + x
/// holding the colour (n div 65536, (n div 256) mod 256, n mod 256).
constexpr int zl_filter_side = 4096;

/// The filter image's pixel for one 8-bit input colour: the lattice interpolated with rounded lerps (blue,
/// then red, then green) on the widened 4096-step grid; each channel is the upper byte. Any thread.
pixel_argb zl_filter_color(const lut3d& lut, uint8_t red, uint8_t green, uint8_t blue);

/// Fills `pixels` (2²⁴ ARGB32 words, 0xAARRGGBB) with the filter image of `lut`. Any thread.
void render_zl_filter(const lut3d& lut, uint32_t* pixels);

} // namespace ov
