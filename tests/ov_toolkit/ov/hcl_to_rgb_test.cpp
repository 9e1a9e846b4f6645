/*
 * Pins the conversions from hue, chroma and luminance, and from hue, saturation and value, to
 * 8-bit and 16-bit RGB. The HCL inputs are integers in thousandths: hue runs to 360000 for a full
 * circle, chroma and luminance to 100000. The helpers to8 and to16 call the overloads for each
 * output type, check that these agree, and return a single value for the tables. A round trip
 * through rgb16_to_hcl then checks the inverse over a coarse grid of colours.
 */
#include "ov/color_conversion.h"
#include "ov/hcl_to_rgb.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Uses int channels so that results of each output type widen into it without loss and compare
// directly.
struct rgb {
    int r, g, b;
    bool operator==(const rgb&) const = default;
};

// Lets a failed comparison print the channels instead of raw bytes.
std::ostream& operator<<(std::ostream& os, const rgb& c) { return os << "(" << c.r << ", " << c.g << ", " << c.b << ")"; }

rgb to8(int h, int c, int l)
{
    uint8_t r, g, b;
    ov::hcl_to_rgb8(h, c, l, r, g, b);
    int ri, gi, bi;
    ov::hcl_to_rgb8(h, c, l, ri, gi, bi);
    EXPECT_EQ((rgb{r, g, b}), (rgb{ri, gi, bi})) << "uint8 and int outputs agree";
    return {r, g, b};
}

// The float results are cut to int before the comparison, so they have to match in their whole
// part only.
rgb to16(int h, int c, int l)
{
    uint16_t r, g, b;
    ov::hcl_to_rgb16(h, c, l, r, g, b);
    int ri, gi, bi;
    ov::hcl_to_rgb16(h, c, l, ri, gi, bi);
    float rf, gf, bf;
    ov::hcl_to_rgb16(h, c, l, rf, gf, bf);
    EXPECT_EQ((rgb{r, g, b}), (rgb{ri, gi, bi}));
    EXPECT_EQ((rgb{r, g, b}), (rgb{int(rf), int(gf), int(bf)}));
    return {r, g, b};
}

} // namespace

// The largest channel is luminance plus half the chroma, the smallest is luminance minus half.
// Where that would pass white, chroma is cut: at luminance 75000 only 2 * 25000 = 50000 fits, so
// red keeps 65535 and the others get half, 32768.
TEST(hcl_to_rgb, table_of_pinned_conversions)
{
    // Luminance 99999 must reach the top code, although 0.99999 * 65535 is only about 65534.3. The
    // half-sector hues 30000, 90000 and 330000 put the middle channel at 50%, on a rising slope in
    // sector 0 and on falling ones in sectors 1 and 5.
    struct row {
        const char* what;
        int h, c, l;
        rgb eight, sixteen;
    } rows[] = {
        {"red", 0, 100000, 50000, {255, 0, 0}, {65535, 0, 0}},
        {"green", 120000, 100000, 50000, {0, 255, 0}, {0, 65535, 0}},
        {"blue", 240000, 100000, 50000, {0, 0, 255}, {0, 0, 65535}},
        {"yellow at the sector bound", 60000, 100000, 50000, {255, 255, 0}, {65535, 65535, 0}},
        {"magenta", 300000, 100000, 50000, {255, 0, 255}, {65535, 0, 65535}},
        {"white whatever the hue", 123456, 100000, 100000, {255, 255, 255}, {65535, 65535, 65535}},
        {"black whatever the hue", 200000, 80000, 0, {0, 0, 0}, {0, 0, 0}},
        {"chroma cut by a light luminance", 0, 100000, 75000, {255, 128, 128}, {65535, 32768, 32768}},
        {"hue -1 is 359999", -1, 100000, 50000, {255, 0, 0}, {65535, 0, 0}},
        {"hue 360000 is 0", 360000, 100000, 50000, {255, 0, 0}, {65535, 0, 0}},
        {"hue -360000 is 0", -360000, 100000, 50000, {255, 0, 0}, {65535, 0, 0}},
        {"negative chroma is 0", 90000, -5, 50000, {128, 128, 128}, {32768, 32768, 32768}},
        {"luminance above range is white", 0, 0, 200000, {255, 255, 255}, {65535, 65535, 65535}},
        {"99999 scales to the top code", 0, 0, 99999, {255, 255, 255}, {65535, 65535, 65535}},
        {"rising middle channel in sector 0", 30000, 100000, 50000, {255, 128, 0}, {65535, 32768, 0}},
        {"falling middle channel in sector 1", 90000, 100000, 50000, {128, 255, 0}, {32768, 65535, 0}},
        {"sector 5 (h above 300000)", 330000, 100000, 50000, {255, 0, 128}, {65535, 0, 32768}},
    };
    for (const row& r : rows) {
        EXPECT_EQ(to8(r.h, r.c, r.l), r.eight) << r.what;
        EXPECT_EQ(to16(r.h, r.c, r.l), r.sixteen) << r.what;
    }
}

