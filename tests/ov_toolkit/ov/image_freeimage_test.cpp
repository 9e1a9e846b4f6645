/*
 * Checks an image class that owns a FreeImage bitmap and an ICC profile: how it is built, copied,
 * moved, viewed as 32-bit pixels and converted between depths. Failed assertions arrive as thrown
 * std::string texts, which two small helpers catch and compare. Profiles are set from an lcms
 * handle that is closed at once, then looked for again after copies, moves and conversions. The
 * last test puts bitmaps with unset pixels beside ones FreeImage allocated, and so has to fill
 * both before it compares them.
 */
#include "ov/image_freeimage.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

using namespace vexora_test;

namespace {

// Returns the text of a failed assertion, or the marker "no assertion" when the action returns
// normally. An exception of another type is not caught here and fails the calling test.
std::string assertion_of(const std::function<void()>& action)
{
    try {
        action();
    } catch (const std::string& text) {
        return text;
    }
    return "no assertion";
}

bool assertion_names(const std::string& text, const std::string& expression, const std::string& function)
{
    // Calling rfind with position 0 makes this a prefix test. Whatever stands between "failed at "
    // and " in " is not compared. The 5 counts " in " and the newline, and the size check comes
    // first because the subtraction would otherwise wrap round on a short text and make substr
    // throw.
    return text.rfind("assert \"" + expression + "\" failed at ", 0) == 0 &&
           text.size() > function.size() + 5 && text.substr(text.size() - function.size() - 5) == " in " + function + "\n";
}

} // namespace

TEST(image_freeimage, constructors_make_the_bitmaps)
{
    const ov::image_freeimage empty;
    EXPECT_FALSE(empty.is_valid());
    EXPECT_EQ(empty.width(), 0);
    EXPECT_EQ(empty.byte_count(), 0);
    EXPECT_EQ(empty.planes(), 0);

    // A size with one zero side gives an image without a bitmap, and its width reads 0.
    const ov::image_freeimage no_width(0, 5);
    EXPECT_FALSE(no_width.is_valid());
    EXPECT_EQ(no_width.width(), 0);

    const ov::image_freeimage zeros(3, 2);
    ASSERT_EQ(zeros.bytes_per_pixel(), 4);
    // Three pixels of 4 bytes make 12, already a multiple of four, so there is no alignment gap
    // and two rows give 24 bytes.
    EXPECT_EQ(zeros.pitch(), 12);
    EXPECT_EQ(zeros.planes(), 1);
    EXPECT_EQ(zeros.byte_count(), 24);
    EXPECT_EQ(zeros.get(2, 1).argb(), 0u);
    // The record itself exists even without a profile, since it is dereferenced here. Only its
    // data pointer tells whether a profile is attached.
    EXPECT_EQ(zeros.embedded_icc_profile()->data, nullptr);

    const ov::image_freeimage filled(3, 2, ov::pixel_argb(0x80FF0001u));
    EXPECT_EQ(filled.get(0, 0).argb(), 0x80FF0001u);
    EXPECT_EQ(filled.get(2, 1).r, 0xFF);

    // An 8-bit bitmap of width 3 has one alignment byte per row, which filling leaves alone.
    ov::image_freeimage grey(3, 4, 0x107);
    // The fill value 0x107 does not fit in one byte. The rows below hold 0x07, its low eight bits.
    ASSERT_EQ(grey.bytes_per_pixel(), 1);
    ASSERT_EQ(grey.pitch(), 4);
    for (int y = 0; y < 4; ++y)
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(grey.scan_line(y)), 3), "\x07\x07\x07") << y;
    // Writes 4 rows of 4 bytes, alignment bytes included, so the buffer must hold pitch times
    // height and not merely the 12 pixel bytes.
    std::memset(grey.bits(), 0xEE, size_t(grey.pitch()) * 4);
    const ov::image_freeimage grey2(3, 1, ov::pixel<1>{{9}});
    EXPECT_EQ(grey2.scan_line(0)[2], 9);
}

