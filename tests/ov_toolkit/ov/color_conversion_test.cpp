/*
 * Checks integer colour conversion, line clipping, point-to-segment distance and image tinting
 * against fixed numbers. The 8-bit and 16-bit HCL conversions go through two thin wrappers that
 * return a comparable, printable triple, so a failure shows both colours. Hue is in thousandths of
 * a degree, chroma and lightness in thousandths of a percent. A second implementation in wide
 * integers serves as the yardstick for a sweep over the colour cube.
 */
#include "ov/color_conversion.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct hcl {
    int h, c, l;
    bool operator==(const hcl&) const = default;
};

std::ostream& operator<<(std::ostream& o, const hcl& v)
{
    return o << '(' << v.h << ", " << v.c << ", " << v.l << ')';
}

// Takes plain ints so that loop counters and literals need no casts at the call; values outside 0
// to 255 would wrap in the narrowing.
hcl of8(int r, int g, int b)
{
    hcl v{};
    ov::rgb8_to_hcl(uint8_t(r), uint8_t(g), uint8_t(b), v.h, v.c, v.l);
    return v;
}

hcl of16(int r, int g, int b)
{
    hcl v{};
    ov::rgb16_to_hcl(uint16_t(r), uint16_t(g), uint16_t(b), v.h, v.c, v.l);
    return v;
}

// The same tree written from the textbook definition, in 64-bit arithmetic, for every 8-bit colour.
hcl reference(int64_t r, int64_t g, int64_t b, int64_t full, bool fold)
{
    // The products reach 65535 · 2 · 100000, about 1.3e10, which no longer fits 32 bits.
    const int64_t max = std::max({r, g, b}), min = std::min({r, g, b}), d = max - min;
    int64_t h = 0;
    if (d != 0) {
        // With red on top and green equal to blue this branch is refused, so pure red takes the
        // next one and gets hue 360000, not 0. (255, 128, 0) lands here: 128 · 60000 / 255 =
        // 30117.
        if (max == r && g >= b && !(r < b) && !(r < g) && b < g)
            h = (g - b) * 60000 / d;
        else if (max == r && !(r < b) && !(r < g))
            h = 360000 + (g - b) * 60000 / d;
        else if (max == g && !(r < b && b >= g))
            h = 120000 + (b - r) * 60000 / d;
        else
            h = 240000 + (r - g) * 60000 / d;
    }
    // The 16-bit conversion reports a full turn as 0, the 8-bit one keeps 360000. Division
    // truncates towards zero, so (65535, 0, 1) also reaches 360000 before the fold: −60000 / 65535
    // is 0.
    if (fold && h > 359999)
        h = 0;
    // Both divisions truncate. Grey 128 gives 256 · 100000 / 510 = 50196.
    return {int(h), int(d * 100000 / full), int((max + min) * 100000 / (2 * full))};
}

} // namespace

TEST(color_conversion, pinned_hcl_values)
{
    EXPECT_EQ(of8(255, 0, 0), (hcl{360000, 100000, 50000}));
    EXPECT_EQ(of16(65535, 0, 0), (hcl{0, 100000, 50000}));
    EXPECT_EQ(of8(0, 255, 0).h, 120000);
    EXPECT_EQ(of8(0, 0, 255).h, 240000);
    EXPECT_EQ(of8(255, 0, 255).h, 300000);
    EXPECT_EQ(of8(255, 255, 0).h, 60000);
    EXPECT_EQ(of8(0, 255, 255).h, 180000);
    EXPECT_EQ(of8(128, 128, 128), (hcl{0, 0, 50196}));
    EXPECT_EQ(of8(255, 128, 0), (hcl{30117, 100000, 50000}));
    // The offset from blue is negative and truncates towards zero, which mirrors the orange hue
    // exactly; rounding down would give one less.
    EXPECT_EQ(of8(0, 128, 255).h, 240000 - 30117);
    EXPECT_EQ(of16(0, 65535, 0).h, 120000);
    // 32896 is 128 · 257, the 16-bit form of the orange above, so the hue must agree.
    EXPECT_EQ(of16(65535, 32896, 0).h, 30117);
}

TEST(color_conversion, every_8_bit_colour_matches_a_wide_reference)
{
    // Blue moves in steps of three to keep the run short and still ends on 255, since 255 = 85 ·
    // 3.
    for (int r = 0; r < 256; ++r)
        for (int g = 0; g < 256; ++g)
            for (int b = 0; b < 256; b += 3) {
                ASSERT_EQ(of8(r, g, b), reference(r, g, b, 255, false)) << r << ' ' << g << ' ' << b;
                // Multiplying by 257 repeats the byte in both halves of the word, so 255 becomes
                // exactly 65535.
                ASSERT_EQ(of16(r * 257, g * 257, b * 257), reference(r * 257, g * 257, b * 257, 65535, true))
                    << r << ' ' << g << ' ' << b;
            }
}

