/*
 * Exercises the artificial shadow on small synthetic pictures with a rectangle of full alpha,
 * half-covered edges and clear surroundings. Most tests go through shadowed(), which converts a
 * byte picture to a four-byte simple image, applies the shadow with the printed output captured,
 * and converts it back. The results are held against a reference implementation, against
 * hand-derived sums and formulas, or against a second run whose numbers should act the same. The
 * stripe count and instruction set are process-wide settings, so scope objects set them around the
 * calls they are meant for.
 */
#include "ov/shadow_artificial.h"

#include "ov_toolkit/ov/stripe_test_support.h"
#include "ov_toolkit/ov/window_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

using namespace vexora_test;

namespace {

// A covered rectangle with soft edges on a transparent background, colours patterned.
byte_image shape_on_clear(int w, int h, int x0, int y0, int x1, int y1)
{
    // The pattern fills the colours, and the loop then replaces just the alpha. Pixels outside the
    // rectangle therefore keep their patterned colour under alpha 0, which lets a test see whether
    // colours get premultiplied.
    byte_image picture = patterned(w, h, 4, w + h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Both corners are inclusive. A rectangle one or two pixels wide or high has no
            // interior, so its whole area gets the edge alpha 128.
            const bool inside = x >= x0 && x <= x1 && y >= y0 && y <= y1;
            const bool edge = inside && (x == x0 || x == x1 || y == y0 || y == y1);
            picture.at(x, y, 3) = !inside ? 0 : (edge ? 128 : 255);
        }
    return picture;
}

// The fields stand in the order of shadow_artificial's parameters, because the tests fill them by
// position, as in {2, 0.05f, 0.03f, 0.1f, 0.05f}.
struct shadow_numbers {
    float strength, shadow_blur, mask_blur, mask_offset, mask_spread;
};

// Runs the front end of a four-byte simple image (its pixels' address is the reference's), output captured.
byte_image shadowed(const byte_image& picture, const shadow_numbers& s, std::string* printed = nullptr,
                    const void** address = nullptr)
{
    auto image = to_image<ov::image_simple<4>>(picture);
    // The capture has to exist before the call, and its text is read while it is still open.
    shared_output_capture out;
    image.shadow_artificial(s.strength, s.shadow_blur, s.mask_blur, s.mask_offset, s.mask_spread);
    if (printed != nullptr)
        *printed = out.text();
    // The image is local, so after the return this address serves as a number to hand to the
    // reference, not as a pointer to read through.
    if (address != nullptr)
        *address = image.data;
    return from_image(image);
}

// The parameter is the stripe count, taken from stripe_counts().
class shadow_stripes : public testing::TestWithParam<int> {};

// With whole-number strengths the strength step's split cannot matter, so both variants are pinned exactly.
TEST_P(shadow_stripes, both_variants_match_the_reference)
{
    stripe_count_scope stripes(GetParam());
    // The last case goes beyond the limits that the extreme-numbers test relies on: strength 300
    // is above 255 and offset 1.5 is above 1.
    const shadow_numbers cases[] = {
        {1, 0, 0, 0, 0},
        {2, 0.05f, 0.03f, 0.1f, 0.05f},
        {3, 0.1f, 0.02f, -0.15f, 0.0f},
        {300, 0.02f, 0.0f, 1.5f, 0.08f},
    };
    for (const bool sse2 : switch_positions()) {
        instruction_set_scope scope(sse2);
        // At 50x31 the shape covers columns 12 to 25 and rows 7 to 15. At 3x2 it covers columns 0
        // to 1 and rows 0 to 1, so it is all edge, and at 1x1 it is the single pixel. The shapes
        // with 1 and 2 rows have fewer rows than most stripe counts.
        for (const auto& [w, h] : {std::pair{50, 31}, {3, 2}, {1, 1}, {70, 9}})
            for (const shadow_numbers& s : cases) {
                SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h) + " strength " + std::to_string(s.strength) +
                             (sse2 ? " sse2" : ""));
                const byte_image picture = shape_on_clear(w, h, w / 4, h / 4, w / 2, h / 2);
                const void* address = nullptr;
                const byte_image actual = shadowed(picture, s, nullptr, &address);
                // The reference needs the pixel address, the variant in use and the stripe count
                // of the run it is compared with, so use_avx2() must be read while the instruction
                // set scope is alive.
                const byte_image expected = shadow_artificial(picture, address, s.strength, s.shadow_blur, s.mask_blur,
                                                              s.mask_offset, s.mask_spread, ov::use_avx2(), GetParam());
                // Comparing inside EXPECT_TRUE keeps gtest from printing both buffers in full;
                // differences() supplies the message instead.
                EXPECT_TRUE(actual.data == expected.data) << differences(actual, expected);
            }
    }
}

