/*
 * Checks gamma and adjust_black_white, the two tone operations, on images of one, three, four and
 * eight bytes per pixel. Exact results come from one-row grey pictures: grey_pixels or grey_words
 * builds the row from a list of values, the operation changes it in place, and reds reads it back.
 * Where a picture has to stay unchanged, or two runs have to agree, the tests compare complete
 * pixel_bytes snapshots instead. Both operations print timer reports to std::cout, so tests that
 * examine or silence this output hold a capture_stream during the calls.
 */
#include "ov/image_threaded_process.h"

#include "ov_toolkit/ov/pixel_test_support.h"
#include "ov_toolkit/ov/stripe_test_support.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using vexora_test::capture_stream;
using vexora_test::freeimage_of_depth;
using vexora_test::paint_pattern;
using vexora_test::pixel_bytes;
using vexora_test::stripe_count_scope;
using vexora_test::word_at;

namespace {

constexpr float raw_gamma = 0.45454544f;

// A 32-bit FreeImage picture whose pixels are (B, G, R, A) = (v, v, v, alpha) for the given values.
ov::image_unified<ov::image_freeimage> grey_pixels(const std::vector<int>& values, uint8_t alpha = 0x80)
{
    ov::image_unified<ov::image_freeimage> image(int(values.size()), 1, true);
    for (size_t i = 0; i < values.size(); ++i)
        image.get(int(i), 0) = ov::pixel_argb(uint8_t(values[i]), uint8_t(values[i]), uint8_t(values[i]), alpha);
    return image;
}

// The same as 16-bit words (R, G, B, A) = (v, v, v, alpha).
ov::image_unified<ov::image_freeimage> grey_words(const std::vector<int>& values, uint16_t alpha = 0x1234)
{
    // The last argument is bytes per pixel, so 8 gives four 16-bit words.
    auto image = freeimage_of_depth(int(values.size()), 1, 8);
    for (size_t i = 0; i < values.size(); ++i) {
        for (int c = 0; c < 3; ++c)
            word_at(image, int(i), 0, c) = uint16_t(values[i]);
        word_at(image, int(i), 0, 3) = alpha;
    }
    return image;
}

// A grey row before and after a stretch by `percent`.
struct stretch_case {
    // Either 4 or 8; it selects the builder, and with it whether the values count up to 255 or up
    // to 65535.
    int bytes;
    const char* what;
    std::vector<int> in;
    // Share of the pixels, in percent, that may be passed over at the dark end and again at the
    // bright end before the black and white points are set.
    float percent;
    std::vector<int> out;
};

// Red stands for the whole pixel because the inputs are grey. In the eight-byte layout it is word
// 0, in the four-byte one the named member.
std::vector<int> reds(ov::image_unified<ov::image_freeimage>& image)
{
    std::vector<int> values;
    for (int x = 0; x < image.pixel_width(); ++x)
        values.push_back(image.bytes_per_pixel() == 8 ? word_at(image, x, 0, 0) : image.get(x, 0).r);
    return values;
}

} // namespace

TEST(gamma, tables_at_the_raw_exponent)
{
    ov::image_unified<ov::image_simple<1>> grey(7, 1, true);
    const uint8_t in[] = {0, 1, 16, 64, 128, 192, 255};
    std::memcpy(grey.data, in, 7);
    grey.gamma(raw_gamma);
    const uint8_t out[] = {0, 21, 72, 136, 186, 224, 255};
    EXPECT_EQ(std::vector<uint8_t>(grey.data, grey.data + 7), std::vector<uint8_t>(out, out + 7));

    auto wide = grey_words({0, 1, 256, 32768, 65535});
    wide.gamma(raw_gamma);
    EXPECT_EQ(reds(wide), (std::vector<int>{0, 424, 5270, 47824, 65535}));
    EXPECT_EQ(word_at(wide, 2, 0, 3), 0x1234) << "alpha word";

    auto argb = grey_pixels({1, 64, 255}, 0x11);
    argb.gamma(raw_gamma);
    EXPECT_EQ(reds(argb), (std::vector<int>{21, 136, 255}));
    EXPECT_EQ(argb.get(1, 0), ov::pixel_argb(136, 136, 136, 0x11));
}

