#pragma once

#include "after_effects/effect_api.h"
#include "framework/color4f.h"

namespace ov1 {

// Host pixels to the component's floats and back: 8-bit channels × the float nearest 1/255, out × 255; 16-bit
// × the float nearest 1/32767, out × 32767 (the host's 32768 reads as 1.0000305). Out: truncated toward zero, low
// bits kept, no clamping. One vector multiply each way, equal to the scalar single-precision products.
color4f pixel8_to_color(const PF_Pixel8& in);
PF_Pixel8 color_to_pixel8(const color4f& c);
color4f pixel16_to_color(const PF_Pixel16& in);
PF_Pixel16 color_to_pixel16(const color4f& c);

/// The host's per-pixel callbacks of a render: the pixel through the component (`refcon`) with these conversions.
/// Beside the conversions, so that nothing but the component is called per pixel.
PF_Err iterate_pixel8(void* refcon, int32_t x, int32_t y, PF_Pixel8* in, PF_Pixel8* out);
PF_Err iterate_pixel16(void* refcon, int32_t x, int32_t y, PF_Pixel16* in, PF_Pixel16* out);
/// The cone effect's callbacks: `refcon` is its LUT held for the frame (a const published_lut::held), looked up
/// inline, as the effect's process_pixel would.
PF_Err iterate_cone_pixel8(void* refcon, int32_t x, int32_t y, PF_Pixel8* in, PF_Pixel8* out);
PF_Err iterate_cone_pixel16(void* refcon, int32_t x, int32_t y, PF_Pixel16* in, PF_Pixel16* out);

} // namespace ov1
