/*
 * Converts HCL and HSV colours to RGB by dividing the hue circle into six sectors of 60 degrees,
 * in each of which one channel is highest, one lowest and one in between. For HCL, integer code
 * first finds these three levels on a 0..100000 scale, then scales them to 8 or 16 bits and hands
 * them to red, green and blue according to the hue. HSV has an integer and a float form, which
 * share the final assignment by sector. No state is kept between calls.
 */
#include "ov/hcl_to_rgb.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace ov {

namespace {

// Keeps min <= mid <= max, all within 0..100000, and the hue within 0..359999.
struct hcl_levels {
    int max, mid, min;
    int hue;
};

// The three levels on the 0..100000 scale and the wrapped hue that decides which channel gets which.
hcl_levels levels(int hue, int chroma, int luminance)
{
    int ch = std::clamp(chroma, 0, 100000);
    const int lum = std::clamp(luminance, 0, 100000);
    // Full chroma fits only at luminance 50000, and none at either end. At luminance 80000, d is
    // 30000 and chroma is cut to 40000, giving max 100000 and min 60000.
    const int d = std::abs(lum - 50000);
    if (ch + 2 * d > 100000)
        ch = 100000 - 2 * d;
    const int half = ch / 2;
    // The remainder keeps the sign of the hue, so -60000 needs the added turn to become 300000.
    int h = hue % 360000;
    if (h < 0)
        h += 360000;
    const int64_t max = lum + half, min = lum - half;
    const int64_t offset = h % 60000;
    // The middle level rises from min to max in even sectors and falls back in odd ones. Hue 90000
    // at full chroma and luminance 50000 lies halfway through sector 1 and gives 50000. The
    // products reach 6000000000, hence the 64-bit operands.
    const int64_t mid = (h / 60000) % 2 != 0 ? (offset * min + (60000 - offset) * max) / 60000
                                               : ((60000 - offset) * min + offset * max) / 60000;
    return {int(max), int(mid), int(min), h};
}

// Full scale maps to the top code, not one past it, so 100000 and 99999 both give the top code.
int scale8(int v) { return v == 100000 ? 255 : int(int64_t(v) * 256 / 100000); }
// The product needs 64 bits: 50000 * 65536 is 3276800000, which divided by 100000 gives 32768.
int scale16(int v) { return v == 100000 ? 65535 : int(int64_t(v) * 65536 / 100000); }

template <typename T>
void assign(int h, int max, int mid, int min, T& r, T& g, T& b)
{
    int rr, gg, bb;
    // A sector border belongs to the lower sector here but to the upper one in levels. The result
    // is the same, because the middle level equals max or min there: at 60000 red and green are
    // both max.
    if (h <= 60000) {
        rr = max, gg = mid, bb = min;
    } else if (h <= 120000) {
        rr = mid, gg = max, bb = min;
    } else if (h <= 180000) {
        rr = min, gg = max, bb = mid;
    } else if (h <= 240000) {
        rr = min, gg = mid, bb = max;
    } else if (h <= 300000) {
        rr = mid, gg = min, bb = max;
    } else {
        rr = max, gg = min, bb = mid;
    }
    r = T(rr);
    g = T(gg);
    b = T(bb);
}

template <typename T>
void to_rgb8(int hue, int chroma, int luminance, T& r, T& g, T& b)
{
    const hcl_levels l = levels(hue, chroma, luminance);
    assign(l.hue, scale8(l.max), scale8(l.mid), scale8(l.min), r, g, b);
}

template <typename T>
void to_rgb16(int hue, int chroma, int luminance, T& r, T& g, T& b)
{
    const hcl_levels l = levels(hue, chroma, luminance);
    assign(l.hue, scale16(l.max), scale16(l.mid), scale16(l.min), r, g, b);
}

} // namespace

void hcl_to_rgb8(int hue, int chroma, int luminance, uint8_t& red, uint8_t& green, uint8_t& blue)
{
    to_rgb8(hue, chroma, luminance, red, green, blue);
}

void hcl_to_rgb8(int hue, int chroma, int luminance, int& red, int& green, int& blue)
{
    to_rgb8(hue, chroma, luminance, red, green, blue);
}

void hcl_to_rgb16(int hue, int chroma, int luminance, uint16_t& red, uint16_t& green, uint16_t& blue)
{
    to_rgb16(hue, chroma, luminance, red, green, blue);
}