INSTANTIATE_TEST_SUITE_P(counts, shadow_stripes, testing::ValuesIn(stripe_counts()), stripe_count_name);

// The alpha of column x down the picture.
std::vector<int> alpha_column(const byte_image& picture, int x)
{
    std::vector<int> values;
    for (int y = 0; y < picture.height; ++y)
        values.push_back(picture.at(x, y, 3));
    return values;
}

TEST(shadow_artificial, the_mask_offset_decides_where_the_shadow_shows)
{
    // L = 400; the shape covers rows 100 … 199. Raised by 20 rows, the mask leaves the shadow below the shape.
    const byte_image picture = shape_on_clear(400, 300, 150, 100, 250, 199);
    for (const bool sse2 : switch_positions()) {
        instruction_set_scope scope(sse2);
        // Adds the half-open range from <= y < to, so (200, 240) starts at the first row below the
        // shape and (60, 100) ends at the last row above it.
        const auto sum = [](const std::vector<int>& column, int from, int to) {
            int total = 0;
            for (int y = from; y < to; ++y)
                total += column[size_t(y)];
            return total;
        };
        // Column 200 runs through the middle of the shape. An offset of 0.05 times 400 is 20 rows,
        // which moves the mask from rows 100 … 199 to 80 … 179. The shadow above the shape is then
        // hidden, while the part spilling out below it shows.
        const std::vector<int> raised = alpha_column(shadowed(picture, {2, 0.02f, 0.005f, 0.05f, 0.0f}), 200);
        EXPECT_GT(sum(raised, 200, 240), 500);
        EXPECT_EQ(sum(raised, 60, 100), 0);
        const std::vector<int> lowered = alpha_column(shadowed(picture, {2, 0.02f, 0.005f, -0.05f, 0.0f}), 200);
        EXPECT_GT(sum(lowered, 60, 100), 500);
        EXPECT_EQ(sum(lowered, 200, 240), 0);
        // An offset of at least the height empties the mask: the whole shadow shows, above and below.
        const std::vector<int> unmasked = alpha_column(shadowed(picture, {2, 0.02f, 0.005f, 1.0f, 0.0f}), 200);
        EXPECT_GT(sum(unmasked, 60, 100), 500);
        EXPECT_GT(sum(unmasked, 200, 240), 500);
        // An offset of -7 is far past the height in the other direction and has to give the same
        // column as 1.0, since the mask is gone in both cases.
        EXPECT_EQ(unmasked, alpha_column(shadowed(picture, {2, 0.02f, 0.005f, -7.0f, 0.0f}), 200));
    }
}

TEST(shadow_artificial, what_leaves_the_image_as_it_was)
{
    const byte_image picture = shape_on_clear(40, 30, 10, 10, 20, 20);
    // Zero, negative and NaN strengths must skip the premultiplying too, or the colours under
    // alpha 128 and 0 would change. The empty output shows that not even a timer was started.
    for (const float strength : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()}) {
        std::string printed;
        EXPECT_TRUE(shadowed(picture, {strength, 0.1f, 0.1f, 0.1f, 0.1f}, &printed).data == picture.data);
        EXPECT_EQ(printed, "");
    }
    // Fully covered: the shadow adds to alpha 255 and premultiplying by 255 changes nothing.
    byte_image covered = patterned(33, 17, 4);
    for (int y = 0; y < 17; ++y)
        for (int x = 0; x < 33; ++x)
            covered.at(x, y, 3) = 255;
    for (const bool sse2 : switch_positions()) {
        instruction_set_scope scope(sse2);
        std::string printed;
        EXPECT_TRUE(shadowed(covered, {5, 0.1f, 0.2f, 0.3f, 0.1f}, &printed).data == covered.data);
        // The variant's timer and both task timers report.
        EXPECT_NE(printed.find("<- shadow_artificial"), std::string::npos) << printed;
        EXPECT_NE(printed.find("artificial shadow sub timer mask"), std::string::npos);
        EXPECT_NE(printed.find("artificial shadow sub timer shadow"), std::string::npos);
    }
}

