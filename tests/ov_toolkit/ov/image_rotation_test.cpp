// Turning pictures: the pinned 90° example, copies and clamped edges, both kernels (the SSE2 one forced on any
// processor) against each other over widths that exercise their steps and tails, ImageMagick's bilinear
// rotation within one level, the timer names and the refusals.
#include "ov/image_threaded_process.h"
#include "ov/simd_support.h"

#include "ov_toolkit/ov/pixel_test_support.h"
#include "ov_toolkit/ov/stripe_test_support.h"
#include "support/image_fixtures.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

using namespace vexora_test;

namespace {

// Runs `fn` with the SSE2 kernels forced, then switches back.
template <typename Fn>
auto with_sse2(Fn fn)
{
    // The switch stays on for the whole of fn and goes back only once its value is stored, so fn
    // has to return finished bytes. The callers wrap both the rotation and pixel_bytes in the
    // lambda for that reason.
    ov::force_sse2(true);
    auto result = fn();
    ov::force_sse2(false);
    return result;
}

// A picture of noise that is the same on each run: std::mt19937 has a fixed output sequence, so a
// failing seed and width can be reproduced.
template <typename Impl>
ov::image_unified<Impl> random_image(int width, int height, int seed)
{
    ov::image_unified<Impl> image(width, height, true);
    std::mt19937 rng(seed);
    // The inner loop counts bytes, not pixels, so one body serves the 1-, 3- and 4-byte stores,
    // and the fourth byte of a 4-byte pixel is noise too.
    const ov::pixel_rows rows = image.writable_rows();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width * rows.bytes_per_pixel; ++x)
            rows.row(y)[x] = uint8_t(rng());
    return image;
}

// The largest difference between two byte lists of one length.
int largest_difference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    // This check does not stop the function, so the loop below runs to the shorter length and
    // stays in bounds when the sizes differ.
    EXPECT_EQ(a.size(), b.size());
    int worst = 0;
    // The bytes are widened to int before subtracting: 3 against 250 counts as 247, not as a
    // wrapped byte.
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        worst = std::max(worst, std::abs(int(a[i]) - int(b[i])));
    return worst;
}

// Turns one noise picture per width with the forced SSE2 kernel and with the one the processor
// gets by default, then compares the bytes. The seed moves with the width, so neighbouring widths
// do not share their first pixels. On a processor without the wider kernel both runs may take the
// same path, and the comparison then holds trivially.
template <typename Impl>
void compare_kernels(int seed)
{
    for (int width = 1; width <= 17; ++width) {
        const auto image = random_image<Impl>(width, 6, seed + width);
        for (const bool bilinear : {false, true})
            for (const float angle : {33.0f, -127.5f, 90.0f, 1.0f}) {
                // Each rotation prints a timer line to std::cout, as the timer test further down
                // checks; capturing it here keeps hundreds of them out of the test log.
                capture_stream out(std::cout);
                const auto sse2 = with_sse2([&] { return pixel_bytes(image.rotated(angle, bilinear)); });
                const auto mine = pixel_bytes(image.rotated(angle, bilinear));
                if (std::is_same_v<Impl, ov::image_simple<1>> && bilinear) {
                    // Halves to even in the AVX2 steps, halves up elsewhere: one level on exact halves at most.
                    EXPECT_LE(largest_difference(mine, sse2), 1) << width << " " << angle;
                } else {
                    EXPECT_EQ(mine, sse2) << width << " " << angle << " " << bilinear;
                }
            }
    }
}