void hcl_to_rgb16(int hue, int chroma, int luminance, int& red, int& green, int& blue)
{
    to_rgb16(hue, chroma, luminance, red, green, blue);
}

void hcl_to_rgb16(int hue, int chroma, int luminance, float& red, float& green, float& blue)
{
    uint16_t r, g, b;
    to_rgb16(hue, chroma, luminance, r, g, b);
    red = float(r);
    green = float(g);
    blue = float(b);
}

void hcl_to_rgb16_keep_chroma(int hue, int chroma, int luminance, uint16_t& red, uint16_t& green, uint16_t& blue)
{
    const int ch = std::clamp(chroma, 0, 100000);
    int lum = std::clamp(luminance, 0, 100000);
    // Chroma 60000 at luminance 10000 moves the luminance to 30000, the nearest that can hold it,
    // so levels has nothing to cut.
    if (2 * std::abs(lum - 50000) + ch > 100000)
        lum = lum <= 50000 ? ch / 2 : 100000 - ch / 2;
    to_rgb16(hue, ch, lum, red, green, blue);
}

namespace {

// Even sectors use the rising level for the middle channel and odd ones the falling level; c is
// the highest.
template <typename T>
void by_sector(int sector, T c, T low, T falling, T rising, uint8_t* rgb)
{
    T r, g, b;
    switch (sector) {
    case 0: r = c, g = rising, b = low; break;
    case 1: r = falling, g = c, b = low; break;
    case 2: r = low, g = c, b = rising; break;
    case 3: r = low, g = falling, b = c; break;
    case 4: r = rising, g = low, b = c; break;
    default: r = c, g = low, b = falling; break;
    }
    rgb[0] = uint8_t(r);
    rgb[1] = uint8_t(g);
    rgb[2] = uint8_t(b);
}

} // namespace

uint8_t* hsv_to_rgb8(int hue, int saturation, int value, uint8_t* rgb)
{
    const int c = value * 255 / 100;
    // Without saturation all channels are equal and the hue plays no part.
    if (saturation <= 0) {
        rgb[0] = rgb[1] = rgb[2] = uint8_t(c);
        return rgb;
    }
    int h = hue % 360;
    if (h < 0)
        h += 360;
    const int e = saturation * 255 / 100;
    // Hue 90 at full saturation and value gives f = 30, low = 0 and falling = 255 - 127 = 128, so
    // sector 1 yields (128, 255, 0).
    const int f = h % 60;
    const int low = (255 - e) * c / 255;
    const int falling = (255 - f * e / 60) * c / 255;
    const int rising = (255 - (60 - f) * e / 60) * c / 255;
    by_sector(h / 60, c, low, falling, rising, rgb);
    return rgb;
}

pixel_argb hsv_to_rgb8(int hue, int saturation, int value)
{
    uint8_t rgb[3];
    hsv_to_rgb8(hue, saturation, value, rgb);
    return pixel_argb(rgb[0], rgb[1], rgb[2], 0);
}

uint8_t* hsv_to_rgb8(float hue, float saturation, float value, uint8_t* rgb)
{
    const float c = value * 255.0f;
    if (saturation <= 0) {
        rgb[0] = rgb[1] = rgb[2] = uint8_t(int(c));
        return rgb;
    }
    // fmod keeps the sign, so a turn is added. A hue of -360 becomes 360 here, and the next fmod
    // brings it to 0.
    if (hue < 0)
        hue = std::fmod(hue, 360.0f) + 360.0f;
    const float d = std::fmod(hue, 360.0f);
    const float f = std::fmod(d, 60.0f);
    const int sector = int(d / 60.0f);
    const float e = saturation * 255.0f;
    const int low = int(std::round((255.0f - e) * c / 255.0f));
    const int falling = int(std::round((255.0f - e * f / 60.0f) * c / 255.0f));
    const int rising = int(std::round((255.0f - e * (60.0f - f) / 60.0f) * c / 255.0f));
    by_sector(sector, int(c), low, falling, rising, rgb);
    return rgb;
}

pixel_argb hsv_to_rgb8(float hue, float saturation, float value)
{
    uint8_t rgb[3];
    hsv_to_rgb8(hue, saturation, value, rgb);
    return pixel_argb(rgb[0], rgb[1], rgb[2], 0);
}

} // namespace ov
