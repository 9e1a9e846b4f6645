/*
 * Checks how images own, fill, copy and convert their pixels in the plain, FreeImage and
 * QImage-like stores. Much rests on byte order: four-byte pixels are B, G, R, A, while three-byte
 * ones are R, G, B when read from a file and B, G, R when taken from a FreeImage bitmap.
 * expect_layout looks at the raw memory block of the plain store. The tests after it build small
 * images with distinct values, so that a wrong offset or channel order shows in a single pixel
 * read back.
 */
#include "ov/image_simple.h"
#include "ov/image_unified.h"

#include "support/image_fixtures.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace vexora_test;

namespace {

// The allocation starts at buffer and the pixels at data, moved up to a 16-byte boundary. An empty
// image has neither pointer, so the function must return before the address arithmetic and the
// write.
template <typename Image>
void expect_layout(const Image& image, int w, int h)
{
    EXPECT_EQ(image.width, w);
    EXPECT_EQ(image.height, h);
    EXPECT_EQ(image.pixel_count, int64_t(w) * h);
    if (int64_t(w) * h == 0) {
        EXPECT_EQ(image.buffer, nullptr);
        EXPECT_EQ(image.data, nullptr);
        return;
    }
    const auto start = reinterpret_cast<uintptr_t>(image.buffer);
    const auto first = reinterpret_cast<uintptr_t>(image.data);
    EXPECT_EQ(first % 16, 0u);
    // The gap is never 0: a buffer at address 32 puts the pixels at 48, one at 40 also at 48. The
    // subtraction is unsigned, so a data pointer below buffer wraps to a huge number and fails the
    // upper limit.
    EXPECT_GE(first - start, 1u);
    EXPECT_LE(first - start, 16u);
    // The block holds the pixels and at least 16 bytes of slack: ASan would report a write past it.
    std::memset(image.data, 0x5A, image.byte_count() + 16);
}

} // namespace

TEST(image_simple, blocks_are_aligned_with_slack)
{
    for (const auto& [w, h] : std::vector<std::pair<int, int>>{{1, 1}, {3, 1}, {7, 5}, {0, 4}, {4, 0}, {0, 0}}) {
        expect_layout(ov::image_simple<1>(w, h), w, h);
        expect_layout(ov::image_simple<3>(w, h), w, h);
        expect_layout(ov::image_simple<4>(w, h), w, h);
    }
    // A negative side is a failed allocation, not an empty image. In the second call both sides
    // fit an int and the 4·10^18 pixels fit an int64_t, but at four bytes per pixel they need
    // 1.6·10^19 bytes, past the signed limit of about 9.2·10^18.
    EXPECT_THROW(ov::image_simple<4>(-1, 5), std::bad_alloc);
    // A size whose byte count does not fit: refused before anything is allocated.
    EXPECT_THROW(ov::image_simple<4>(2000000000, 2000000000), std::bad_alloc);
}

TEST(image_simple, copies_own_their_pixels)
{
    ov::image_simple<3> image(4, 3);
    // The 36 bytes hold their own index, so a pixel's value tells its offset: (1, 2) starts at (2
    // · 4 + 1) · 3 = 27.
    for (int64_t i = 0; i < image.pixel_count * 3; ++i)
        image.data[i] = uint8_t(i);
    ov::image_simple<3> copy(image);
    ASSERT_NE(copy.data, image.data);
    EXPECT_EQ(std::memcmp(copy.data, image.data, image.byte_count()), 0);
    copy.data[0] = 99;
    EXPECT_EQ(image.data[0], 0);
    ov::image_simple<3> moved(std::move(copy));
    EXPECT_EQ(copy.data, nullptr);
    EXPECT_EQ(moved.get(1, 2), (ov::pixel<3>{{27, 28, 29}}));
    // The target already owns pixels here, with 99 in the first byte; reading 0 afterwards shows
    // that the assignment replaced them.
    moved = image;
    EXPECT_EQ(moved.data[0], 0);
}

TEST(image_unified, size_and_fill_per_store)
{
    const ov::image_unified<ov::image_simple<4>> four(2, 2, true);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(reinterpret_cast<const uint32_t*>(four.data)[i], 0xFF000000u);
    const ov::image_unified<ov::image_simple<1>> one(3, 1, true);
    // The length is passed to the string because the bytes are zeros, which would otherwise end it
    // at once.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(one.data), 3), std::string(3, '\0'));
    const ov::image_unified<ov::image_simple<3>> three(2, 1, true);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(three.data), 6), std::string(6, '\0'));
    const ov::image_unified<ov::image_simple<4>> none(0, 9, true);
    EXPECT_EQ(none.data, nullptr);

    const ov::image_unified<ov::image_freeimage> black(3, 2, true);
    ASSERT_EQ(black.bytes_per_pixel(), 4);
    EXPECT_EQ(black.get(2, 1).argb(), 0xFF000000u);
    EXPECT_EQ(black.icc_profile, nullptr);
    // Without the fill the FreeImage store is zero in alpha too, thus transparent rather than
    // opaque black.
    const ov::image_unified<ov::image_freeimage> zero(3, 2, false);
    EXPECT_EQ(zero.get(2, 1).argb(), 0u);

    const ov::image_unified<ov::image_crossbreed> cross(5, 4, true);
    EXPECT_EQ(cross.format(), QImage::Format_ARGB32);
    EXPECT_EQ(cross.pixel(4, 3), 0xFF000000u);
    EXPECT_EQ(cross.rect(), QRect(0, 0, 5, 4));
    for (const auto* flags : {&four.is_jpeg, &black.is_tiff, &cross.is_raw})
        EXPECT_FALSE(*flags);
    EXPECT_TRUE(cross.metadata.isEmpty());
}

