/*
 * Checks that filling writes every pixel of a picture and no byte beyond it, and that the average
 * colour is a truncated, opaque mean. The SSE2 row writers are tried first on a bare buffer, then
 * the fill of each image store that is built on image_unified, then the edge cases of empty
 * pictures and a wrong pixel size. The last suite repeats the fills under different stripe counts,
 * which a scope object sets for the duration of a test, because the result must not depend on how
 * the rows are divided.
 */
#include "ov/fill_row.h"
#include "ov/image_threaded_process.h"

#include "ov_toolkit/ov/pixel_test_support.h"
#include "ov_toolkit/ov/stripe_test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using vexora_test::freeimage_of_depth;
using vexora_test::paint_pattern;
using vexora_test::pixel_bytes;
using vexora_test::stripe_count_scope;

TEST(fill_row, writes_exactly_the_row_at_any_alignment)
{
    // Rows starting at every offset from a 16-byte boundary, of every length around a few blocks: the pixels
    // are set and the canary bytes on both sides stay.
    alignas(16) uint8_t buffer[256];
    // The furthest byte written is 16 + 15 + 40 * 4 = 191 of 256, so at least 16 canary bytes
    // stand before the row and 65 behind it in every combination.
    for (int bytes : {1, 4}) {
        for (int start = 0; start < 16; ++start) {
            for (int count = 0; count <= 40; ++count) {
                std::memset(buffer, 0xEE, sizeof buffer);
                uint8_t* row = buffer + 16 + start;
                if (bytes == 1)
                    ov::fill_row_1_sse2(row, count, 0x5A);
                else
                    ov::fill_row_4_sse2(row, count, 0x44332211u);
                for (int i = 0; i < int(sizeof buffer); ++i) {
                    // The offset is relative to the row, so it is negative for the canary in front
                    // and reaches count * bytes for the first one behind.
                    const int inside = int(buffer + i - row);
                    uint8_t expected = 0xEE;
                    // The 32-bit value lies in memory with its low byte first: 0x44332211 becomes
                    // 0x11, 0x22, 0x33, 0x44, which is 0x11 times the position in the pixel plus
                    // one.
                    if (inside >= 0 && inside < count * bytes)
                        expected = bytes == 1 ? 0x5A : uint8_t(0x11 * (inside % 4 + 1));
                    ASSERT_EQ(buffer[i], expected)
                        << bytes << "-byte pixels, start " << start << ", count " << count << ", byte " << inside;
                }
            }
        }
    }
}

TEST(fill, sets_every_pixel_of_every_store_and_nothing_after_a_row)
{
    // Widths that are not multiples of 4: the simple stores' rows then start at unaligned addresses, and
    // the 16 spare bytes after the last pixel must stay.
    for (int width : {1, 5, 7, 21}) {
        SCOPED_TRACE(testing::Message() << "width " << width);
        ov::image_unified<ov::image_simple<1>> grey(width, 3, true);
        // The canary goes in before the fill, so a block write that runs past the last pixel
        // overwrites it and shows up below.
        std::memset(grey.data + grey.byte_count(), 0xEE, 16);
        grey.fill(ov::pixel<1>{{0x5A}});
        EXPECT_EQ(pixel_bytes(grey), std::vector<uint8_t>(size_t(width) * 3, 0x5A));
        EXPECT_EQ(std::vector<uint8_t>(grey.data + grey.byte_count(), grey.data + grey.byte_count() + 16),
                  std::vector<uint8_t>(16, 0xEE));

        ov::image_unified<ov::image_simple<3>> rgb(width, 3, true);
        std::memset(rgb.data + rgb.byte_count(), 0xEE, 16);
        rgb.fill(ov::pixel<3>{{1, 2, 3}});
        std::vector<uint8_t> expected;
        for (int i = 0; i < width * 3; ++i)
            expected.insert(expected.end(), {1, 2, 3});
        EXPECT_EQ(pixel_bytes(rgb), expected);
        EXPECT_EQ(rgb.data[rgb.byte_count()], 0xEE);

        ov::image_unified<ov::image_simple<4>> four(width, 3, true);
        std::memset(four.data + four.byte_count(), 0xEE, 16);
        four.fill(ov::pixel<4>{{1, 2, 3, 4}});
        expected.clear();
        for (int i = 0; i < width * 3; ++i)
            expected.insert(expected.end(), {1, 2, 3, 4});
        EXPECT_EQ(pixel_bytes(four), expected);
        EXPECT_EQ(four.data[four.byte_count()], 0xEE);

        // Four different channel values make any swap of channels visible. The arguments are red,
        // green, blue and alpha.
        const ov::pixel_argb colour(0x10, 0x20, 0x30, 0x40);
        ov::image_unified<ov::image_freeimage> bitmap(width, 3, true);
        bitmap.fill(colour);
        ov::image_unified<ov::image_crossbreed> picture(width, 3, true);
        picture.fill(colour);
        for (int y = 0; y < 3; ++y) {
            for (int x = 0; x < width; ++x) {
                EXPECT_EQ(bitmap.get(x, y), colour);
                EXPECT_EQ(picture.pixel(x, y), colour.argb());
            }
        }
    }
}

