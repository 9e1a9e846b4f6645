/*
 * Checks the shrink that zeroes pixels lying within r of a zero pixel and leaves the others
 * unchanged. The one-byte form is compared with a reference erosion over many sizes and stripe
 * counts, with hand-drawn shapes and with ImageMagick. The four-byte form is compared with the
 * transparent-adjacent blur. Pictures are converted to a store, shrunk in place there and
 * converted back, so the source picture stays available for comparison.
 */
#include "ov/shrink_from_transparent.h"

#include "ov/blur_transparent_adjacent.h"
#include "ov_toolkit/ov/stripe_test_support.h"
#include "ov_toolkit/ov/window_test_support.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

using namespace vexora_test;

namespace {

// Impl picks the store under test. The shrink works on the converted image, and picture itself is
// not changed.
template <typename Impl>
byte_image shrunk(const byte_image& picture, int r)
{
    auto image = to_image<Impl>(picture);
    ov::shrink_from_transparent_bpp1(image, r);
    return from_image(image);
}

class shrink_stripes : public testing::TestWithParam<int> {};

// The zero counts are exact: every member and stripe count gives the reference's bytes.
TEST_P(shrink_stripes, every_store_matches_the_erosion)
{
    stripe_count_scope stripes(GetParam());
    for (const bool sse2 : switch_positions()) {
        instruction_set_scope scope(sse2);
        // INT_MAX reaches past the borders of each shape, so a single zero pixel clears the whole
        // picture; it also shows up window arithmetic that would overflow.
        for (const auto& [w, h] : stripe_shapes())
            for (const int r : {1, 2, 7, INT_MAX}) {
                SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h) + " r=" + std::to_string(r));
                // The remainder keeps the seed small: INT_MAX % 97 is 65, whereas adding the
                // stripe count to INT_MAX itself would overflow.
                const byte_image picture = covered_shapes(w, h, 1, r % 97 + GetParam());
                const byte_image expected = shrink(picture, r);
                const byte_image simple = shrunk<ov::image_simple<1>>(picture, r);
                EXPECT_TRUE(simple.data == expected.data) << differences(simple, expected);
                const byte_image freeimage = shrunk<ov::image_freeimage>(picture, r);
                EXPECT_TRUE(freeimage.data == expected.data) << differences(freeimage, expected);
            }
    }
}

INSTANTIATE_TEST_SUITE_P(counts, shrink_stripes, testing::ValuesIn(stripe_counts()), stripe_count_name);

// Turns text rows into a one-byte picture, '.' as 0 and other characters as 200. There must be at
// least one row, and the first row's length sets the width for all of them.
byte_image drawn(const std::vector<std::string>& rows)
{
    byte_image picture(int(rows[0].size()), int(rows.size()), 1);
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            picture.at(x, y) = rows[size_t(y)][size_t(x)] == '.' ? 0 : 200;
    return picture;
}

std::vector<std::string> drawing(const byte_image& picture)
{
    std::vector<std::string> rows;
    for (int y = 0; y < picture.height; ++y) {
        std::string row;
        // The '?' marks a value that is neither 0 nor 200, so a surviving pixel whose value was
        // altered fails the comparison with the drawing.
        for (int x = 0; x < picture.width; ++x)
            row += picture.at(x, y) == 0 ? '.' : (picture.at(x, y) == 200 ? '#' : '?');
        rows.push_back(row);
    }
    return rows;
}

TEST(shrink_from_transparent, shapes_it_erodes)
{
    struct case_ {
        int r;
        std::vector<std::string> in;
        std::vector<std::string> out;
    };
    // In the first case the zero at column 3, row 2 clears columns 2 to 4 of rows 1 to 3. In the
    // 9x9 case the clear frame eats 2 pixels from each side of the 7x7 block and leaves 3x3. With
    // r = 6 one zero at column 5 reaches column 0, so nothing is left, while a picture without
    // zeros survives r = 3 whole.
    const case_ cases[] = {
        {1, {"######", "######", "###.##", "######", "######"}, {"######", "##...#", "##...#", "##...#", "######"}},
        // Lines of one or two pixels vanish at r = 2; the border itself does not erode.
        {2, {"######", "......", "######", "######", "......", "#....#"}, {"......", "......", "......", "......", "......", "......"}},
        {2, {"#.#####", "#.#####", "#.#####"}, {"....###", "....###", "....###"}},
        {2, {".........", ".#######.", ".#######.", ".#######.", ".#######.", ".#######.", ".#######.", ".#######.", "........."},
         {".........", ".........", ".........", "...###...", "...###...", "...###...", ".........", ".........", "........."}},
        {3, {"######", "######", "######"}, {"######", "######", "######"}},
        {6, {"######", "#####.", "######"}, {"......", "......", "......"}},
        {1, {"..####"}, {"...###"}},
    };
    for (const bool sse2 : switch_positions()) {
        instruction_set_scope scope(sse2);
        for (const case_& c : cases)
            EXPECT_EQ(drawing(shrunk<ov::image_simple<1>>(drawn(c.in), c.r)), c.out) << "r=" << c.r;
    }
    const byte_image picture = covered_shapes(10, 6, 1);
    // A radius of zero or less must leave the picture as it was.
    for (const int r : {0, -4})
        EXPECT_TRUE(shrunk<ov::image_freeimage>(picture, r).data == picture.data);
}

// ImageMagick's erosion of the binarised mask with a square and edge pixels repeated has the same zeros.
TEST(shrink_from_transparent, zeros_agree_with_imagemagick_erosion)
{
    stripe_count_scope stripes(3);
    const byte_image picture = covered_shapes(61, 37, 1, 9);
    byte_image mask = picture;
    for (auto& b : mask.data)
        b = b == 0 ? 0 : 255;
    for (const int r : {1, 3, 8}) {
        const byte_image eroded = imagemagick_grey(
            mask, {"-virtual-pixel", "edge", "-morphology", "Erode", "Square:" + std::to_string(r)});
        const byte_image result = shrunk<ov::image_simple<1>>(picture, r);
        // Just the positions of the zeros can agree, since the shrink keeps the original byte
        // values and the mask holds 255. ASSERT stops at the first mismatch instead of reporting
        // one per pixel.
        for (size_t i = 0; i < result.data.size(); ++i)
            ASSERT_EQ(result.data[i] == 0, eroded.data[i] == 0) << "r=" << r << " at " << i;
    }
}

// The four-byte shrink is the transparent-adjacent blur's four-byte passes.
TEST(shrink_from_transparent, four_bytes_run_the_transparent_adjacent_passes)
{
    const byte_image picture = covered_shapes(40, 13, 4, 2);
    for (const bool sse2 : switch_positions()) {
        instruction_set_scope scope(sse2);
        auto shrunk4 = to_image<ov::image_freeimage>(picture);
        ov::shrink_from_transparent_bpp4(shrunk4, 2);
        auto blurred = to_image<ov::image_freeimage>(picture);
        ov::blur_transparent_adjacent_bpp4(blurred, 2);
        EXPECT_TRUE(from_image(shrunk4).data == from_image(blurred).data);
        // Without this check the comparison above would also pass if both calls did nothing.
        EXPECT_FALSE(from_image(shrunk4).data == picture.data);
    }
}

} // namespace