// ImageMagick's own bilinear rotation about the same centre, its edge pixels repeated, as 4- or 1-channel
// bytes of the picture's size.
std::vector<uint8_t> imagemagick_rotated(const std::vector<uint8_t>& bytes, int channels, int width, int height,
                                         float angle)
{
    const std::string dir = make_temp_dir("rot");
    const std::string in = dir + (channels == 4 ? "/in.bgra" : "/in.gray");
    // The file is bare pixel bytes without a header, which is why the command has to state size
    // and depth and name the channel order in the prefix.
    write_file(in, std::string(bytes.begin(), bytes.end()));
    char centre[64];
    // The kernels turn about index (width / 2, height / 2), while ImageMagick puts the middle of
    // pixel 0 at 0.5, so half a pixel is added. A width of 41 gives the index 20.5 and is passed
    // as 21.
    std::snprintf(centre, sizeof centre, "%g,%g %g", width / 2.0 + 0.5, height / 2.0 + 0.5, double(angle));
    std::string output;
    // The edge setting repeats border pixels as the kernels' clamping does. The point filter turns
    // off ImageMagick's area resampling, which would otherwise override the bilinear interpolation
    // asked for.
    EXPECT_EQ(image_convert({"-size", std::to_string(width) + "x" + std::to_string(height), "-depth", "8",
                             (channels == 4 ? "bgra:" : "gray:") + in, "-virtual-pixel", "edge", "-interpolate",
                             "bilinear", "-filter", "point", "-distort", "SRT", centre,
                             channels == 4 ? "bgra:-" : "gray:-"},
                            &output),
              0);
    return {output.begin(), output.end()};
}

} // namespace

// A quarter turn clockwise of the 3 × 3 picture 10·y + x about (1.5, 1.5): the top row is gone, the first two
// columns both show the bottom row.
TEST(image_rotation, quarter_turn_of_three_by_three)
{
    ov::image_unified<ov::image_simple<1>> image(3, 3, false);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            image.get(x, y).v[0] = uint8_t(10 * y + x);
    // Output (x, y) reads source (y, 3 - x), clamped to 2. The first row therefore reads source
    // rows 3, 2 and 1 of column 0, which gives 20 (clamped), 20 and 10; the next output row does
    // the same in column 1 and gives 21, 21, 11.
    const std::vector<uint8_t> expected{20, 20, 10, 21, 21, 11, 22, 22, 12};
    capture_stream out(std::cout);
    EXPECT_EQ(pixel_bytes(image.rotated(90, true)), expected);
    EXPECT_EQ(with_sse2([&] { return pixel_bytes(image.rotated(90, true)); }), expected);
}

TEST(image_rotation, zero_copies_and_other_angles_resample)
{
    capture_stream out(std::cout);
    auto image = random_image<ov::image_freeimage>(5, 4, 1);
    image.metadata.insert("Artist", "Ann");
    image.is_tiff = true;
    // Negative zero compares equal to zero but has another bit pattern; both have to take the
    // copying path, which keeps the tags and the TIFF mark along with the pixels.
    for (const float zero : {0.0f, -0.0f}) {
        const auto copy = image.rotated(zero, true);
        EXPECT_EQ(pixel_bytes(copy), pixel_bytes(image));
        EXPECT_EQ(copy.metadata, image.metadata);
        EXPECT_TRUE(copy.is_tiff);
    }
    // A full turn is not reduced to zero. It goes through the resampling path, whose result is a
    // new picture without the source's tags or TIFF mark.
    const auto full = image.rotated(360, false);
    EXPECT_TRUE(full.metadata.isEmpty());
    EXPECT_FALSE(full.is_tiff);
    EXPECT_EQ(full.bytes_per_pixel(), 4);

    // One pixel stays itself at any angle; equal taps give their value (1- and 4-byte stores).
    for (const float angle : {17.0f, 90.0f, -200.0f, 1e6f}) {
        // With a single pixel each tap is clamped to the same place, so the angle can change
        // nothing but the weights, and these have to add up to the pixel's own value.
        auto one = random_image<ov::image_simple<4>>(1, 1, 2);
        EXPECT_EQ(pixel_bytes(one.rotated(angle, true)), pixel_bytes(one)) << angle;
        EXPECT_EQ(pixel_bytes(one.rotated(angle, false)), pixel_bytes(one)) << angle;
        auto grey = random_image<ov::image_simple<1>>(1, 1, 3);
        EXPECT_EQ(pixel_bytes(grey.rotated(angle, true)), pixel_bytes(grey)) << angle;
        // Three-byte pixels are tried with nearest sampling alone, because their staged bilinear
        // rounding may lift equal taps by up to 2.
        auto three = random_image<ov::image_simple<3>>(1, 1, 4);
        EXPECT_EQ(pixel_bytes(three.rotated(angle, false)), pixel_bytes(three)) << angle;
    }
    // A zero-sized picture gives one.
    EXPECT_EQ(ov::image_unified<ov::image_crossbreed>(0, 0, false).rotated(30, true).pixel_width(), 0);
}