// Chroma C fits only while luminance lies between C / 2 and 100000 - C / 2. For 40000 that is
// 20000 to 80000, so 10000 and 90000 move to the nearer bound, and 50000 stays.
TEST(hcl_to_rgb, keep_chroma_moves_the_luminance_instead)
{
    uint16_t r, g, b;
    ov::hcl_to_rgb16_keep_chroma(0, 100000, 75000, r, g, b);
    EXPECT_EQ((rgb{r, g, b}), (rgb{65535, 0, 0}));
    ov::hcl_to_rgb16_keep_chroma(0, 40000, 10000, r, g, b); // dark: luminance moves up to 20000
    EXPECT_EQ((rgb{r, g, b}), to16(0, 40000, 20000));
    ov::hcl_to_rgb16_keep_chroma(0, 40000, 90000, r, g, b); // light: luminance moves down to 80000
    EXPECT_EQ((rgb{r, g, b}), to16(0, 40000, 80000));
    ov::hcl_to_rgb16_keep_chroma(0, 40000, 50000, r, g, b); // room enough: plain conversion
    EXPECT_EQ((rgb{r, g, b}), to16(0, 40000, 50000));
}

TEST(hcl_to_rgb, round_trip_through_the_forward_conversion_stays_close_and_in_its_sector)
{
    // The counters are int because a 16-bit one could never reach 65536 to end the loop. Steps of
    // 4369 and 3855 divide 65535 evenly, so red and green hit both ends; blue stops at 65533.
    for (int r = 0; r < 65536; r += 4369)
        for (int g = 0; g < 65536; g += 3855)
            for (int b = 0; b < 65536; b += 5041) {
                int h, c, l;
                ov::rgb16_to_hcl(uint16_t(r), uint16_t(g), uint16_t(b), h, c, l);
                const rgb back = to16(h, c, l);
                EXPECT_LE(std::abs(back.r - r), 3) << r << " " << g << " " << b;
                EXPECT_LE(std::abs(back.g - g), 3) << r << " " << g << " " << b;
                EXPECT_LE(std::abs(back.b - b), 3) << r << " " << g << " " << b;
                int h2, c2, l2;
                ov::rgb16_to_hcl(uint16_t(back.r), uint16_t(back.g), uint16_t(back.b), h2, c2, l2);
                // Near grey the hue rests on tiny channel differences, and an error of up to 3
                // codes can tip it into the next sector, so the sector is compared only above 1%
                // chroma.
                if (c > 1000) {
                    EXPECT_EQ(h / 60000, h2 / 60000) << r << " " << g << " " << b;
                }
            }
}

// The argument type picks the form: integers take saturation and value in percent, floats take
// them from 0 to 1, and both take the hue in degrees. At half value the top channel is 127.5 and
// becomes 127, whereas a middle or lower channel of 127.5 becomes 128.
TEST(hsv_to_rgb, integer_and_float_forms)
{
    struct row {
        int h, s, v;
        rgb expected;
    } rows[] = {
        {123, 0, 100, {255, 255, 255}}, // no saturation ignores the hue
        {0, 100, 100, {255, 0, 0}},
        {120, 100, 100, {0, 255, 0}},
        {240, 100, 50, {0, 0, 127}},
        {-60, 100, 100, {255, 0, 255}},
        {30, 100, 100, {255, 128, 0}},
        {90, 50, 100, {192, 255, 128}},
    };
    for (const row& r : rows) {
        uint8_t out[3];
        // The buffer form returns the buffer it was given; the form without one returns a pixel
        // whose fourth component is 0.
        EXPECT_EQ(ov::hsv_to_rgb8(r.h, r.s, r.v, out), out);
        EXPECT_EQ((rgb{out[0], out[1], out[2]}), r.expected) << r.h << " " << r.s << " " << r.v;
        EXPECT_EQ(ov::hsv_to_rgb8(r.h, r.s, r.v), ov::pixel_argb(out[0], out[1], out[2], 0));
    }
    uint8_t out[3];
    ov::hsv_to_rgb8(30.0f, 1.0f, 1.0f, out);
    EXPECT_EQ((rgb{out[0], out[1], out[2]}), (rgb{255, 128, 0})); // 127.5 rounds away from zero
    // -90 wraps to 270, halfway through the sector from 240 to 300, where red has risen to half
    // and blue is full.
    ov::hsv_to_rgb8(-90.0f, 1.0f, 1.0f, out);
    EXPECT_EQ((rgb{out[0], out[1], out[2]}), (rgb{128, 0, 255}));
    ov::hsv_to_rgb8(200.0f, 0.0f, 0.5f, out);
    EXPECT_EQ((rgb{out[0], out[1], out[2]}), (rgb{127, 127, 127}));
    EXPECT_EQ(ov::hsv_to_rgb8(120.0f, 1.0f, 1.0f), ov::pixel_argb(0, 255, 0, 0));
}
