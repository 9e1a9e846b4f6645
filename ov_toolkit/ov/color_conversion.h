#pragma once

#include <QColor>
#include <QImage>

#include <cstdint>

namespace ov {

/// HCL of an 8-bit colour: hue in thousandths of a degree (red as the maximum with g == b gives 360000, not
/// 0), chroma and luminance 0..100000. Integer arithmetic only.
void rgb8_to_hcl(uint8_t r, uint8_t g, uint8_t b, int& hue, int& chroma, int& luminance);
/// HCL of a 16-bit colour; the hue is folded to 0..359999.
void rgb16_to_hcl(uint16_t r, uint16_t g, uint16_t b, int& hue, int& chroma, int& luminance);

/// HSV in whole degrees and percent; returns the value.
int rgb8_to_hsv(uint8_t r, uint8_t g, uint8_t b, int& hue, int& saturation, int& value);
/// HSV with hue in degrees, saturation and value 0..1.
void rgb8_to_hsv(uint8_t r, uint8_t g, uint8_t b, float& hue, float& saturation, float& value);

/// Cohen-Sutherland region code of (x, y) against 0..x_max by 0..y_max.
int clip_outcode(int x, int y, int x_max, int y_max);
/// Clips the segment in place to 0..x_max by 0..y_max; 0 when a part is visible, 1 when it lies outside.
int clip_line(int& x0, int& y0, int& x1, int& y1, int x_max, int y_max);
/// Distance of point p to the segment a-b.
float distance_to_segment(int px, int py, int ax, int ay, int bx, int by);

/// Multiplies every channel by the colour's matching channel / 255 (rounded, capped at 255). The image is
/// converted to non-premultiplied ARGB32 first, so each factor meets its own channel.
QImage tint(QImage image, const QColor& color);

} // namespace ov
