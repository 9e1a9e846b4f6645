// Pictures into PNG bytes in memory (read back by ImageMagick, checked by pngcheck) and QImages into FreeImage
// pictures, as a paste makes them.
#include "ov/image_unified.h"

#include "ov_toolkit/ov/pixel_test_support.h"
#include "support/image_fixtures.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

using namespace vexora_test;

namespace {

// The PNG bytes as ImageMagick decodes them (R, G, B[, A] bytes), after pngcheck has read the file.
std::string decoded(const ov::png_buffer& png, const char* channels)
{
    const std::string path = make_temp_dir("png") + "/p.png";
    write_file(path, std::string(reinterpret_cast<const char*>(png.data()), size_t(png.size())));
    std::string report;
    EXPECT_EQ(run_program({"/usr/bin/pngcheck", "-q", path}, &report), 0) << report;
    std::string pixels;
    EXPECT_EQ(image_convert({path, "-depth", "8", std::string(channels) + ":-"}, &pixels), 0);
    return pixels;
}

std::string as_string(const std::vector<uint8_t>& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

// B, G, R, A bytes as R, G, B, A.
std::string rgba_of(const std::vector<uint8_t>& bgra)
{
    std::string rgba;
    for (size_t i = 0; i < bgra.size(); i += 4)
        rgba += {char(bgra[i + 2]), char(bgra[i + 1]), char(bgra[i]), char(bgra[i + 3])};
    return rgba;
}

} // namespace

TEST(image_conversion, png_in_memory_decodes_to_the_pixels_of_every_store)
{
    ov::image_unified<ov::image_simple<4>> one(1, 1, false);
    set_pixel_bytes(one, {10, 20, 30, 255});
    const ov::png_buffer png = one.encode_png_to_memory();
    ASSERT_FALSE(png.empty());
    EXPECT_EQ(decoded(png, "rgba"), std::string({30, 20, 10, char(255)}));

    ov::image_unified<ov::image_simple<4>> four(7, 5, false);
    paint_pattern(four);
    EXPECT_EQ(decoded(four.encode_png_to_memory(), "rgba"), rgba_of(pixel_bytes(four)));
    ov::image_unified<ov::image_crossbreed> cross(6, 3, false);
    paint_pattern(cross);
    EXPECT_EQ(decoded(cross.encode_png_to_memory(), "rgba"), rgba_of(pixel_bytes(cross)));
    ov::image_unified<ov::image_freeimage> fi(9, 2, false);
    paint_pattern(fi);
    EXPECT_EQ(decoded(fi.encode_png_to_memory(), "rgba"), rgba_of(pixel_bytes(fi)));
    // Three bytes go as they lie, in PNG's order.
    ov::image_unified<ov::image_simple<3>> three(5, 4, false);
    paint_pattern(three);
    EXPECT_EQ(decoded(three.encode_png_to_memory(), "rgb"), as_string(pixel_bytes(three)));
    // A QImage of another format is written as its ARGB32 conversion.
    QImage rgb(4, 2, QImage::Format_RGB888);
    rgb.fill(QColor(200, 100, 50));
    const ov::image_unified<ov::image_crossbreed> other(rgb);
    std::string expected;
    for (int i = 0; i < 8; ++i)
        expected += {char(200), char(100), char(50), char(255)};
    EXPECT_EQ(decoded(other.encode_png_to_memory(), "rgba"), expected);
}

TEST(image_conversion, png_in_memory_is_empty_where_there_is_nothing_to_write)
{
    EXPECT_TRUE(ov::image_unified<ov::image_simple<4>>(0, 0, false).encode_png_to_memory().empty());
    EXPECT_EQ(ov::image_unified<ov::image_simple<4>>(0, 0, false).encode_png_to_memory().size(), 0u);
    EXPECT_TRUE(ov::image_unified<ov::image_simple<3>>(0, 7, false).encode_png_to_memory().empty());
    EXPECT_TRUE(ov::image_unified<ov::image_crossbreed>().encode_png_to_memory().empty());
    EXPECT_TRUE(ov::image_unified<ov::image_freeimage>().encode_png_to_memory().empty());
    // One channel is not written; nor are FreeImage bitmaps that are not 32-bit.
    EXPECT_TRUE(ov::image_unified<ov::image_simple<1>>(4, 4, true).encode_png_to_memory().empty());
    for (const int bytes : {1, 3, 8})
        EXPECT_TRUE(freeimage_of_depth(4, 4, bytes).encode_png_to_memory().empty()) << bytes;
}

TEST(image_conversion, rect_covers_the_whole_picture)
{
    const QRect whole = ov::image_unified<ov::image_freeimage>(640, 480, false).rect();
    EXPECT_EQ(whole.topLeft(), QPoint(0, 0));
    EXPECT_EQ(whole.bottomRight(), QPoint(639, 479));
    const QRect empty = ov::image_unified<ov::image_freeimage>().rect();
    EXPECT_EQ(empty.topLeft(), QPoint(0, 0));
    EXPECT_EQ(empty.bottomRight(), QPoint(-1, -1));
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_EQ(ov::image_unified<ov::image_crossbreed>(3, 2, false).rect(), QRect(0, 0, 3, 2));
}

// A pasted ARGB32 picture becomes a 32-bit FreeImage picture of the same bytes, without profile or tags;
// other formats arrive as their ARGB32 conversion.
TEST(image_conversion, qimage_becomes_a_freeimage_picture)
{
    QImage argb(3, 2, QImage::Format_ARGB32);
    for (int i = 0; i < 24; ++i)
        argb.bits()[i] = uchar(i * 10 + 1);
    const ov::image_unified<ov::image_freeimage> pasted(argb);
    ASSERT_EQ(pasted.bytes_per_pixel(), 4);
    ASSERT_EQ(pasted.width(), 3);
    ASSERT_EQ(pasted.height(), 2);
    EXPECT_EQ(pixel_bytes(pasted), std::vector<uint8_t>(argb.constBits(), argb.constBits() + 24));
    EXPECT_TRUE(pasted.metadata.isEmpty());
    EXPECT_FALSE(pasted.is_jpeg || pasted.is_tiff || pasted.is_raw);
    EXPECT_EQ(pasted.icc_profile, nullptr);
    EXPECT_EQ(pasted.embedded_icc_profile()->data, nullptr);
    EXPECT_EQ(pasted.get_icc_profile_transform(), nullptr);

    QImage grey(5, 3, QImage::Format_Grayscale8);
    grey.fill(77);
    grey.setPixelColor(4, 2, QColor(200, 200, 200));
    const ov::image_unified<ov::image_freeimage> from_grey(grey);
    ASSERT_EQ(from_grey.bytes_per_pixel(), 4);
    EXPECT_EQ(from_grey.get(0, 0), ov::pixel_argb(0xFF4D4D4Du));
    EXPECT_EQ(from_grey.get(4, 2), ov::pixel_argb(0xFFC8C8C8u));

    const ov::image_unified<ov::image_freeimage> nothing{QImage()};
    EXPECT_EQ(nothing.pixel_width(), 0);
}