TEST(image_freeimage, copies_and_moves)
{
    ov::image_freeimage image(4, 4, ov::pixel_argb(1, 2, 3, 4));
    // The handle stays the caller's and is closed right after the call. The transforms requested
    // further down therefore need a profile that the image holds for itself.
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    image.set_icc_profile(srgb);
    cmsCloseProfile(srgb);

    ov::image_freeimage copy(image);
    EXPECT_NE(copy.bitmap, image.bitmap);
    EXPECT_NE(copy.icc_profile, nullptr);
    EXPECT_NE(copy.get_icc_profile_transform(), nullptr);
    EXPECT_EQ(copy.get(3, 3), ov::pixel_argb(1, 2, 3, 4));

    // Assigning a picture without a profile drops the profile and the transforms made for it.
    copy = ov::image_freeimage(2, 2);
    // Copy assignment from itself, by way of a reference. Releasing the old bitmap before copying
    // would lose the picture, which the width check would show.
    const ov::image_freeimage& self = copy;
    copy = self;
    EXPECT_EQ(copy.width(), 2);
    EXPECT_EQ(copy.icc_profile, nullptr);
    ov::image_freeimage plain(2, 2);
    copy = image;
    EXPECT_NE(copy.get_icc_profile_transform(), nullptr);
    copy = plain;
    EXPECT_EQ(copy.icc_profile, nullptr);
    EXPECT_EQ(copy.get_icc_profile_transform(), nullptr);

    // The address is kept because a move must hand over this very bitmap. The source ends up with
    // null pointers, so only one object is left to unload it.
    FIBITMAP* bitmap = image.bitmap;
    ov::image_freeimage moved(std::move(image));
    EXPECT_EQ(moved.bitmap, bitmap);
    EXPECT_EQ(image.bitmap, nullptr);
    EXPECT_EQ(image.icc_profile, nullptr);
    plain = std::move(moved);
    EXPECT_EQ(plain.bitmap, bitmap);
    EXPECT_NE(plain.get_icc_profile_transform(), nullptr);
    EXPECT_EQ(moved.get_icc_profile_transform(), nullptr);
}

TEST(image_freeimage, depth_assertions_name_expression_and_function)
{
    ov::image_freeimage grey(2, 2, 5);
    // The expression has to match the asserted source text exactly, spacing included. The two
    // signatures differ only in the place of the ampersand.
    EXPECT_TRUE(
        assertion_names(assertion_of([&] { grey.get(0, 0); }), "bpp_==4",
                        vexora_test::pretty_function("ov::pixel_argb& ov::image_freeimage::get(int, int) const",
                                                     "ov::pixel_argb &ov::image_freeimage::get(int, int) const")));
    EXPECT_TRUE(assertion_names(assertion_of([&] { grey.to_image_access_argb32(); }), "bytes_per_pixel()==4",
                                "ov::image_access_argb32 ov::image_freeimage::to_image_access_argb32()"));
    // Three bytes per pixel is refused here, whereas 4 and 8 are converted and an image already at
    // 1 byte is left as it is.
    ov::image_freeimage bgr(2, 2);
    bgr.convert_to_bytes_per_pixel(3);
    EXPECT_TRUE(assertion_names(assertion_of([&] { bgr.convert_to_8_bits(); }), "bpp==4||bpp==8",
                                "void ov::image_freeimage::convert_to_8_bits()"));
    // The counterpart to the cases above: reading the last valid pixel of a 32-bit image must
    // raise nothing.
    EXPECT_EQ(assertion_of([&] { ov::image_freeimage(2, 2).get(1, 1); }), "no assertion");
}

TEST(image_freeimage, access_view_of_32_bit_pixels)
{
    ov::image_freeimage image(5, 3);
    const auto view = image.to_image_access_argb32();
    EXPECT_EQ(reinterpret_cast<uint8_t*>(view.data), image.scan_line(0));
    EXPECT_EQ(view.width, 5);
    EXPECT_EQ(view.height, 3);
    // Five pixels of 4 bytes fill the 20-byte row completely, so nothing separates one row from
    // the next.
    EXPECT_EQ(view.row_gap, 0);
    // With a zero side this image holds no bitmap, so overwriting the pointer leaks nothing.
    // FreeImage likewise refuses a zero height and returns null.
    ov::image_freeimage flat(0, 3);
    flat.bitmap = FreeImage_Allocate(4, 0, 32);
    EXPECT_EQ(flat.bitmap, nullptr);
}

