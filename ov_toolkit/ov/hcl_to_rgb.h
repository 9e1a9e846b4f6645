#pragma once

#include "ov/pixel.h"

#include <cstdint>

namespace ov {

// HCL to RGB: hue in thousandths of a degree (any value, wrapped into 0..359999), chroma and luminance
// 0..100000 (clamped; the chroma is cut to what the luminance can hold). Pure integer code, any thread.

/// 8-bit channels 0..255.
void hcl_to_rgb8(int hue, int chroma, int luminance, uint8_t& red, uint8_t& green, uint8_t& blue);
/// 8-bit scale 0..255 in int outputs.
void hcl_to_rgb8(int hue, int chroma, int luminance, int& red, int& green, int& blue);
/// 16-bit channels 0..65535.
void hcl_to_rgb16(int hue, int chroma, int luminance, uint16_t& red, uint16_t& green, uint16_t& blue);
/// 16-bit scale 0..65535 in int outputs.
void hcl_to_rgb16(int hue, int chroma, int luminance, int& red, int& green, int& blue);
/// 16-bit scale as whole-numbered floats 0..65535.
void hcl_to_rgb16(int hue, int chroma, int luminance, float& red, float& green, float& blue);
/// Like hcl_to_rgb16, but when the luminance cannot hold the chroma the luminance moves (to chroma/2 or
/// 100000 − chroma/2) and the chroma is kept.
void hcl_to_rgb16_keep_chroma(int hue, int chroma, int luminance, uint16_t& red, uint16_t& green, uint16_t& blue);

/// HSV with hue in whole degrees (wrapped), saturation and value in whole percent; writes R, G, B into
/// `rgb` and returns it.
uint8_t* hsv_to_rgb8(int hue, int saturation, int value, uint8_t* rgb);
/// The same as a colour with alpha 0.
pixel_argb hsv_to_rgb8(int hue, int saturation, int value);
/// HSV with hue in degrees, saturation and value 0..1; writes R, G, B into `rgb` and returns it.
uint8_t* hsv_to_rgb8(float hue, float saturation, float value, uint8_t* rgb);
/// The same as a colour with alpha 0.
pixel_argb hsv_to_rgb8(float hue, float saturation, float value);

} // namespace ov