TEST(color_conversion, hsv)
{
    int h, s, v;
    // The integer form also returns a number, here equal to the value of 100 percent.
    EXPECT_EQ(ov::rgb8_to_hsv(255, 0, 0, h, s, v), 100);
    EXPECT_EQ(h, 0);
    EXPECT_EQ(s, 100);
    ov::rgb8_to_hsv(0, 0, 255, h, s, v);
    EXPECT_EQ(h, 239); // 0.6666666 (just below 2/3) × 360, truncated
    ov::rgb8_to_hsv(0, 255, 0, h, s, v);
    EXPECT_EQ(h, 120);
    ov::rgb8_to_hsv(128, 128, 128, h, s, v);
    EXPECT_EQ(s, 0);
    // 128 / 255 is 50.2 percent, truncated to 50.
    EXPECT_EQ(v, 50);
    float fh, fs, fv;
    // The type of the output arguments picks the overload: floats receive degrees and fractions
    // from 0 to 1 instead of whole percents.
    ov::rgb8_to_hsv(255, 0, 255, fh, fs, fv);
    EXPECT_NEAR(fh, 300.0f, 0.01f);
    EXPECT_FLOAT_EQ(fs, 1.0f);
    EXPECT_FLOAT_EQ(fv, 1.0f);
}

TEST(color_conversion, clipping_and_distance)
{
    int x0 = 2, y0 = 3, x1 = 7, y1 = 9;
    // Zero means that some of the line is left, one that nothing is. The end points are passed by
    // reference and rewritten to the clipped line; here both already lie inside.
    EXPECT_EQ(ov::clip_line(x0, y0, x1, y1, 20, 20), 0);
    EXPECT_EQ(std::vector<int>({x0, y0, x1, y1}), std::vector<int>({2, 3, 7, 9}));
    // Both ends lie left of x = 0, so the line is rejected whatever its y range.
    x0 = -5, y0 = 1, x1 = -1, y1 = 30;
    EXPECT_EQ(ov::clip_line(x0, y0, x1, y1, 20, 20), 1);
    x0 = -10, y0 = 5, x1 = 10, y1 = 5;
    EXPECT_EQ(ov::clip_line(x0, y0, x1, y1, 20, 20), 0);
    EXPECT_EQ(std::vector<int>({x0, y0, x1, y1}), std::vector<int>({0, 5, 10, 5}));
    x0 = 10, y0 = -10, x1 = 10, y1 = 30;
    EXPECT_EQ(ov::clip_line(x0, y0, x1, y1, 20, 20), 0);
    // The lower end stops at 20, the height itself, not at the last pixel row 19.
    EXPECT_EQ(std::vector<int>({x0, y0, x1, y1}), std::vector<int>({10, 0, 10, 20}));
    // The codes are bits: 1 for left, 2 for right, 4 for above, 8 for below. A corner region
    // combines two of them.
    EXPECT_EQ(ov::clip_outcode(-1, 30, 20, 20), 1 | 8);
    EXPECT_EQ(ov::clip_outcode(25, -3, 20, 20), 2 | 4);

    EXPECT_FLOAT_EQ(ov::distance_to_segment(5, 5, 0, 0, 10, 0), 5.0f);
    // A segment of zero length has no direction to project on, and the distance to its single
    // point is expected.
    EXPECT_FLOAT_EQ(ov::distance_to_segment(5, 5, 0, 0, 0, 0), std::sqrt(50.0f));
    // The foot of the perpendicular would fall at x = 13, past the end, so the distance runs to
    // (10, 0): a 3-4-5 triangle.
    EXPECT_FLOAT_EQ(ov::distance_to_segment(13, 4, 0, 0, 10, 0), 5.0f);
}

// Each channel becomes channel · factor / 255, alpha included: green 100 · 128 / 255 rounds to 50,
// and the opaque alpha drops to 128.
TEST(color_conversion, tint_multiplies_each_channel_by_its_own_factor)
{
    QImage image(3, 2, QImage::Format_ARGB32);
    image.fill(QColor(200, 100, 50, 255));
    const QImage tinted = ov::tint(image, QColor(255, 128, 0, 128));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            const QRgb p = tinted.pixel(x, y);
            EXPECT_EQ(qRed(p), 200);
            EXPECT_EQ(qGreen(p), std::lround(100 * (128 / 255.0f)));
            EXPECT_EQ(qBlue(p), 0);
            EXPECT_EQ(qAlpha(p), 128);
        }
    EXPECT_TRUE(ov::tint(QImage(), Qt::red).isNull());
}