TEST(image_unified, make_blank_replaces_empty_sizes)
{
    // A side of 0 or less becomes 10. The four-byte blank is opaque white, whereas the one-byte
    // blank further down is all zeros.
    const auto white = ov::image_unified<ov::image_crossbreed>::make_blank(0, -3, 4);
    EXPECT_EQ(white.rect(), QRect(0, 0, 10, 10));
    EXPECT_EQ(white.pixel(9, 9), 0xFFFFFFFFu);
    const auto grey = ov::image_unified<ov::image_freeimage>::make_blank(0, -3, 1);
    EXPECT_EQ(grey.bytes_per_pixel(), 1);
    EXPECT_EQ(grey.rect(), QRect(0, 0, 10, 10));
    // Read row by row, since FreeImage pads rows to 4 bytes: 10 pixels of one byte occupy 12.
    for (int y = 0; y < 10; ++y)
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(grey.scan_line(y)), 10), std::string(10, '\0'));
    EXPECT_EQ(ov::image_unified<ov::image_freeimage>::make_blank(4, 5, 8).bytes_per_pixel(), 4);
    // The sides are replaced independently: -1 turns into 10 while the valid 6 stays.
    const auto simple = ov::image_unified<ov::image_simple<1>>::make_blank(-1, 6, 4);
    EXPECT_EQ(simple.width, 10);
    EXPECT_EQ(simple.height, 6);
}

TEST(image_unified, copies_carry_tags_and_flags)
{
    ov::image_unified<ov::image_freeimage> image(4, 3, true);
    image.metadata["Orientation"] = "Rotate 90 CW";
    image.is_jpeg = true;
    image.get(1, 2) = ov::pixel_argb(9, 8, 7, 6);
    const ov::image_unified<ov::image_freeimage> copy = image;
    EXPECT_EQ(copy.metadata.value("Orientation"), "Rotate 90 CW");
    EXPECT_TRUE(copy.is_jpeg);
    // Different bitmap handles mean that a later write to one image cannot reach the other.
    EXPECT_NE(copy.bitmap, image.bitmap);
    EXPECT_EQ(copy.get(1, 2), ov::pixel_argb(9, 8, 7, 6));
}

// The position handed to per-pixel callbacks: row starts per store and the column and row they imply.
TEST(image_unified, pixel_iterators_walk_rows_top_down)
{
    ov::image_unified<ov::image_freeimage> deep(5, 3, false);
    deep.convert_to_64_bits();
    auto check = [](auto& image, int bytes) {
        auto begin = image.iterator_at_row(1);
        // Row 3 is one past the last row of these three-row images, which makes it the end
        // position for rows 1 and 2.
        const auto end = image.iterator_at_row(3);
        EXPECT_EQ(begin.bytes_per_pixel, bytes);
        EXPECT_EQ(end.pixel - begin.pixel, 2 * 5 * bytes);
        EXPECT_EQ(begin.x(), 0);
        EXPECT_EQ(begin.y(), 1);
        int visited = 0;
        // Counting starts at row 1 and rows are 5 pixels wide, so step 5 is (0, 2) and step 6 is
        // (1, 2).
        for (auto it = begin; it != end; ++it, ++visited)
            if (visited == 6) {
                EXPECT_EQ(it.x(), 1);
                EXPECT_EQ(it.y(), 2);
            }
        EXPECT_EQ(visited, 10);
    };
    ov::image_unified<ov::image_simple<1>> one(5, 3, true);
    ov::image_unified<ov::image_simple<3>> three(5, 3, true);
    ov::image_unified<ov::image_crossbreed> cross(5, 3, true);
    check(one, 1);
    check(three, 3);
    check(cross, 4);
    check(deep, 8);
    EXPECT_EQ(cross.iterator_at_row(0).pixel, cross.bits());
    EXPECT_EQ(deep.iterator_at_row(2).pixel, deep.scan_line(2));
    ov::image_unified<ov::image_freeimage> empty;
    EXPECT_EQ(empty.iterator_at_row(0).pixel, nullptr);
    EXPECT_EQ(empty.rect(), QRect(0, 0, 0, 0));
    EXPECT_TRUE(empty.rect().isEmpty());
}

