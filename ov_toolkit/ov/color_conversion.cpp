/*
 * Turns RGB colours into hue-based forms, clips segments to a rectangle, measures the distance
 * from a point to a segment, and tints images. Both HCL functions share one template that yields
 * raw hue, max - min and max + min, which they scale to their own depth. Both HSV functions
 * likewise share one float helper and differ only in output units. Nothing is kept between calls,
 * so the functions can be called in any order.
 */
#include "ov/color_conversion.h"

#include <cmath>
#include <limits>

namespace ov {

namespace {

// One decision tree for both depths; T is the channel type, Wide the type the products are formed in.
template <typename Wide, typename T>
void to_hcl(T r, T g, T b, Wide& hue, Wide& delta, Wide& sum)
{
    Wide max, min;
    // The tests sort out which channel is largest; its sector centre (0, 120000 or 240000) is then
    // shifted by up to 60000 either way by the difference of the other two.
    if (r < b) {
        if (b < g) {
            max = g;
            min = r;
            delta = max - min;
            hue = delta == 0 ? 0 : 120000 + (Wide(b) - Wide(r)) * 60000 / delta;
        } else {
            max = b;
            min = r < g ? r : g;
            delta = max - min;
            hue = delta == 0 ? 0 : 240000 + (Wide(r) - Wide(g)) * 60000 / delta;
        }
    } else if (r < g) {
        max = g;
        min = b;
        delta = max - min;
        hue = delta == 0 ? 0 : 120000 + (Wide(b) - Wide(r)) * 60000 / delta;
    } else if (b < g) {
        max = r;
        min = b;
        delta = max - min;
        hue = delta == 0 ? 0 : (Wide(g) - Wide(b)) * 60000 / delta;
    } else {
        max = r;
        min = g;
        delta = max - min;
        // Greys end up here, where the zero test avoids a division by zero and gives hue 0.
        // Otherwise g <= b, so the shift is downwards from 360000: (255, 0, 128) gives 360000 -
        // 30117 = 329883.
        hue = delta == 0 ? 0 : 360000 + (Wide(g) - Wide(b)) * 60000 / delta;
    }
    sum = max + min;
}

struct hsv_parts {
    float max, min, h;
};

hsv_parts hsv(uint8_t r8, uint8_t g8, uint8_t b8)
{
    const float r = float(r8 / 255.0), g = float(g8 / 255.0), b = float(b8 / 255.0);
    // n / (6 * (max - min)) is the shift within the colour circle, counted in turns, and k the
    // sector's start. Where k is negative, n has the opposite sign to the usual formula, and the
    // fabs below turns the sum positive again.
    float max, min, n, k;
    if (b > g) {
        if (b > r) {
            max = b;
            min = std::min(g, r);
            n = r - g;
            k = 0.6666666f;
        } else {
            max = r;
            min = g;
            n = b - g;
            k = -1.0f;
        }
    } else if (g > r) {
        max = g;
        min = std::min(b, r);
        n = r - b;
        k = -0.33333334f;
    } else {
        max = r;
        min = std::min(b, g);
        n = g - b;
        k = 0.0f;
    }
    // The tiny term keeps a grey from dividing 0 by 0; its ratio, and so its hue, is 0.
    const float ratio = n / (6.0f * (max - min) + 1e-20f) + k;
    const float h = float(std::fabs(double(ratio))) * 360.0f;
    return {max, min, h};
}

} // namespace

void rgb8_to_hcl(uint8_t r, uint8_t g, uint8_t b, int& hue, int& chroma, int& luminance)
{
    int32_t h, delta, sum;
    to_hcl<int32_t>(r, g, b, h, delta, sum);
    hue = h;
    chroma = delta * 100000 / 255;
    // sum is twice the lightness, hence 510 = 2 * 255; halving it earlier would lose the odd unit.
    luminance = sum * 100000 / 510;
}

void rgb16_to_hcl(uint16_t r, uint16_t g, uint16_t b, int& hue, int& chroma, int& luminance)
{
    // 65535 * 60000 exceeds 32 bits, so the products need the wider type.
    int64_t h, delta, sum;
    to_hcl<int64_t>(r, g, b, h, delta, sum);
    hue = h > 359999 ? 0 : int(h);
    chroma = int(delta * 100000 / 65535);
    luminance = int(sum * 100000 / 131070);
}

int rgb8_to_hsv(uint8_t r, uint8_t g, uint8_t b, int& hue, int& saturation, int& value)
{
    const hsv_parts p = hsv(r, g, b);
    hue = int(p.h);
    saturation = int((p.max - p.min) / (1e-20f + p.max) * 100.0f);
    value = int(p.max * 100.0f);
    return value;
}

void rgb8_to_hsv(uint8_t r, uint8_t g, uint8_t b, float& hue, float& saturation, float& value)
{
    const hsv_parts p = hsv(r, g, b);
    hue = p.h;
    saturation = (p.max - p.min) / (1e-20f + p.max);
    value = p.max;
}

int clip_outcode(int x, int y, int x_max, int y_max)
{
    // The limits themselves count as inside. Opposite sides exclude each other, so a code has at
    // most two bits set.
    int code = 0;
    if (x < 0)
        code |= 1;
    else if (x > x_max)
        code |= 2;
    if (y < 0)
        code |= 4;
    else if (y > y_max)
        code |= 8;
    return code;
}

namespace {

// An intersection truncated toward zero, held to int range: single precision can put one of far-away end
// points a little past it.
int clip_coordinate(float value)
{
    if (!(value > -2147483648.0f))
        return std::numeric_limits<int>::min();
    // The largest int has no exact float, so the bound is 2^31 itself; converting a float at or
    // above it would be undefined.
    if (value >= 2147483648.0f)
        return std::numeric_limits<int>::max();
    return int(value);
}

} // namespace

int clip_line(int& x0, int& y0, int& x1, int& y1, int x_max, int y_max)
{
    int c0 = clip_outcode(x0, y0, x_max, y_max);
    int c1 = clip_outcode(x1, y1, x_max, y_max);
    for (;;) {
        if ((c0 | c1) == 0)
            return 0;
        // Both ends lie beyond the same side. The end points may already have been moved by
        // earlier passes when 1 is returned.
        if ((c0 & c1) != 0)
            return 1;
        // Each pass moves one outside end onto one edge. The other end is not beyond that edge, or
        // the test above would have returned, so the divisor is not zero. With limits of 99, (-50,
        // 10)-(50, 60) has its first end moved to (0, 35).
        const int c = c0 != 0 ? c0 : c1;
        // Differences in 64 bits: end points may lie anywhere in int range.
        const float dx = float(int64_t(x1) - x0);
        const float dy = float(int64_t(y1) - y0);
        int x, y;
        if (c & 8) {
            x = clip_coordinate(float(int64_t(y_max) - y0) * dx / dy + float(x0));
            y = y_max;
        } else if (c & 4) {
            x = clip_coordinate(float(-int64_t(y0)) * dx / dy + float(x0));
            y = 0;
        } else if (c & 2) {
            x = x_max;
            y = clip_coordinate(dy * float(int64_t(x_max) - x0) / dx + float(y0));
        } else {
            x = 0;
            y = clip_coordinate(dy * float(-int64_t(x0)) / dx + float(y0));
        }
        if (c == c0) {
            x0 = x;
            y0 = y;
            c0 = clip_outcode(x0, y0, x_max, y_max);
        } else {
            x1 = x;
            y1 = y;
            c1 = clip_outcode(x1, y1, x_max, y_max);
        }
    }
}

float distance_to_segment(int px, int py, int ax, int ay, int bx, int by)
{
    float d2;
    // A segment of no length would make the division for t 0 / 0.
    if (ax == bx && ay == by) {
        const float ex = float(int64_t(px) - ax), ey = float(int64_t(py) - ay);
        d2 = ex * ex + ey * ey;
    } else {
        // 64-bit products: points far apart (a join point anywhere, say) must not overflow int.
        const int64_t dx = int64_t(bx) - ax, dy = int64_t(by) - ay;
        const float length = float(dx * dx + dy * dy);
        // t is the projection of p along a-b, 0 at a and 1 at b; length holds the squared length.
        // For a (0, 0), b (10, 0) and p (13, 4), t is 1.3, so b is nearest and the distance is 5.
        const float t = float((int64_t(px) - ax) * dx + (int64_t(py) - ay) * dy) / length;
        float nx, ny;
        if (t < 0) {
            nx = float(ax);
            ny = float(ay);
        } else if (t > 1) {
            nx = float(bx);
            ny = float(by);
        } else {
            nx = float(ax) + t * float(dx);
            ny = float(ay) + t * float(dy);
        }
        const float ex = float(px) - nx, ey = float(py) - ny;
        d2 = ex * ex + ey * ey;
    }
    return std::sqrt(d2);
}

QImage tint(QImage image, const QColor& color)
{
    if (image.format() != QImage::Format_ARGB32)
        image = image.convertToFormat(QImage::Format_ARGB32);
    // Byte order of ARGB32 in memory on little-endian machines: blue, green, red, alpha.
    const float factor[4] = {float(color.blue()) / 255.0f, float(color.green()) / 255.0f,
                             float(color.red()) / 255.0f, float(color.alpha()) / 255.0f};
    for (int y = 0; y < image.height(); ++y) {
        uchar* p = image.scanLine(y);
        for (int x = 0; x < image.width() * 4; ++x) {
            // x counts bytes, and every row starts at a blue byte, so x & 3 selects the channel.
            const long v = std::lroundf(float(p[x]) * factor[x & 3]);
            p[x] = uchar(v > 255 ? 255 : v);
        }
    }
    return image;
}

} // namespace ov
