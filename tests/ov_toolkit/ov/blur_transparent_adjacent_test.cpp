/*
 * Checks the function that lowers coverage next to transparent pixels, on one-byte coverage images
 * and on the fourth byte of four-byte images. Generated shapes are compared with a reference for
 * every image store, in both instruction-set positions and with several stripe counts. Small
 * pictures drawn as text rows then pin exact values for borders, thin lines, holes and full
 * coverage. These go from the drawing through a blur on a fresh image to one row or column of
 * coverage, which is compared with a plain list of numbers.
 */
#include "ov/blur_transparent_adjacent.h"

#include "ov_toolkit/ov/stripe_test_support.h"
#include "ov_toolkit/ov/window_test_support.h"

#include <gtest/gtest.h>

#include <string>

using namespace vexora_test;

namespace {

// The simple and crossbreed stores fix the pixel size by their type, so the choice is made at
// compile time. The FreeImage store holds either size and has to be asked at run time, since the
// wrong function fails its assertion.
template <typename Impl>
void run(ov::image_unified<Impl>& image, int r)
{
    if constexpr (std::is_same_v<Impl, ov::image_simple<1>>) {
        ov::blur_transparent_adjacent_bpp1(image, r);
    } else if constexpr (std::is_same_v<Impl, ov::image_freeimage>) {
        if (image.bytes_per_pixel() == 1)
            ov::blur_transparent_adjacent_bpp1(image, r);
        else
            ov::blur_transparent_adjacent_bpp4(image, r);
    } else {
        ov::blur_transparent_adjacent_bpp4(image, r);
    }
}

template <typename Impl>
void expect_reference(int n, int bytes)
{
    for (const bool sse2 : switch_positions()) {
        instruction_set_scope scope(sse2);
        for (const auto& [w, h] : stripe_shapes())
            for (const int r : {1, 2, 9, 30}) {
                SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h) + " r=" + std::to_string(r) + (sse2 ? " sse2" : ""));
                const byte_image picture = covered_shapes(w, h, bytes, r + n);
                auto image = to_image<Impl>(picture);
                run(image, r);
                const byte_image actual = from_image(image);
                // Driver and stripe count are passed on because four-byte results depend on them.
                // use_avx2() must therefore be read while the scope is active.
                const byte_image expected = blur_transparent_adjacent(picture, r, ov::use_avx2(), n);
                EXPECT_TRUE(actual.data == expected.data) << differences(actual, expected);
            }
    }
}

class transparent_adjacent_stripes : public testing::TestWithParam<int> {};

// One-byte results do not depend on the member or the stripes; the reference says so by ignoring both.
TEST_P(transparent_adjacent_stripes, every_store_matches_the_reference_of_its_member_and_stripes)
{
    // Must outlive all five calls, which hand the same number to the reference.
    stripe_count_scope stripes(GetParam());
    expect_reference<ov::image_simple<1>>(GetParam(), 1);
    expect_reference<ov::image_freeimage>(GetParam(), 1);
    expect_reference<ov::image_simple<4>>(GetParam(), 4);
    expect_reference<ov::image_crossbreed>(GetParam(), 4);
    expect_reference<ov::image_freeimage>(GetParam(), 4);
}

INSTANTIATE_TEST_SUITE_P(counts, transparent_adjacent_stripes, testing::ValuesIn(stripe_counts()), stripe_count_name);

// A picture of coverage values drawn as text rows ('#' covered 255, '.' transparent, '1' value 1).
byte_image drawn(const std::vector<std::string>& rows, int bytes)
{
    // The first row sets the width, so there must be at least one row and none may be shorter than
    // the first.
    byte_image picture(int(rows[0].size()), int(rows.size()), bytes);
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            const char c = rows[size_t(y)][size_t(x)];
            const uint8_t value = c == '#' ? 255 : (c == '1' ? 1 : 0);
            if (bytes == 1) {
                picture.at(x, y) = value;
            } else {
                // Colours depend on the position, so a change or a shift of colour becomes
                // visible. Up to column 25 the first byte stays in range with 251; column 26 would
                // wrap from 261 to 5.
                picture.at(x, y, 0) = uint8_t(x * 10 + 1);
                picture.at(x, y, 1) = uint8_t(y * 10 + 2);
                picture.at(x, y, 2) = 77;
                picture.at(x, y, 3) = value;
            }
        }
    return picture;
}