TEST(image_simple, from_a_file_through_qimage)
{
    const std::string dir = make_temp_dir();
    const std::string ppm = make_test_ppm(dir, 6, 4, 8);
    const rgb_picture source = read_ppm(ppm);
    // The blanks around the path must be stripped by the constructor, or the file would not be
    // found.
    const QString name = QString::fromStdString("  " + ppm + " ");
    const ov::image_simple<3> rgb(name, false, {});
    const ov::image_simple<4> bgra(name, false, {});
    const ov::image_simple<1> grey(name, false, {});
    ASSERT_EQ(rgb.width, 6);
    ASSERT_EQ(grey.height, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) {
            const int r = source.at(x, y, 0), g = source.at(x, y, 1), b = source.at(x, y, 2);
            EXPECT_EQ(rgb.get(x, y), (ov::pixel<3>{{uint8_t(r), uint8_t(g), uint8_t(b)}}));
            EXPECT_EQ(bgra.get(x, y), (ov::pixel<4>{{uint8_t(b), uint8_t(g), uint8_t(r), 255}}));
            // Grey is the plain mean of the three channels with integer division, so the remainder
            // is dropped.
            EXPECT_EQ(grey.get(x, y).v[0], (r + g + b) / 3);
        }
    // A file that cannot be read leaves an empty image and throws nothing; callers have to look at
    // data or width.
    const ov::image_simple<4> missing(QString::fromStdString(dir + "/none.png"), false, {});
    EXPECT_EQ(missing.data, nullptr);
    EXPECT_EQ(missing.width, 0);
}

TEST(image_simple, from_freeimage_bitmaps)
{
    ov::image_freeimage bgra(3, 2);
    bgra.get(0, 0) = ov::pixel_argb(31, 20, 10, 0);
    bgra.get(2, 1) = ov::pixel_argb(200, 100, 50, 7);

    const ov::image_simple<4> four(bgra);
    EXPECT_EQ(four.get(2, 1), (ov::pixel<4>{{50, 100, 200, 7}}));
    // Alpha takes no part in the mean: (200 + 100 + 50) / 3 gives 116, and adding the 7 would give
    // 119.
    const ov::image_simple<1> one(bgra);
    EXPECT_EQ(one.get(0, 0).v[0], 20);
    EXPECT_EQ(one.get(2, 1).v[0], 116);
    {
        // The failure is reported twice, as the exception's text and as a line on stderr, where a
        // newline is added.
        capture_stream err(std::cerr);
        try {
            ov::image_simple<3> three(bgra);
            FAIL() << "no exception";
        } catch (const ov::exception& e) {
            EXPECT_STREQ(e.what(), "ERROR: unsupported image conversion.");
        }
        EXPECT_EQ(err.text(), "ERROR: unsupported image conversion.\n");
    }

    // 24-bit rows are padded to 4 bytes; only the pixels are copied.
    ov::image_freeimage bgr = bgra;
    // Three pixels take 9 bytes in a 12-byte row, so pixel (2, 1) in the second row would be
    // shifted if the padding were copied along.
    bgr.convert_to_bytes_per_pixel(3);
    ASSERT_EQ(bgr.bytes_per_pixel(), 3);
    const ov::image_simple<3> three(bgr);
    EXPECT_EQ(three.get(2, 1), (ov::pixel<3>{{50, 100, 200}}));
    // The 24-bit step dropped the alpha of 7, hence the opaque 255 after widening.
    const ov::image_simple<4> widened(bgr);
    EXPECT_EQ(widened.get(2, 1), (ov::pixel<4>{{50, 100, 200, 255}}));

    ov::image_freeimage deep = bgra;
    deep.convert_to_64_bits();
    EXPECT_EQ(ov::image_simple<4>(deep).get(2, 1), (ov::pixel<4>{{50, 100, 200, 7}}));
    EXPECT_EQ(ov::image_simple<1>(deep).get(2, 1).v[0], 116);

    const ov::image_freeimage empty;
    EXPECT_EQ(ov::image_simple<4>(empty).data, nullptr);
    EXPECT_EQ(ov::image_simple<1>(ov::image_freeimage(4, 4, 7)).get(3, 3).v[0], 7);

    const auto view = four.to_image_access_argb32();
    // The view points at the image's own pixels without a copy, so the image has to outlive it.
    EXPECT_EQ(reinterpret_cast<void*>(view.data), reinterpret_cast<void*>(four.data));
    EXPECT_EQ(view.width, 3);
    EXPECT_EQ(view.height, 2);
    EXPECT_EQ(view.row_gap, 0);

    // An image without pixels gives a view of nothing.
    for (const auto& [w, h] : {std::pair{0, 0}, std::pair{0, 5}, std::pair{4, 0}}) {
        // The view keeps the requested sides even without pixels, 0 x 5 still reporting a height
        // of 5, so a user must test data and not a single side.
        const ov::image_simple<4> none(w, h);
        const auto nothing = none.to_image_access_argb32();
        EXPECT_EQ(nothing.data, nullptr);
        EXPECT_EQ(nothing.width, w);
        EXPECT_EQ(nothing.height, h);
        EXPECT_EQ(nothing.row_gap, 0);
    }
}
