/*
 * Checks the conversion between RGB (0 to 255) and hue in radians with chroma and luminance in
 * percent. The forward direction is held against hand-made rows and against Python's colorsys. The
 * way back is checked on fixed colours, on round trips and on numbers that are not finite. The two
 * directions are not exact inverses: the forward one scales by 255 and the backward one by 256, so
 * a round trip may shift a colour slightly.
 */
#include "vexora/controls/hcl_helper.h"

#include "support/test_environment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <sstream>

namespace {

using ov1::HCLHelper;
constexpr double pi = 3.141592653589793;

struct rgb {
    double r, g, b;
};

rgb to_rgb(double h, double c, double l)
{
    rgb out{};
    HCLHelper::hcl_to_rgb(h, c, l, out.r, out.g, out.b);
    return out;
}

// Forward and back with nothing in between, so any difference from the input comes from the
// scaling and the lost decimals.
rgb round_trip(double r, double g, double b)
{
    double h, c, l;
    HCLHelper::rgb_to_hcl(r, g, b, h, c, l);
    return to_rgb(h, c, l);
}

// The argument is evaluated once into a local, so a conversion passed in runs a single time. The
// tight tolerance makes the third decimal count.
#define EXPECT_RGB(got, R, G, B)                                                                                      \
    do {                                                                                                              \
        const rgb got_ = (got);                                                                                       \
        EXPECT_NEAR(got_.r, R, 1e-9);                                                                                 \
        EXPECT_NEAR(got_.g, G, 1e-9);                                                                                 \
        EXPECT_NEAR(got_.b, B, 1e-9);                                                                                 \
    } while (0)

TEST(hcl_helper, rgb_to_hcl_takes_its_cases_in_order_and_pure_red_is_a_full_turn)
{
    struct row {
        double r, g, b, hue, chroma, luminance;
    };
    // Luminance is (max + min) × 100 / 510 and chroma is (max - min) × 100 / 255. In the last row
    // blue is largest, so its hue is -10 × 60 / 20 + 240 = 210 degrees, and both other components
    // are 7.84. Pure red lands on 360 degrees and not 0, so code that compares hues must allow for
    // both.
    const row rows[] = {
        {128, 128, 128, 0, 0, 256 * 0.19607843137254902},
        {255, 0, 0, 360000 * 1.7453292519943296e-05, 100, 50},
        {0, 255, 0, 120000 * 1.7453292519943296e-05, 100, 50},
        {0, 0, 255, 240000 * 1.7453292519943296e-05, 100, 50},
        {255, 255, 0, 60000 * 1.7453292519943296e-05, 100, 50},
        {255, 0, 255, 300000 * 1.7453292519943296e-05, 100, 50},
        {0, 0, 0, 0, 0, 0},
        {255, 255, 255, 0, 0, 100},
        {10, 20, 30, (10.0 - 20) * 60000 / 20 * 1.7453292519943296e-05 + 240000 * 1.7453292519943296e-05,
         20 * 0.39215686274509803, 40 * 0.19607843137254902},
    };
    for (const row& x : rows) {
        double h, c, l;
        HCLHelper::rgb_to_hcl(x.r, x.g, x.b, h, c, l);
        EXPECT_DOUBLE_EQ(h, x.hue) << x.r << " " << x.g << " " << x.b;
        EXPECT_DOUBLE_EQ(c, x.chroma);
        EXPECT_DOUBLE_EQ(l, x.luminance);
    }
    double h, c, l;
    HCLHelper::rgb_to_hcl(0, 255, 0, h, c, l);
    EXPECT_NEAR(h, 2.094395, 1e-6);
}

TEST(hcl_helper, hcl_to_rgb_scales_256_per_hundred_and_keeps_three_decimals)
{
    EXPECT_RGB(to_rgb(0, 0, 50), 128, 128, 128);
    EXPECT_RGB(to_rgb(2 * pi, 100, 50), 255, 0, 0);
    // Hue 0 and a full turn have to give the same red, because the forward conversion yields the
    // full turn.
    EXPECT_RGB(to_rgb(0, 100, 50), 255, 0, 0);
    // At luminance 100 the cone has no width, so the chroma of 77 is cut to 0. The channels would
    // be 256 and are capped at 255.
    EXPECT_RGB(to_rgb(1.234, 77, 100), 255, 255, 255);
    EXPECT_RGB(to_rgb(-1.0, 50, 50), 192, 64, 186.227); // the hue wraps to 302.705°
    EXPECT_RGB(to_rgb(0, 100, 80), 255, 153.6, 153.6); // the chroma is cut to the cone: 40 % left
    // Round trips lift a mid grey slightly.
    EXPECT_RGB(round_trip(128, 128, 128), 128.501, 128.501, 128.501);
    EXPECT_RGB(round_trip(127, 127, 127), 127.495, 127.495, 127.495);
    EXPECT_RGB(round_trip(255, 128, 0), 255, 128.499, 0);
    // The numbers fit a calculation in whole thousandths, cut at each step. Luminance 49.019 and
    // chroma 58.823, halved to 29.411, give a largest share of 78.430 and a smallest of 19.608.
    // Times 2.56 these are 200.780 and 50.196.
    EXPECT_RGB(round_trip(200, 100, 50), 200.78, 100.39, 50.196);
}

TEST(hcl_helper, hcl_to_rgb_survives_any_number)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (double h : {nan, inf, -inf, 1e300, -1e300})
        for (double c : {nan, -5.0, 50.0, 1e30})
            for (double l : {nan, -inf, 50.0, inf}) {
                const rgb x = to_rgb(h, c, l);
                // Both comparisons are false for NaN, so this also catches a channel that is not a
                // number.
                for (double channel : {x.r, x.g, x.b})
                    EXPECT_TRUE(channel >= 0 && channel <= 255) << h << " " << c << " " << l;
            }
    EXPECT_RGB(to_rgb(nan, 0, 50), 128, 128, 128);
}