TEST(gamma, exponent_one_changes_nothing_in_any_supported_size)
{
    // All 256 byte values in one row, so a table entry that is off by one would show.
    ov::image_unified<ov::image_simple<1>> grey(256, 1, true);
    for (int i = 0; i < 256; ++i)
        grey.data[i] = uint8_t(i);
    ov::image_unified<ov::image_crossbreed> picture(64, 4, true);
    paint_pattern(picture);
    // Every 16-bit value once in red, green and blue.
    auto wide = freeimage_of_depth(256, 256, 8);
    // The factors 1, 3, 5 and 7 are odd, so multiplying modulo 65536 only reorders the values and
    // no channel repeats one. For example 65535 · 3 = 196605 wraps to 65533.
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            for (int c = 0; c < 4; ++c)
                word_at(wide, x, y, c) = uint16_t((y * 256 + x) * (c * 2 + 1));
    const auto grey_before = pixel_bytes(grey);
    const auto picture_before = pixel_bytes(picture);
    const auto wide_before = pixel_bytes(wide);
    grey.gamma(1.0f);
    picture.gamma(1.0f);
    wide.gamma(1.0f);
    EXPECT_EQ(pixel_bytes(grey), grey_before);
    EXPECT_EQ(pixel_bytes(picture), picture_before);
    EXPECT_EQ(pixel_bytes(wide), wide_before);
}

TEST(tone, unsupported_sizes_print_one_line_and_change_nothing)
{
    ov::image_unified<ov::image_simple<3>> rgb(4, 2, true);
    ov::image_unified<ov::image_simple<1>> grey(4, 2, true);
    auto freeimage_grey = freeimage_of_depth(4, 2, 1);
    auto freeimage_rgb = freeimage_of_depth(4, 2, 3);
    paint_pattern(rgb);
    paint_pattern(grey);
    paint_pattern(freeimage_grey);
    paint_pattern(freeimage_rgb);
    // Taken once before all calls and compared once after them, so a change made by any case is
    // caught.
    const auto rgb_before = pixel_bytes(rgb);
    const auto grey_before = pixel_bytes(grey);
    const auto freeimage_grey_before = pixel_bytes(freeimage_grey);
    const auto freeimage_rgb_before = pixel_bytes(freeimage_rgb);

    struct message_case {
        std::function<void()> call;
        const char* line;
    };
    const message_case cases[] = {
        {[&] { rgb.gamma(0.5f); },
         "gamma does not support images with 3 bytes per pixel. Only 1, 4 or 8 bytes per pixel are supported.\n"},
        {[&] { freeimage_rgb.gamma(0.5f); },
         "gamma does not support images with 3 bytes per pixel. Only 1, 4 or 8 bytes per pixel are supported.\n"},
        {[&] { grey.adjust_black_white(0.1f); },
         "adjust_black_white does not support images with 1 bytes per pixel. Only 4 or 8 bytes per pixel are "
         "supported.\n"},
        {[&] { rgb.adjust_black_white(0.1f); },
         "adjust_black_white does not support images with 3 bytes per pixel. Only 4 or 8 bytes per pixel are "
         "supported.\n"},
        {[&] { freeimage_grey.adjust_black_white(0.1f); },
         "adjust_black_white does not support images with 1 bytes per pixel. Only 4 or 8 bytes per pixel are "
         "supported.\n"},
    };
    for (const message_case& c : cases) {
        // A new capture per case keeps the text of one call apart from the next, which lets the
        // message be matched at the very start.
        capture_stream out(std::cout);
        c.call();
        // The message first, then the timer's report, which every path prints.
        const std::string text = out.text();
        EXPECT_EQ(text.substr(0, std::strlen(c.line)), c.line);
        // The search begins behind the message, so the marker has to come from the timer's report.
        EXPECT_NE(text.find("<- ", std::strlen(c.line)), std::string::npos) << text;
    }
    EXPECT_EQ(pixel_bytes(rgb), rgb_before);
    EXPECT_EQ(pixel_bytes(grey), grey_before);
    EXPECT_EQ(pixel_bytes(freeimage_grey), freeimage_grey_before);
    EXPECT_EQ(pixel_bytes(freeimage_rgb), freeimage_rgb_before);
}