// Without blur, mask or extra strength the alpha stays as it is and each colour becomes colour *
// alpha / 255, rounded down: 200 under alpha 128 gives 25600 / 255 = 100, and under alpha 0 it
// gives 0.
TEST(shadow_artificial, strength_one_alone_only_premultiplies)
{
    stripe_count_scope stripes(1);
    const byte_image picture = shape_on_clear(21, 13, 5, 3, 15, 9);
    instruction_set_scope scope(true);
    const byte_image result = shadowed(picture, {1, 0, 0, 0, 0});
    for (int y = 0; y < 13; ++y)
        for (int x = 0; x < 21; ++x) {
            const int a = picture.at(x, y, 3);
            EXPECT_EQ(int(result.at(x, y, 3)), a);
            for (int c = 0; c < 3; ++c)
                EXPECT_EQ(int(result.at(x, y, c)), picture.at(x, y, c) * a / 255);
        }
}

TEST(shadow_artificial, extreme_numbers_are_limited_not_undefined)
{
    const byte_image picture = shape_on_clear(30, 20, 5, 5, 15, 12);
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const bool sse2 : switch_positions()) {
        instruction_set_scope scope(sse2);
        // An infinite strength saturates like 255 does; huge or NaN fractions act as their limits or as 0.
        EXPECT_TRUE(shadowed(picture, {inf, 0.1f, 0.0f, 0.0f, 0.0f}).data ==
                    shadowed(picture, {255, 0.1f, 0.0f, 0.0f, 0.0f}).data);
        // The blur fraction 1e30 acts as 1 and the offset -inf acts as -1.
        EXPECT_TRUE(shadowed(picture, {3, 1e30f, 0.0f, -inf, 0.0f}).data ==
                    shadowed(picture, {3, 1.0f, 0.0f, -1.0f, 0.0f}).data);
        EXPECT_TRUE(shadowed(picture, {3, nan, nan, nan, nan}).data == shadowed(picture, {3, 0, 0, 0, 0}).data);
        // The offset of 1.0 empties the mask and there is no blur, so the shadow lies exactly on
        // the shape. The huge strength lifts even the edge alpha 128 to 255, while clear pixels
        // stay at 0.
        const byte_image saturated = shadowed(picture, {1e6f, 0.0f, 0.0f, 1.0f, 0.0f});
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 30; ++x)
                EXPECT_EQ(int(saturated.at(x, y, 3)), picture.at(x, y, 3) == 0 ? 0 : 255);
    }
}

TEST(shadow_artificial, front_ends_of_each_store)
{
    ov::image_unified<ov::image_simple<1>> grey(4, 4, true);
    try {
        // The strength is 0, which would leave a four-byte image alone, so this also pins that the
        // pixel size is checked before the strength.
        grey.shadow_artificial(0, 0, 0, 0, 0);
        FAIL() << "no assertion";
    } catch (const std::string& text) {
        EXPECT_EQ(text, "assert \"bytes_per_pixel()==4\" failed at ov_toolkit/ov/image_simple:5448 in void "
                        "ov::image_unified<Impl>::shadow_artificial(float, float, float, float, float) [with Impl = "
                        "ov::image_simple<1, unsigned char>]\n");
    }
    auto three = freeimage_of_depth(4, 4, 3);
    EXPECT_THROW(three.shadow_artificial(1, 0, 0, 0, 0), std::string);

    // The crossbreed and FreeImage stores give the simple store's bytes; a QImage sharing the pixels keeps them.
    const byte_image picture = shape_on_clear(37, 23, 8, 6, 25, 15);
    const shadow_numbers s{2, 0.05f, 0.02f, 0.1f, 0.03f};
    const byte_image expected = shadowed(picture, s);
    shared_output_capture out;
    auto crossbreed = to_image<ov::image_crossbreed>(picture);
    const QImage shared = crossbreed;
    crossbreed.shadow_artificial(s.strength, s.shadow_blur, s.mask_blur, s.mask_offset, s.mask_spread);
    // The reference takes the pixel address and the AVX2 switch as inputs, and these stores hold
    // their pixels in buffers of their own. A difference of up to 2 is accepted with AVX2, and
    // none without it.
    EXPECT_LE(max_difference(from_image(crossbreed), expected), ov::use_avx2() ? 2 : 0);
    // The shadow must have gone into a separate copy of the pixels, so the QImage taken beforehand
    // still shows the original picture.
    EXPECT_TRUE(from_image(ov::image_unified<ov::image_crossbreed>(shared)).data == picture.data);
    auto freeimage = to_image<ov::image_freeimage>(picture);
    freeimage.shadow_artificial(s.strength, s.shadow_blur, s.mask_blur, s.mask_offset, s.mask_spread);
    EXPECT_LE(max_difference(from_image(freeimage), expected), ov::use_avx2() ? 2 : 0);
}

} // namespace