TEST(image_freeimage, depth_conversions)
{
    ov::image_freeimage image(2, 1);
    // The channels add up to 61, and 61 / 3 truncates to the 20 expected in 8 bits. Counting the
    // zero alpha as a fourth channel would give 15.
    image.get(0, 0) = ov::pixel_argb(31, 20, 10, 0);
    image.get(1, 0) = ov::pixel_argb(255, 255, 255, 255);
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    image.set_icc_profile(srgb);
    cmsCloseProfile(srgb);

    ov::image_freeimage deep = image;
    deep.convert_to_64_bits();
    ASSERT_EQ(deep.bytes_per_pixel(), 8);
    EXPECT_NE(deep.embedded_icc_profile()->data, nullptr) << "the profile record travels along";
    // The 16-bit pixels start with red, so word 0 is red and word 2 is blue.
    const auto* words = reinterpret_cast<const uint16_t*>(deep.scan_line(0));
    EXPECT_EQ(words[0], 31 << 8); // FreeImage widens by shifting
    EXPECT_EQ(words[2], 10 << 8);

    ov::image_freeimage grey = image;
    grey.convert_to_8_bits();
    ASSERT_EQ(grey.bytes_per_pixel(), 1);
    EXPECT_EQ(grey.scan_line(0)[0], 20);
    EXPECT_EQ(grey.scan_line(0)[1], 255);
    // A second conversion finds one byte per pixel and changes nothing, rather than failing the
    // depth assertion.
    grey.convert_to_8_bits();
    EXPECT_EQ(grey.bytes_per_pixel(), 1);

    // 16-bit channels: (R + G + B) / 768.
    deep.convert_to_8_bits();
    // 61 * 256 = 15616, and 15616 / 768 truncates to 20, the same grey as from the 32-bit picture.
    EXPECT_EQ(deep.scan_line(0)[0], (31 + 20 + 10) * 256 / 768);
    EXPECT_EQ(deep.scan_line(0)[1], 255);

    ov::image_freeimage back = image;
    back.convert_to_64_bits();
    back.convert_to_32_bits();
    EXPECT_EQ(back.get(0, 0), ov::pixel_argb(31, 20, 10, 0));
    EXPECT_NE(back.embedded_icc_profile()->data, nullptr);

    // Pairs a requested size with the resulting one. For 5 and 0 the result is 4, which is also
    // the depth of the source image.
    struct depth_case {
        int bytes;
        int result;
    };
    for (const auto& c : {depth_case{1, 1}, depth_case{2, 2}, depth_case{3, 3}, depth_case{4, 4}, depth_case{6, 6},
                          depth_case{8, 8}, depth_case{5, 4}, depth_case{0, 4}}) {
        ov::image_freeimage converted = image;
        converted.convert_to_bytes_per_pixel(c.bytes);
        EXPECT_EQ(converted.bytes_per_pixel(), c.result) << c.bytes;
        EXPECT_EQ(converted.width(), 2);
    }
    ov::image_freeimage empty;
    empty.convert_to_32_bits();
    empty.convert_to_64_bits();
    empty.convert_to_8_bits();
    EXPECT_EQ(empty.bitmap, nullptr);
}