TEST(tone, timers_report_their_checkpoints)
{
    // Four bytes per pixel, which is why the 8-bit table is the one expected among the
    // checkpoints.
    auto image = grey_pixels({10, 20, 30});
    capture_stream out(std::cout);
    image.gamma(0.5f);
    image.adjust_black_white(0.1f);
    const std::string text = out.text();
    for (const char* part : {"<- gamma", "calc gamma lut 8bit", "apply lut", "<- adjust_black_white",
                             "count pixel brightness", "calculate black and white point", "adjust image"})
        EXPECT_NE(text.find(part), std::string::npos) << part;
}

TEST(adjust_black_white, black_and_white_points_in_both_depths)
{
    // A channel becomes (value − black) · max / (white − black), limited to 0 … max and truncated,
    // with max 255 or 65535. The points come from sums of three channels, hence the thirds. In the
    // 40 % case black is 179/3 and white 181/3: 60 gives 127.5 and so 127, 20 lies below black and
    // gives 0, 100 lies above white and gives 255.
    const stretch_case cases[] = {
        // Black 299/3, white 301/3: (100 − 99.67) · 382.5 = 127.5, truncated.
        {4, "uniform grey", {100, 100, 100, 100}, 0.1f, {127, 127, 127, 127}},
        {4, "all black", {0, 0, 0}, 0.1f, {0, 0, 0}},
        // Pure white sits in the top bin and takes part in both walks.
        {4, "all white", {255, 255, 255}, 0.1f, {255, 255, 255}},
        {4, "a ramp keeps its ends", {0, 50, 100, 200, 255}, 0.1f, {0, 50, 100, 200, 255}},
        // Neither walk gets past the threshold: black 764/3, white 0, a negative scale inverts.
        {4, "100 percent inverts", {0, 255, 0, 255}, 100.0f, {255, 0, 255, 0}},
        // 40 % of 5 pixels is 2: both walks pass two pixels and stop at the middle one, whose neighbouring
        // bins become the black and white points.
        {4, "clipping both ends", {10, 20, 60, 100, 110}, 40.0f, {0, 0, 127, 255, 255}},
        {8, "all black", {0, 0, 0}, 0.1f, {0, 0, 0}},
        // Channels summing to 196605 are counted in the top bin, 196604.
        {8, "all white", {65535, 65535}, 0.1f, {65535, 65535}},
        {8, "a ramp keeps its ends", {0, 1000, 65535}, 0.1f, {0, 1000, 65535}},
        {8, "100 percent inverts", {0, 65535}, 100.0f, {65535, 0}},
    };
    for (const stretch_case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.what << ", " << c.bytes << " bytes");
        auto image = c.bytes == 4 ? grey_pixels(c.in, 0x42) : grey_words(c.in, 0x4321);
        image.adjust_black_white(c.percent);
        EXPECT_EQ(reds(image), c.out);
        // Alpha belongs to neither the brightness nor the stretch, so the builder's value must
        // survive, also where the picture is inverted.
        for (int x = 0; x < image.pixel_width(); ++x)
            EXPECT_EQ(c.bytes == 4 ? image.get(x, 0).a : word_at(image, x, 0, 3), c.bytes == 4 ? 0x42 : 0x4321);
    }
}