// Python's colorsys knows the same hexcone: its hue, (max + min) / 2 and max − min.
TEST(hcl_helper, rgb_to_hcl_agrees_with_python_colorsys)
{
    // The fixed seed makes each run test the same 500 colours, so a failure can be repeated.
    std::mt19937 random(1234);
    std::uniform_int_distribution<int> channel(0, 255);
    // The colours go to Python as one input text, so a single process answers them all, one line
    // each and in the same order.
    std::ostringstream input;
    std::vector<rgb> colours;
    for (int i = 0; i < 500; ++i) {
        colours.push_back({double(channel(random)), double(channel(random)), double(channel(random))});
        input << colours.back().r << " " << colours.back().g << " " << colours.back().b << "\n";
    }
    // colorsys works on 0 to 1, hence the division by 255. repr prints enough digits for the
    // doubles to survive the way through text.
    const std::string script = "import colorsys, sys\n"
                               "for line in sys.stdin:\n"
                               "    r, g, b = (float(v) / 255 for v in line.split())\n"
                               "    h, l, s = colorsys.rgb_to_hls(r, g, b)\n"
                               "    print(repr(h), repr(l), repr(max(r, g, b) - min(r, g, b)))\n";
    std::string output;
    ASSERT_EQ(vexora_test::run_program({vexora_test::python(), "-c", script}, &output, input.str()), 0);
    std::istringstream lines(output);
    for (const rgb& x : colours) {
        double ph, pl, pc;
        ASSERT_TRUE(lines >> ph >> pl >> pc);
        double h, c, l;
        HCLHelper::rgb_to_hcl(x.r, x.g, x.b, h, c, l);
        EXPECT_NEAR(l, pl * 100, 1e-9);
        EXPECT_NEAR(c, pc * 100, 1e-9);
        // Grey has no hue of its own, so the two sides are compared there by luminance and chroma
        // alone.
        if (c > 0) {
            // The remainder folds the full turn that pure red gets here onto the 0 that Python
            // returns.
            EXPECT_NEAR(std::fmod(h, 2 * pi), std::fmod(ph * 2 * pi, 2 * pi), 1e-9) << x.r << " " << x.g << " " << x.b;
        }
    }
}

} // namespace
