/*
 * Checks the box blur of one-byte and four-byte images, in row and column passes, against a
 * reference, pinned numbers and ImageMagick. The parameterized tests run each image store through
 * both instruction-set positions and several stripe counts. Because rounding depends on both, the
 * reference is told which of them is in force. The remaining tests cover extreme radii, calls that
 * must change nothing, and what an image carries besides its pixels. Scope objects set the
 * instruction set and the stripe count, so they must be alive while the blur runs.
 */
#include "ov/blur_box.h"

#include "ov_toolkit/ov/stripe_test_support.h"
#include "ov_toolkit/ov/window_test_support.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

using namespace vexora_test;

namespace {

// Chosen at compile time, so only the function that fits the store is instantiated for it.
template <typename Impl>
void run_blur(ov::image_unified<Impl>& image, int r, bool rows, bool columns)
{
    if constexpr (std::is_same_v<Impl, ov::image_simple<1>>)
        ov::blur_box_bpp1(image, r, rows, columns);
    else
        ov::blur_box_bpp4(image, r, rows, columns);
}

// Every store, both switch positions, each pass alone and both, against the reference with the same stripes.
template <typename Impl>
void expect_reference(int n, int bytes)
{
    for (const bool sse2 : switch_positions()) {
        instruction_set_scope scope(sse2);
        for (const auto& [w, h] : stripe_shapes())
            for (const int r : {1, 5, 40})
                for (const auto& [rows, columns] : {std::pair{true, true}, {true, false}, {false, true}}) {
                    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h) + " r=" + std::to_string(r) +
                                 (rows ? " rows" : "") + (columns ? " columns" : "") + (sse2 ? " sse2" : ""));
                    // The last argument changes with radius and stripe count, so the runs do not
                    // all work on the same picture.
                    const byte_image picture = patterned(w, h, bytes, r + n);
                    auto image = to_image<Impl>(picture);
                    run_blur(image, r, rows, columns);
                    const byte_image actual = from_image(image);
                    // use_avx2() is asked inside the scope, so the reference follows the same
                    // driver as the blur. Likewise `n` must be the stripe count that the caller
                    // has set, or the two would round different pixels differently.
                    const byte_image expected = box_blur(picture, r, rows, columns, ov::use_avx2(), n);
                    EXPECT_TRUE(actual.data == expected.data) << differences(actual, expected);
                }
    }
}

class blur_box_stripes : public testing::TestWithParam<int> {};

TEST_P(blur_box_stripes, every_store_matches_the_reference_of_its_member_and_stripes)
{
    // Sets the count for the library; the same parameter goes to the reference below.
    stripe_count_scope stripes(GetParam());
    expect_reference<ov::image_simple<1>>(GetParam(), 1);
    expect_reference<ov::image_simple<4>>(GetParam(), 4);
    expect_reference<ov::image_crossbreed>(GetParam(), 4);
    expect_reference<ov::image_freeimage>(GetParam(), 4);
}

INSTANTIATE_TEST_SUITE_P(counts, blur_box_stripes, testing::ValuesIn(stripe_counts()), stripe_count_name);