// A bitmap whose maker sets every pixel has the header and pitch FreeImage's own allocation would give, whether
// small (FreeImage's memory) or beyond 2 MiB (a huge-page block lent to FreeImage); copies, conversions and the
// image's own unloads treat it as any other, and the lent block goes with the bitmap (the sanitiser's leak
// check would see one left behind, and a block freed twice).
TEST(image_freeimage, unset_bitmaps_match_freeimages_own)
{
    ov::freeimage_init();
    struct kind {
        FREE_IMAGE_TYPE type;
        int bpp;
        unsigned red, green, blue;
    } kinds[] = {
        {FIT_BITMAP, 32, FI_RGBA_RED_MASK, FI_RGBA_GREEN_MASK, FI_RGBA_BLUE_MASK},
        {FIT_RGBA16, 64, 0, 0, 0},
        {FIT_BITMAP, 24, FI_RGBA_RED_MASK, FI_RGBA_GREEN_MASK, FI_RGBA_BLUE_MASK},
    };
    // The large shape passes 2 MiB (2097152 bytes) at each depth. The narrowest, 24 bits, only
    // just does: 3003 bytes round up to a pitch of 3004, and 3004 * 700 = 2102800. A smaller shape
    // could silently drop that case.
    for (const auto& [w, h] : {std::pair{3, 2}, std::pair{1001, 700}}) {
        for (const kind& k : kinds) {
            SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h) + ", " + std::to_string(k.bpp) + " bits");
            FIBITMAP* own = FreeImage_AllocateT(k.type, w, h, k.bpp, k.red, k.green, k.blue);
            ov::image_freeimage image;
            // The image starts without a bitmap, so nothing is overwritten, and from here on it
            // owns the new one.
            image.bitmap = ov::allocate_unset_bitmap(k.type, w, h, k.bpp, k.red, k.green, k.blue);
            ASSERT_NE(own, nullptr);
            ASSERT_NE(image.bitmap, nullptr);
            EXPECT_EQ(FreeImage_GetImageType(image.bitmap), FreeImage_GetImageType(own));
            EXPECT_EQ(FreeImage_GetBPP(image.bitmap), FreeImage_GetBPP(own));
            EXPECT_EQ(FreeImage_GetWidth(image.bitmap), FreeImage_GetWidth(own));
            EXPECT_EQ(FreeImage_GetHeight(image.bitmap), FreeImage_GetHeight(own));
            EXPECT_EQ(FreeImage_GetPitch(image.bitmap), FreeImage_GetPitch(own));
            EXPECT_EQ(FreeImage_GetRedMask(image.bitmap), FreeImage_GetRedMask(own));
            EXPECT_EQ(FreeImage_GetDotsPerMeterX(image.bitmap), FreeImage_GetDotsPerMeterX(own));
            const bool lent = int64_t(FreeImage_GetPitch(own)) * h >= (int64_t(2) << 20);
            // Checked in both directions: a lent block starts on a 2 MiB boundary, and a small
            // bitmap must not.
            EXPECT_EQ(reinterpret_cast<uintptr_t>(FreeImage_GetBits(image.bitmap)) % (uintptr_t(2) << 20) == 0, lent);
            // Both bitmaps get the same bytes before anything reads them. FreeImage_GetLine leaves
            // out the alignment bytes, which stay unset, and so the row comparison below skips
            // them too.
            for (int y = 0; y < h; ++y)
                for (unsigned i = 0; i < FreeImage_GetLine(own); ++i)
                    FreeImage_GetScanLine(own, y)[i] = FreeImage_GetScanLine(image.bitmap, y)[i] = BYTE(i * 7 + y);
            // Read from the pixels (a 32-bit picture with alpha below 255 is RGBA).
            EXPECT_EQ(FreeImage_GetColorType(image.bitmap), FreeImage_GetColorType(own));

            const ov::image_freeimage copy(image);
            // The init capture h = h is needed because C++17 does not let a lambda capture a
            // structured binding directly.
            const auto same_rows = [h = h](FIBITMAP* a, FIBITMAP* b) {
                for (int y = 0; y < h; ++y)
                    if (std::memcmp(FreeImage_GetScanLine(a, y), FreeImage_GetScanLine(b, y), FreeImage_GetLine(b)) != 0)
                        return false;
                return true;
            };
            EXPECT_TRUE(same_rows(copy.bitmap, own));
            // FreeImage's own narrowing is the reference. These two raw bitmaps need explicit
            // unloading, while image and copy release theirs themselves.
            FIBITMAP* own_narrow = FreeImage_ConvertTo24Bits(own);
            image.convert_to_bytes_per_pixel(3);
            EXPECT_TRUE(same_rows(image.bitmap, own_narrow));
            FreeImage_Unload(own_narrow);
            FreeImage_Unload(own);
        }
    }
    ov::unload_bitmap(nullptr);
    EXPECT_EQ(ov::allocate_unset_bitmap(FIT_BITMAP, 0, 5, 32), nullptr);
}
