#include "ov/image_crossbreed.h"
#include "ov/image_unified.h"
#include "ov/message_box.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Answers each message box with Ok and keeps the count and the last text. The responder is shared
// by the whole program and captures this object, so the destructor must clear it before the object
// goes away; declare it before the code that may raise a box.
class count_boxes {
public:
    count_boxes()
    {
        ov::message_box::responder = [this](ov::message_box& box) {
            ++shown;
            text = box.text();
            return int(QMessageBox::Ok);
        };
    }
    ~count_boxes() { ov::message_box::responder = nullptr; }
    int shown = 0;
    QString text;
};

} // namespace

TEST(image_crossbreed, assign_shares_or_empties)
{
    count_boxes boxes;
    ov::image_crossbreed image;
    QImage source(4, 3, QImage::Format_ARGB32);
    source.fill(0xFF102030u);
    image.assign(source);
    // constBits() does not detach; bits() on either image would, and the addresses would then
    // differ.
    EXPECT_EQ(image.constBits(), source.constBits()) << "shared until written";
    image.setPixel(0, 0, 0xFFFFFFFFu);
    EXPECT_EQ(source.pixel(0, 0), 0xFF102030u);
    image.assign(QImage());
    EXPECT_TRUE(image.isNull());
    EXPECT_EQ(image.width(), 0);
    EXPECT_EQ(boxes.shown, 0);
    // The simple part stays empty.
    EXPECT_EQ(image.image_simple<4>::data, nullptr);
}

TEST(image_crossbreed, copies_are_deep)
{
    ov::image_unified<ov::image_crossbreed> image(3, 3, true);
    image.is_tiff = true;
    const ov::image_unified<ov::image_crossbreed> copy = image;
    EXPECT_NE(copy.constBits(), image.constBits());
    EXPECT_EQ(copy.pixel(2, 2), 0xFF000000u);
    EXPECT_TRUE(copy.is_tiff);
}

TEST(image_crossbreed, conversions_copy_pixels_top_down)
{
    count_boxes boxes;
    ov::image_freeimage source(3, 2);
    source.get(0, 0) = ov::pixel_argb(1, 2, 3, 4);
    source.get(2, 1) = ov::pixel_argb(200, 100, 50, 255);
    const ov::image_unified<ov::image_crossbreed> shown(source);
    // Channels are given as r, g, b, a and read back as 0xAARRGGBB: (200, 100, 50, 255) is
    // 0xFFC86432.
    ASSERT_EQ(shown.format(), QImage::Format_ARGB32);
    EXPECT_EQ(shown.pixel(0, 0), 0x04010203u);
    EXPECT_EQ(shown.pixel(2, 1), 0xFFC86432u);
    EXPECT_TRUE(shown.metadata.isEmpty());

    ov::image_unified<ov::image_freeimage> deep;
    // Assigns the base part alone, so only the bitmap side is replaced.
    static_cast<ov::image_freeimage&>(deep) = source;
    deep.convert_to_64_bits();
    deep.is_jpeg = true;
    const ov::image_unified<ov::image_crossbreed> from_deep(deep);
    EXPECT_EQ(from_deep.pixel(2, 1), 0xFFC86432u);
    EXPECT_FALSE(from_deep.is_jpeg);

    // Braces are needed: with parentheses this would declare a function.
    const ov::image_unified<ov::image_crossbreed> from_empty{ov::image_freeimage()};
    EXPECT_TRUE(from_empty.isNull());

    ov::image_simple<4> simple(2, 2);
    std::memset(simple.data, 0x7F, simple.byte_count());
    EXPECT_EQ(ov::image_unified<ov::image_crossbreed>(simple).pixel(1, 1), 0x7F7F7F7Fu);

    QImage rgb(2, 1, QImage::Format_RGB888);
    rgb.fill(Qt::red);
    const ov::image_unified<ov::image_crossbreed> kept(rgb);
    EXPECT_EQ(kept.format(), QImage::Format_RGB888);
    EXPECT_NE(kept.constBits(), rgb.constBits());
    EXPECT_EQ(boxes.shown, 0);
}

// A picture too large for a QImage gives the out-of-memory box and a null image, and nothing is copied.
TEST(image_crossbreed, too_large_for_qimage_reports_once_and_stays_null)
{
    count_boxes boxes;
    // The header of a 600000000 x 2 32-bit BMP, read without its pixels: a row beyond what QImage takes.
    unsigned char header[54] = {'B', 'M'};
    // Writes little-endian, lowest byte first: 600000000 is 0x23C34600 and becomes 00 46 C3 23.
    const auto put = [&](int at, uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            header[at + i] = uint8_t(value >> (8 * i));
    };
    put(10, 54, 4);
    put(14, 40, 4);
    // At 4 bytes a pixel a row takes 2400000000 bytes, more than an int can hold.
    put(18, 600000000, 4);
    put(22, 2, 4);
    put(26, 1, 2);
    put(28, 32, 2);
    ov::image_freeimage huge;
    FIMEMORY* stream = FreeImage_OpenMemory(header, sizeof header);
    // With pixels this would need 4.8 GB.
    huge.bitmap = FreeImage_LoadFromMemory(FIF_BMP, stream, FIF_LOAD_NOPIXELS);
    FreeImage_CloseMemory(stream);
    ASSERT_NE(huge.bitmap, nullptr);
    ASSERT_EQ(huge.width(), 600000000);
    const ov::image_unified<ov::image_crossbreed> shown(huge);
    EXPECT_TRUE(shown.isNull());
    EXPECT_EQ(boxes.shown, 1);
    EXPECT_TRUE(boxes.text.endsWith(" 600000000 2"));

    // The count runs on from the box above, so each failure adds exactly one.
    const ov::image_unified<ov::image_crossbreed> blank(600000000, 3, true);
    EXPECT_TRUE(blank.isNull());
    EXPECT_EQ(boxes.shown, 2);
    EXPECT_TRUE(boxes.text.endsWith(" 600000000 3"));
    const auto white = ov::image_unified<ov::image_crossbreed>::make_blank(600000000, 4, 4);
    EXPECT_TRUE(white.isNull());
    EXPECT_EQ(boxes.shown, 3);
}