// The values the conversions pin, per driver (the AVX2 ones where the processor has AVX2).
TEST(blur_box, pinned_values_of_each_driver)
{
    // The stripe count is fixed because the pinned values depend on which rows fall into a vector
    // block.
    stripe_count_scope stripes(1);
    const bool avx2_here = ov::host_simd_support().avx2;
    for (const bool avx2 : {false, true}) {
        if (avx2 && !avx2_here)
            continue;
        SCOPED_TRACE(avx2 ? "avx2" : "sse2");
        const auto one_byte = avx2 ? ov::blur_box_bpp1_avx2 : ov::blur_box_bpp1_sse2;
        // Pixels beyond the edge repeat the border. For r = 1 the left window holds 0, 0, 255 and
        // gives 85, the right one 0, 255, 255 and gives 170. For r = 5 the 11 samples on the left
        // hold five times 255: 1275 / 11 = 115.9, truncated to 115. On the right there are six:
        // 1530 / 11 = 139.09, so 139.
        for (const auto& [r, left, right] : {std::tuple{1, 85, 170}, {5, 115, 139}}) {
            byte_image pair(2, 1, 1);
            pair.data = {0, 255};
            auto image = to_image<ov::image_simple<1>>(pair);
            one_byte(image, r, true, false);
            EXPECT_EQ(from_image(image).data, (std::vector<uint8_t>{uint8_t(left), uint8_t(right)})) << "r=" << r;
        }
        // The same pair in four bytes per pixel is rounded: 115.9 becomes 116 here, not 115.
        byte_image pixels(2, 1, 4);
        pixels.data = {0, 0, 0, 0, 255, 255, 255, 255};
        auto four = to_image<ov::image_simple<4>>(pixels);
        (avx2 ? ov::blur_box_bpp4_avx2_simple4 : ov::blur_box_bpp4_sse2_simple4)(four, 5, true, false);
        EXPECT_EQ(from_image(four).data, (std::vector<uint8_t>{116, 116, 116, 116, 139, 139, 139, 139}));

        // Single-precision 1/41 makes a truncated 255 come out 254; the AVX2 block of rows 0 … 7 rounds.
        byte_image white(6, 10, 1);
        std::fill(white.data.begin(), white.data.end(), uint8_t(255));
        auto tall = to_image<ov::image_simple<1>>(white);
        one_byte(tall, 20, true, false);
        const byte_image result = from_image(tall);
        // Ten rows leave rows 8 and 9 behind the single block of eight, so the AVX2 driver shows
        // both results in one image.
        for (int y = 0; y < 10; ++y)
            EXPECT_EQ(int(result.at(3, y)), avx2 && y < 8 ? 255 : 254) << "row " << y;
    }
}

TEST(blur_box, uniform_four_byte_images_keep_their_value)
{
    for (const bool sse2 : switch_positions()) {
        instruction_set_scope scope(sse2);
        // Radii from 20 up reach past the seven rows, and from 1000 past the 45 columns too. For
        // INT_MAX the window width 2r + 1 no longer fits an int.
        for (const int r : {1, 3, 20, 1000, INT_MAX})
            for (const auto& [rows, columns] : {std::pair{true, true}, {true, false}, {false, true}}) {
                byte_image flat(45, 7, 4);
                for (size_t i = 0; i < flat.data.size(); ++i)
                    flat.data[i] = uint8_t(200 + i % 4);
                auto image = to_image<ov::image_crossbreed>(flat);
                ov::blur_box_bpp4(image, r, rows, columns);
                EXPECT_TRUE(from_image(image).data == flat.data) << "r=" << r;
            }
    }
}

TEST(blur_box, nothing_changes_without_a_radius_or_a_pass)
{
    const byte_image picture = patterned(9, 4, 4);
    // Zero and negative radii do nothing even with both passes on, including INT_MIN, whose
    // negation does not fit an int. The last case has a radius but no pass.
    for (const auto& [r, rows, columns] : {std::tuple{0, true, true}, {-3, true, true}, {INT_MIN, true, false},
                                           {5, false, false}}) {
        auto image = to_image<ov::image_freeimage>(picture);
        ov::blur_box_bpp4(image, r, rows, columns);
        EXPECT_TRUE(from_image(image).data == picture.data) << "r=" << r;
    }
    // An image without pixels must come through without being given any.
    ov::image_unified<ov::image_simple<1>> empty;
    ov::blur_box_bpp1(empty, 3, true, true);
    EXPECT_EQ(empty.data, nullptr);
}