// A quarter turn of a picture that is not square keeps its size: what it no longer covers repeats the edge.
TEST(image_rotation, uncovered_areas_repeat_the_edge)
{
    capture_stream out(std::cout);
    ov::image_unified<ov::image_crossbreed> wide(8, 2, false);
    // The two rows differ in colour channel and in alpha, so a pixel taken from the wrong row or
    // column is recognised by its value.
    for (int x = 0; x < 8; ++x) {
        wide.setPixel(x, 0, qRgba(x * 30, 0, 0, 100 + x));
        wide.setPixel(x, 1, qRgba(0, x * 30, 0, 200));
    }
    // The centre is (4, 1), so output (x, y) reads source column 3 + y and row 5 - x clamped to 0
    // or 1. Columns 3 and 4 are thus the only ones that can appear: x up to 4 shows row 1, and x
    // from 5 on shows row 0.
    const auto turned = wide.rotated(90, false);
    ASSERT_EQ(turned.width(), 8);
    ASSERT_EQ(turned.height(), 2);
    for (int x = 0; x < 8; ++x)
        for (int y = 0; y < 2; ++y) {
            const QRgb p = turned.pixel(x, y);
            EXPECT_TRUE(p == wide.pixel(3, 0) || p == wide.pixel(3, 1) || p == wide.pixel(4, 0) || p == wide.pixel(4, 1))
                << x << "," << y;
        }
}

// The numpy reference's turn of the same bytes (SSE2 rules), see resampling_reference.py.
std::vector<uint8_t> reference_rotation(const std::vector<uint8_t>& bytes, int channels, int width, int height,
                                        float angle, bool bilinear)
{
    // The pixels go in on standard input and come back on standard output. std::to_string writes
    // six decimals, so angles such as 30 and -97.25 reach the script exactly; an angle needing
    // more digits would be turned slightly differently there.
    std::string output;
    EXPECT_EQ(run_program({python(), source_dir() + "/tests/ov_toolkit/ov/resampling_reference.py", "rotate",
                           std::to_string(channels), std::to_string(width), std::to_string(height),
                           std::to_string(angle), bilinear ? "1" : "0"},
                          &output, std::string(bytes.begin(), bytes.end())),
              0);
    return {output.begin(), output.end()};
}