TEST(fill, empty_images_and_other_freeimage_sizes)
{
    // Default-constructed images hold no pixels; filling them must simply return, and the
    // crossbreed picture must still be null afterwards.
    ov::image_unified<ov::image_simple<4>> none;
    none.fill(ov::pixel<4>{});
    ov::image_unified<ov::image_crossbreed> null_picture;
    null_picture.fill(ov::pixel_argb(0xFFFFFFFFu));
    ov::image_unified<ov::image_freeimage> no_bitmap;
    no_bitmap.fill(ov::pixel_argb(0xFFFFFFFFu));
    EXPECT_TRUE(null_picture.isNull());

    // A 32-bit value has no place in an 8-bit bitmap: refused on the calling thread, the pixels untouched.
    auto grey = freeimage_of_depth(5, 2, 1);
    // The failed assertion arrives as a std::string exception. Throwing on the calling thread is
    // what lets this catch see it, and it must come before any row is written, so all 5 * 2 bytes
    // are still zero.
    try {
        grey.fill(ov::pixel_argb(0xFFFFFFFFu));
        ADD_FAILURE() << "no assertion";
    } catch (const std::string& text) {
        EXPECT_NE(text.find("\"bpp_==4\""), std::string::npos) << text;
    }
    EXPECT_EQ(pixel_bytes(grey), std::vector<uint8_t>(10, 0));
}

TEST(average_color, truncated_means_always_opaque)
{
    ov::image_unified<ov::image_crossbreed> picture(4, 2, true);
    // Half of the 8 pixels are red 255 with alpha 0, the others black with alpha 128. The mean is
    // 4 * 255 / 8 = 127.5, cut to 127; the transparent red counts in full.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            picture.setPixel(x, y, (x + y) % 2 ? 0x00FF0000u : 0x80000000u);
    EXPECT_EQ(picture.average_color(), ov::pixel_argb(127, 0, 0, 255));

    ov::image_unified<ov::image_crossbreed> grid(5, 5, true);
    // The values 0 to 24 add up to 300, and 300 / 25 = 12; green and blue are two and three times
    // that.
    for (int i = 0; i < 25; ++i)
        grid.setPixel(i % 5, i / 5, qRgba(i, 2 * i, 3 * i, i));
    // Means 12, 24, 36 of 0 … 24 and its multiples; alpha is not read.
    EXPECT_EQ(grid.average_color(), ov::pixel_argb(12, 24, 36, 255));

    ov::image_unified<ov::image_crossbreed> empty;
    // With no pixels there is nothing to divide by, and the answer is opaque black for a null
    // picture and a 0 x 0 one alike.
    EXPECT_EQ(empty.average_color().argb(), 0xFF000000u);
    ov::image_unified<ov::image_crossbreed> zero(0, 0, true);
    EXPECT_EQ(zero.average_color().argb(), 0xFF000000u);

    // One band over the whole image, whatever the stripe count.
    stripe_count_scope scope(7);
    EXPECT_EQ(grid.average_color(), ov::pixel_argb(12, 24, 36, 255));
    // A picture of another format is averaged by its colours.
    ov::image_unified<ov::image_crossbreed> rgb888(grid.convertToFormat(QImage::Format_RGB888));
    EXPECT_EQ(rgb888.average_color(), ov::pixel_argb(12, 24, 36, 255));
}

// The parameter is the stripe count under which the whole test body runs.
class fill_stripes : public testing::TestWithParam<int> {};

TEST_P(fill_stripes, results_do_not_depend_on_the_stripe_count)
{
    stripe_count_scope scope(GetParam());
    for (const auto& [width, height] : vexora_test::stripe_shapes()) {
        SCOPED_TRACE(testing::Message() << width << " x " << height);
        ov::image_unified<ov::image_simple<1>> grey(width, height, true);
        ov::image_unified<ov::image_simple<3>> rgb(width, height, true);
        ov::image_unified<ov::image_crossbreed> picture(width, height, true);
        // Old content goes in first, so a row that no stripe covers keeps its pattern and fails
        // the comparison.
        paint_pattern(grey);
        paint_pattern(rgb);
        paint_pattern(picture);
        grey.fill(ov::pixel<1>{{9}});
        rgb.fill(ov::pixel<3>{{7, 8, 9}});
        picture.fill(ov::pixel_argb(0x01020304u));
        const size_t pixels = size_t(width) * size_t(height);
        EXPECT_EQ(pixel_bytes(grey), std::vector<uint8_t>(pixels, 9));
        std::vector<uint8_t> expected;
        for (size_t i = 0; i < pixels; ++i)
            expected.insert(expected.end(), {7, 8, 9});
        EXPECT_EQ(pixel_bytes(rgb), expected);
        expected.clear();
        // 0x01020304 is alpha 1, red 2, green 3, blue 4, and the picture stores blue first, hence
        // the bytes 4, 3, 2, 1.
        for (size_t i = 0; i < pixels; ++i)
            expected.insert(expected.end(), {4, 3, 2, 1});
        EXPECT_EQ(pixel_bytes(picture), expected);
    }
}

INSTANTIATE_TEST_SUITE_P(counts, fill_stripes, testing::ValuesIn(vexora_test::stripe_counts()),
                         vexora_test::stripe_count_name);