TEST(blur_box, one_pass_keeps_the_image_tags_and_profile)
{
    auto image = to_image<ov::image_freeimage>(patterned(12, 6, 4));
    image.metadata["Orientation"] = "Horizontal (normal)";
    image.is_jpeg = true;
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    image.set_icc_profile(srgb);
    // The test closes the handle it created, so from here on the image has to carry the profile by
    // itself.
    cmsCloseProfile(srgb);
    ASSERT_NE(image.icc_profile, nullptr);
    // Runs each pass alone, the second on the result of the first, because either one could lose
    // the tags.
    for (const bool rows : {true, false}) {
        ov::blur_box_bpp4(image, 2, rows, !rows);
        EXPECT_EQ(image.metadata.size(), 1u);
        EXPECT_TRUE(image.is_jpeg);
        EXPECT_NE(image.icc_profile, nullptr);
        EXPECT_NE(image.embedded_icc_profile()->data, nullptr);
    }
}

TEST(blur_box, a_shared_qimage_keeps_its_pixels)
{
    const byte_image picture = patterned(20, 9, 4);
    auto image = to_image<ov::image_crossbreed>(picture);
    // QImage copies share their pixels until one is written to. The copy is made before the blur,
    // so the blur has to detach its image first or it would change `other` too.
    const QImage other = image;
    ov::blur_box_bpp4(image, 3, true, true);
    EXPECT_FALSE(from_image(image).data == picture.data);
    const ov::image_unified<ov::image_crossbreed> kept(other);
    EXPECT_TRUE(from_image(kept).data == picture.data);
}

TEST(blur_box, wrong_pixel_size_fails_the_assertion)
{
    // Three bytes per pixel, where the function requires four. The assertion arrives as a thrown
    // std::string, compared in full, so a changed signature of the function also changes the
    // expected text.
    auto grey = freeimage_of_depth(4, 4, 3);
    try {
        ov::blur_box_bpp4(grey, 2, true, true);
        FAIL() << "no assertion";
    } catch (const std::string& text) {
        EXPECT_EQ(text, "assert \"img.bytes_per_pixel()==4\" failed at ov_toolkit/ov/image_simple:2893 in void "
                        "ov::blur_box_bpp4(ov::image_unified<Impl>&, int, bool, bool) [with Impl = ov::image_freeimage]\n");
    }
}

// ImageMagick's box mean of edge-repeating windows, rounded once: within 1 where both passes round, within 2
// where a pass truncates.
TEST(blur_box, grey_blur_agrees_with_imagemagick)
{
    stripe_count_scope stripes(3);
    const byte_image picture = patterned(70, 41, 1, 5);
    for (const bool sse2 : switch_positions()) {
        instruction_set_scope scope(sse2);
        for (const int r : {1, 4, 12}) {
            auto image = to_image<ov::image_simple<1>>(picture);
            ov::blur_box_bpp1(image, r, true, true);
            // The kernel reaches r pixels to each side like the blur: "Square:4" covers 9 by 9.
            const std::string square = "Square:" + std::to_string(r);
            const byte_image expected = imagemagick_grey(
                picture, {"-virtual-pixel", "edge", "-define", "convolve:scale=!", "-morphology", "Convolve", square});
            EXPECT_LE(max_difference(from_image(image), expected), 2) << "r=" << r;
        }
    }
    // Four-byte images: the horizontal pass rounds, the vertical pass rounds in its groups of 16 or 32 pixels.
    byte_image wide(64, 20, 4);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 64; ++x)
            for (int c = 0; c < 4; ++c)
                wide.at(x, y, c) = picture.at(x, y);
    byte_image grey(64, 20, 1);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 64; ++x)
            grey.at(x, y) = picture.at(x, y);
    // Overrides the three stripes set above, so the columns are not split into parts that break up
    // those groups.
    stripe_count_scope one(1);
    auto image = to_image<ov::image_simple<4>>(wide);
    ov::blur_box_bpp4(image, 4, true, true);
    const byte_image expected = imagemagick_grey(
        grey, {"-virtual-pixel", "edge", "-define", "convolve:scale=!", "-morphology", "Convolve", "Square:4"});
    const byte_image actual = from_image(image);
    int most = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 64; ++x)
            most = std::max(most, std::abs(int(actual.at(x, y, 1)) - int(expected.at(x, y))));
    EXPECT_LE(most, 1);
}

} // namespace