// Every store's rounding rule against an independent reference: one byte halves up, three bytes the staged
// rounding, four bytes halves to even; nearest positions rounded. The staged rounding can exceed equal taps by
// up to 2 and never passes 255.
TEST(image_rotation, rounding_rules_match_the_reference)
{
    capture_stream out(std::cout);
    for (const std::pair<float, bool>& turn : {std::pair{30.0f, true}, {30.0f, false}, {-97.25f, true}}) {
        // Plain variables, not a structured binding: clang 14 lets no lambda capture a binding.
        const float angle = turn.first;
        const bool bilinear = turn.second;
        const auto one = random_image<ov::image_simple<1>>(13, 9, 1);
        const auto three = random_image<ov::image_simple<3>>(11, 7, 2);
        const auto four = random_image<ov::image_freeimage>(9, 10, 3);
        // The one-byte store is compared with SSE2 forced, because its AVX2 steps round exact
        // halves to even and the reference rounds them up. The other two stores must give the same
        // bytes with either kernel and need no forcing.
        EXPECT_EQ(with_sse2([&] { return pixel_bytes(one.rotated(angle, bilinear)); }),
                  reference_rotation(pixel_bytes(one), 1, 13, 9, angle, bilinear));
        EXPECT_EQ(pixel_bytes(three.rotated(angle, bilinear)),
                  reference_rotation(pixel_bytes(three), 3, 11, 7, angle, bilinear));
        EXPECT_EQ(pixel_bytes(four.rotated(angle, bilinear)),
                  reference_rotation(pixel_bytes(four), 4, 9, 10, angle, bilinear));
    }
    // In a flat picture all taps are equal, so whatever differs from the value comes from
    // rounding. With 1 the result may reach 3, while 254 and 255 would pass the byte range if the
    // sum were not held at 255.
    for (const int value : {1, 254, 255}) {
        ov::image_unified<ov::image_simple<3>> flat(23, 17, false);
        flat.fill(ov::pixel<3>{{uint8_t(value), uint8_t(value), uint8_t(value)}});
        for (const float angle : {10.0f, 33.3f, 77.0f}) {
            const std::vector<uint8_t> bytes = pixel_bytes(flat.rotated(angle, true));
            const auto [low, high] = std::minmax_element(bytes.begin(), bytes.end());
            EXPECT_EQ(*low, value) << angle;
            EXPECT_LE(*high, std::min(255, value + 2)) << angle;
        }
    }
}

TEST(image_rotation, kernels_agree_on_every_store_and_width)
{
    // The base seeds keep the stores on different noise at equal widths: width 5 uses seed 15 here
    // and 25 for the next store.
    compare_kernels<ov::image_simple<1>>(10);
    compare_kernels<ov::image_simple<3>>(20);
    compare_kernels<ov::image_simple<4>>(30);
    compare_kernels<ov::image_freeimage>(40);
    compare_kernels<ov::image_crossbreed>(50);
}

// ImageMagick turns opaque pictures the same way within one level, with either kernel.
TEST(image_rotation, bilinear_matches_imagemagick_within_one)
{
    capture_stream out(std::cout);
    for (const float angle : {23.0f, -61.0f, 135.0f}) {
        // The angle doubles as the seed. A negative one such as -61 wraps to a large unsigned
        // number in the generator, which is still the same on each run.
        const auto four = random_image<ov::image_simple<4>>(41, 29, int(angle));
        std::vector<uint8_t> opaque = pixel_bytes(four);
        // ImageMagick weighs colours by their alpha when it interpolates, so noise in the alpha
        // bytes would give other colours than the kernels' separate channels. Bytes 3, 7, 11 and
        // so on are therefore set to 255.
        for (size_t i = 3; i < opaque.size(); i += 4)
            opaque[i] = 255;
        ov::image_unified<ov::image_simple<4>> picture(41, 29, false);
        set_pixel_bytes(picture, opaque);
        const std::vector<uint8_t> theirs = imagemagick_rotated(opaque, 4, 41, 29, angle);
        EXPECT_LE(largest_difference(pixel_bytes(picture.rotated(angle, true)), theirs), 1) << angle;
        EXPECT_LE(largest_difference(with_sse2([&] { return pixel_bytes(picture.rotated(angle, true)); }), theirs), 1)
            << angle;

        const auto grey = random_image<ov::image_simple<1>>(37, 31, int(angle) + 7);
        EXPECT_LE(largest_difference(pixel_bytes(grey.rotated(angle, true)),
                                     imagemagick_rotated(pixel_bytes(grey), 1, 37, 31, angle)),
                  1)
            << angle;
    }
}