TEST(adjust_black_white, crossing_points_give_channel_values_not_undefined_conversions)
{
    // At 50 % both walks stop on the same bin's neighbours: white − black can be 0 or negative and the scale
    // infinite; every channel still ends as a plain 0 … 255 value.
    for (float percent : {50.0f, 66.0f, 99.0f}) {
        // Converting a float outside the target type's range to an integer is undefined in C++, so
        // the limits have to be applied before the conversion. With an infinite scale a difference
        // of 0 even yields NaN, which fails every ordered comparison and can slip through a simple
        // clamp.
        auto image = grey_pixels({0, 0, 1, 1, 2, 2, 254, 255});
        image.adjust_black_white(percent);
        for (int v : reds(image))
            EXPECT_TRUE(v >= 0 && v <= 255);
        auto wide = grey_words({0, 0, 1, 1, 2, 2, 65534, 65535});
        wide.adjust_black_white(percent);
        for (int v : reds(wide))
            EXPECT_TRUE(v >= 0 && v <= 65535);
    }
}

TEST(tone, writing_one_crossbreed_image_never_changes_another_sharing_its_pixels)
{
    ov::image_unified<ov::image_crossbreed> original(6, 4, true);
    paint_pattern(original);
    const auto before = pixel_bytes(original);
    // The generic lambdas take the image by reference through std::function, so the loop below can
    // run each write on a freshly shared image.
    const std::function<void(ov::image_unified<ov::image_crossbreed>&)> writes[] = {
        [](auto& image) { image.gamma(0.5f); },
        [](auto& image) { image.adjust_black_white(10.0f); },
        [](auto& image) { image.fill(ov::pixel_argb(0xFF336699u)); },
        [](auto& image) { image.correct_orientation(6); },
    };
    for (const auto& write : writes) {
        ov::image_unified<ov::image_crossbreed> shared;
        // After this both images refer to one pixel block, so a write has to detach first.
        shared.assign(original);
        // constBits is needed here: the non-const bits of a QImage detaches shared pixels, and the
        // addresses would then differ.
        ASSERT_EQ(shared.constBits(), original.constBits());
        write(shared);
        // The write must really have changed something; otherwise the unchanged original on the
        // next line would prove nothing.
        EXPECT_NE(pixel_bytes(shared), before);
        EXPECT_EQ(pixel_bytes(original), before);
    }
}

// The parameter is the stripe count; the fixture has no state of its own.
class tone_stripes : public testing::TestWithParam<int> {};

TEST_P(tone_stripes, results_do_not_depend_on_the_stripe_count)
{
    for (const auto& [width, height] : vexora_test::stripe_shapes()) {
        for (int bytes : {4, 8}) {
            auto reference = freeimage_of_depth(width, height, bytes);
            paint_pattern(reference, 5);
            // Copied before either operation runs, so both runs start from the same pattern.
            auto image = reference;
            {
                // The run with one stripe does all the work in a single band and serves as the
                // expected result. The block limits the stripe setting and the capture to this
                // run.
                stripe_count_scope scope(1);
                capture_stream quiet(std::cout);
                reference.gamma(raw_gamma);
                reference.adjust_black_white(3.0f);
            }
            {
                stripe_count_scope scope(GetParam());
                capture_stream quiet(std::cout);
                image.gamma(raw_gamma);
                // It works on gamma's output, so a band that gamma missed could also move the
                // black and white points and spread the difference over the picture.
                image.adjust_black_white(3.0f);
            }
            // ASSERT ends the test at the first shape and depth that differ, and the message names
            // them.
            ASSERT_EQ(pixel_bytes(image), pixel_bytes(reference)) << width << " x " << height << ", " << bytes << " bytes";
        }
    }
}

// A TEST_P body runs only through an instantiation; this one creates a separately named test per
// stripe count.
INSTANTIATE_TEST_SUITE_P(counts, tone_stripes, testing::ValuesIn(vexora_test::stripe_counts()),
                         vexora_test::stripe_count_name);