// Coverage is the fourth byte of a four-byte pixel and the only byte of a one-byte pixel. The
// values are returned as int so that a failed comparison prints numbers and not characters.
std::vector<int> coverage_row(const byte_image& picture, int y)
{
    std::vector<int> values;
    for (int x = 0; x < picture.width; ++x)
        values.push_back(picture.at(x, y, picture.bytes == 4 ? 3 : 0));
    return values;
}

std::vector<int> coverage_column(const byte_image& picture, int x)
{
    std::vector<int> values;
    for (int y = 0; y < picture.height; ++y)
        values.push_back(picture.at(x, y, picture.bytes == 4 ? 3 : 0));
    return values;
}

// Works on a new image each time and leaves the drawing untouched, so one drawing can serve for
// several radii and be compared with the result afterwards.
byte_image blurred(const byte_image& picture, int r)
{
    if (picture.bytes == 1) {
        auto grey = to_image<ov::image_simple<1>>(picture);
        ov::blur_transparent_adjacent_bpp1(grey, r);
        return from_image(grey);
    }
    auto image = to_image<ov::image_simple<4>>(picture);
    ov::blur_transparent_adjacent_bpp4(image, r);
    return from_image(image);
}

TEST(blur_transparent_adjacent, borders_and_thin_lines)
{
    for (const bool sse2 : switch_positions()) {
        instruction_set_scope scope(sse2);
        // Row 1 lies between two equal rows, so only the step from column 1 to column 2 matters in
        // the row checks. In the same way, all columns of the horizontal border are equal, and
        // column 2 stands for any of them.
        const std::vector<std::string> vertical_border{"..####", "..####", "..####"};
        const std::vector<std::string> horizontal_border{"....", "....", "####", "####", "####"};
        // r = 1: the first covered column ends at 0 (four bytes) or 85 (one byte), the first covered row at 85.
        EXPECT_EQ(coverage_row(blurred(drawn(vertical_border, 4), 1), 1), (std::vector<int>{0, 0, 0, 255, 255, 255}));
        EXPECT_EQ(coverage_row(blurred(drawn(vertical_border, 1), 1), 1), (std::vector<int>{0, 0, 85, 255, 255, 255}));
        EXPECT_EQ(coverage_column(blurred(drawn(horizontal_border, 4), 1), 2), (std::vector<int>{0, 0, 85, 255, 255}));
        EXPECT_EQ(coverage_column(blurred(drawn(horizontal_border, 1), 1), 2), (std::vector<int>{0, 0, 85, 255, 255}));

        // r = 2: a one-pixel vertical line keeps 255 in four bytes (its rows-pass alpha is 0), every other thin
        // line vanishes; an isolated 1 keeps 1, an isolated 255 becomes 0.
        const std::vector<std::string> vertical_line{".....", "..#..", "..#..", "..#..", "....."};
        const std::vector<std::string> horizontal_line{".....", ".....", ".###.", ".....", "....."};
        EXPECT_EQ(coverage_column(blurred(drawn(vertical_line, 4), 2), 2), (std::vector<int>{0, 255, 255, 255, 0}));
        EXPECT_EQ(coverage_row(blurred(drawn(horizontal_line, 4), 2), 2), (std::vector<int>{0, 0, 0, 0, 0}));
        EXPECT_EQ(coverage_column(blurred(drawn(vertical_line, 1), 2), 2), (std::vector<int>{0, 0, 0, 0, 0}));
        EXPECT_EQ(coverage_row(blurred(drawn(horizontal_line, 1), 2), 2), (std::vector<int>{0, 0, 0, 0, 0}));
        EXPECT_EQ(coverage_row(blurred(drawn({".....", "..1..", "....."}, 1), 2), 1), (std::vector<int>{0, 0, 1, 0, 0}));
        EXPECT_EQ(coverage_row(blurred(drawn({".....", "..#..", "....."}, 1), 2), 1), (std::vector<int>{0, 0, 0, 0, 0}));
    }
}