TEST(image_rotation, timer_names_and_refusals)
{
    // The expected type spelling differs by store: the 1- and 3-byte ones print their element
    // type, the 4-byte one does not. The FreeImage row turns by 0, so the copying path has to
    // report its time as well.
    const struct {
        std::function<void()> run;
        const char* kind;
    } rows[] = {
        {[] { (void)ov::image_unified<ov::image_simple<1>>(3, 2, true).rotated(5, true); },
         "ov::image_simple<1, unsigned char>"},
        {[] { (void)ov::image_unified<ov::image_simple<3>>(3, 2, true).rotated(5, true); },
         "ov::image_simple<3, unsigned char>"},
        {[] { (void)ov::image_unified<ov::image_simple<4>>(3, 2, true).rotated(5, true); }, "ov::image_simple<4>"},
        {[] { (void)ov::image_unified<ov::image_freeimage>(3, 2, true).rotated(0, true); }, "ov::image_freeimage"},
        {[] { (void)ov::image_unified<ov::image_crossbreed>(3, 2, true).rotated(5, false); }, "ov::image_crossbreed"},
    };
    for (const auto& r : rows) {
        capture_stream out(std::cout);
        r.run();
        const std::string name = std::string("ov::image_unified<Impl> ov::image_unified<Impl>::rotated(float, bool) "
                                             "const [with Impl = ") +
                                 r.kind + "]";
        // The name is matched together with the tabs and arrow around it; the rest of the line,
        // which varies from run to run, is left unchecked.
        EXPECT_NE(out.text().find("\t<- " + name + " \t"), std::string::npos) << out.text();
    }

    capture_stream out(std::cout);
    capture_stream err(std::cerr);
    // The failing assertion throws a std::string, so the handler below catches that type. The test
    // looks at the beginning and the end of the text and leaves out the source position between
    // them.
    const auto grey = freeimage_of_depth(4, 4, 1);
    try {
        (void)grey.rotated(30, true);
        ADD_FAILURE() << "an 8-bit FreeImage picture was turned";
    } catch (const std::string& text) {
        EXPECT_TRUE(text.starts_with("assert \"bpp_==4\" failed at ")) << text;
        EXPECT_TRUE(
            text.ends_with(std::string(" in ") +
                           vexora_test::pretty_function("ov::pixel_argb& ov::image_freeimage::get(int, int) const",
                                                        "ov::pixel_argb &ov::image_freeimage::get(int, int) const") +
                           "\n"))
            << text;
    }
    // A non-finite angle gives no usable sine or cosine, so no source position could be worked
    // out; it has to be refused with an exception before sampling.
    for (const float angle : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                              -std::numeric_limits<float>::infinity()})
        EXPECT_THROW((void)ov::image_unified<ov::image_simple<4>>(4, 4, true).rotated(angle, true), ov::exception);
}

// The parameter is the number of stripes the work is split into.
class rotation_stripes : public ::testing::TestWithParam<int> {};

TEST_P(rotation_stripes, results_do_not_depend_on_the_stripe_count)
{
    capture_stream out(std::cout);
    for (const auto& [w, h] : stripe_shapes()) {
        const auto four = random_image<ov::image_crossbreed>(w, h, w + h);
        const auto grey = random_image<ov::image_simple<1>>(w, h, w * h);
        for (const bool bilinear : {false, true}) {
            std::vector<uint8_t> a, b;
            {
                // The single-stripe run is the yardstick. Its block closes before the next scope
                // is made, so the two settings never overlap.
                stripe_count_scope scope(1);
                a = pixel_bytes(four.rotated(29, bilinear));
                b = pixel_bytes(grey.rotated(-71, bilinear));
            }
            stripe_count_scope scope(GetParam());
            // Both stores are turned by different angles in both sampling modes, so a stripe that
            // started at a wrong row would show up as differing bytes.
            EXPECT_EQ(pixel_bytes(four.rotated(29, bilinear)), a) << w << "x" << h;
            EXPECT_EQ(pixel_bytes(grey.rotated(-71, bilinear)), b) << w << "x" << h;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(counts, rotation_stripes, ::testing::ValuesIn(stripe_counts()), stripe_count_name);