TEST(blur_transparent_adjacent, colours_and_holes_stay)
{
    for (const bool sse2 : switch_positions()) {
        instruction_set_scope scope(sse2);
        // Has a hole of one pixel and one of two, both surrounded by coverage that could spread
        // into them.
        const byte_image picture = drawn({"########", "###.####", "########", "##..####", "########"}, 4);
        const byte_image result = blurred(picture, 1);
        for (int y = 0; y < picture.height; ++y)
            for (int x = 0; x < picture.width; ++x) {
                // The colour bytes must stay the same at every pixel, also where the coverage was
                // lowered. If they were averaged too, the left edge would show it: (1 + 1 + 11) /
                // 3 gives 4 where the first byte is 1.
                for (int c = 0; c < 3; ++c)
                    EXPECT_EQ(result.at(x, y, c), picture.at(x, y, c));
                // Coverage may only shrink: a transparent pixel stays at 0 however much coverage
                // surrounds it.
                if (picture.at(x, y, 3) == 0) {
                    EXPECT_EQ(int(result.at(x, y, 3)), 0) << x << "," << y;
                }
            }
    }
}

// Full coverage: 254.99998 truncates to 254 in a scalar loop and rounds to 255 in a vector block.
TEST(blur_transparent_adjacent, full_coverage_with_the_scalar_loops)
{
    // One stripe, so that the way the picture is divided does not decide which pixels the scalar
    // loops handle.
    stripe_count_scope stripes(1);
    for (const bool sse2 : switch_positions()) {
        instruction_set_scope scope(sse2);
        // With windows of 3 and 5 pixels full coverage comes back exactly, in both switch
        // positions.
        for (const int r : {1, 2}) {
            const byte_image full = drawn({"#####", "#####", "#####"}, 4);
            EXPECT_TRUE(blurred(full, r).data == full.data) << "r=" << r;
        }
        // Only checked with SSE2 chosen, since 253 belongs to that driver's scalar loops. The
        // radius of 9 is larger than the picture, so each window consists of repeated border
        // pixels for the most part, all of them 255.
        if (sse2) {
            // Four columns: every pixel scalar in both passes.
            EXPECT_EQ(coverage_row(blurred(drawn(std::vector<std::string>(6, "####"), 4), 9), 3),
                      (std::vector<int>{253, 253, 253, 253}));
        }
        // One-byte images give 252 in both positions, in line with results that do not depend on
        // the driver.
        EXPECT_EQ(coverage_row(blurred(drawn(std::vector<std::string>(5, "#######"), 1), 20), 2),
                  (std::vector<int>(7, 252)));
    }
}

TEST(blur_transparent_adjacent, nothing_changes_without_coverage_or_radius)
{
    // Nothing is covered here, so there is nothing to lower, and the colours of transparent pixels
    // must survive as well.
    const byte_image empty = drawn({"....", "....", "...."}, 4);
    EXPECT_TRUE(blurred(empty, 3).data == empty.data);
    const byte_image picture = covered_shapes(9, 7, 4, 1);
    // A radius of zero or less must return the picture as it was. INT_MIN is included because its
    // negation does not fit an int.
    for (const int r : {0, -1, INT_MIN}) {
        auto image = to_image<ov::image_crossbreed>(picture);
        ov::blur_transparent_adjacent_bpp4(image, r);
        EXPECT_TRUE(from_image(image).data == picture.data);
    }
    // One row and one column read their single line repeatedly.
    EXPECT_EQ(coverage_row(blurred(drawn({"..###"}, 1), 1), 0), (std::vector<int>{0, 0, 85, 255, 255}));
    EXPECT_EQ(coverage_column(blurred(drawn({".", ".", "#", "#", "#"}, 1), 1), 0), (std::vector<int>{0, 0, 85, 255, 255}));
}

TEST(blur_transparent_adjacent, pixel_size_assertions)
{
    // Four bytes per pixel given to the one-byte function. The call is made directly, because
    // run() would choose the matching function and never reach the assertion.
    auto wide = freeimage_of_depth(3, 3, 4);
    try {
        ov::blur_transparent_adjacent_bpp1(wide, 1);
        FAIL() << "no assertion";
    } catch (const std::string& text) {
        // The whole text is compared, including the signature and the store type, so it also pins
        // which instantiation failed.
        EXPECT_EQ(text, "assert \"img.bytes_per_pixel()==1\" failed at ov_toolkit/ov/image_simple:2926 in void "
                        "ov::blur_transparent_adjacent_bpp1(ov::image_unified<Impl>&, int) [with Impl = "
                        "ov::image_freeimage]\n");
    }
}

} // namespace
