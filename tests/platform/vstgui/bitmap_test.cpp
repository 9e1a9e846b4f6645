/*
 * Checks bitmaps from loading to drawing: lookup of named resources, size in pixels against size
 * in units, raw and per-pixel access, nine-part tiling and offscreen rendering. Results are read
 * in two ways, either from the bitmap's own pixels or from a harness window after a view with the
 * bitmap as background has been added. A platform bitmap holds the pixels and the scale factor,
 * and the CBitmap around it reports the size divided by that factor. Without a platform bitmap the
 * size is zero and pixel access cannot be created.
 */
#include "platform/vstgui/kit_harness.h"

#include <gtest/gtest.h>

namespace {

using namespace kit_test;

TEST(bitmap, resources_are_found_by_name_whatever_the_case)
{
    for (const char* name : {"Frames.png", "frames.png", "FRAMES.PNG"}) {
        auto bitmap = makeOwned<CBitmap>(CResourceDescription(name));
        ASSERT_NE(bitmap->getPlatformBitmap(), nullptr) << name;
        EXPECT_EQ(bitmap->getPlatformBitmap()->getSize(), CPoint(4, 12));
        EXPECT_EQ(bitmap->getWidth(), 4);
        EXPECT_EQ(bitmap->getHeight(), 12);
    }
    auto opaque = makeOwned<CBitmap>(CResourceDescription("opaque.png"));
    ASSERT_NE(opaque->getPlatformBitmap(), nullptr) << "pictures without alpha load too";
    auto access = CBitmapPixelAccess::create(opaque);
    CColor c;
    access->setPosition(1, 0);
    access->getColor(c);
    EXPECT_EQ(c, kWhiteCColor);
}

TEST(bitmap, a_missing_or_broken_resource_is_an_empty_bitmap)
{
    // "Frames" lacks its extension: the lookup forgives case but does not complete a name.
    for (const char* name : {"no such.png", "broken.png", "", "Frames"}) {
        auto bitmap = makeOwned<CBitmap>(CResourceDescription(name));
        EXPECT_EQ(bitmap->getPlatformBitmap(), nullptr) << name;
        EXPECT_EQ(bitmap->getWidth(), 0);
        EXPECT_EQ(bitmap->getHeight(), 0);
        {
            harness h(10, 10);
            auto* view = new CView(CRect(0, 0, 10, 10));
            // An empty bitmap is still accepted as a background; the view then leaves the black of
            // the window as it was.
            view->setBackground(bitmap);
            h.frame->addView(view);
            EXPECT_EQ(h.pixel(5, 5), kBlackCColor) << "draws nothing";
        }
    }
}

TEST(bitmap, the_scale_factor_divides_the_size_in_units)
{
    auto icon = makeOwned<CBitmap>(CResourceDescription("icon2x.png"));
    // The 8 pixels of the picture become 8 / 2 = 4 units; the pixels themselves stay as they are.
    icon->getPlatformBitmap()->setScaleFactor(2);
    EXPECT_EQ(icon->getSize(), CPoint(4, 4));
    icon->getPlatformBitmap()->setScaleFactor(0); // refused
    EXPECT_EQ(icon->getPlatformBitmap()->getScaleFactor(), 2);
    auto sized = makeOwned<CBitmap>(CPoint(10, 5), 2.0);
    EXPECT_EQ(sized->getPlatformBitmap()->getSize(), CPoint(20, 10));
    EXPECT_EQ(sized->getSize(), CPoint(10, 5));
    // Fractional sizes round up so that the whole area has pixels: 3.5 by 2.2 becomes 4 by 3.
    auto fractional = makeOwned<CBitmap>(3.5, 2.2);
    EXPECT_EQ(fractional->getPlatformBitmap()->getSize(), CPoint(4, 3));
    EXPECT_EQ(makeOwned<CBitmap>(0.0, 5.0)->getPlatformBitmap(), nullptr);
    // A size too large to allocate gives an empty bitmap, just as a zero width does.
    EXPECT_EQ(makeOwned<CBitmap>(1e9, 5.0)->getPlatformBitmap(), nullptr);
}

TEST(bitmap, locked_pixels_are_bgra_and_straight_when_asked)
{
    auto bitmap = makeOwned<CBitmap>(2.0, 1.0);
    {
        // false asks for straight alpha. The inner scope matters, because the written bytes are
        // committed when the accessor is released.
        auto pixels = bitmap->getPlatformBitmap()->lockPixels(false);
        EXPECT_EQ(pixels->getPixelFormat(), PixelFormat::kBGRA);
        EXPECT_GE(pixels->getBytesPerRow(), 8u);
        uint8* p = pixels->getAddress();
        const uint8 straight[] = {200, 100, 50, 128, 10, 20, 30, 255};
        std::copy(std::begin(straight), std::end(straight), p);
    } // released: committed, premultiplied again
    auto premultiplied = bitmap->getPlatformBitmap()->lockPixels(true);
    const uint8* p = premultiplied->getAddress();
    // Each colour byte is scaled by alpha 128: 200 * 128 / 255 is about 100, 100 becomes 50 and 50
    // becomes 25. The second pixel is opaque and keeps its 10.
    EXPECT_EQ(p[0], 100);
    EXPECT_EQ(p[1], 50);
    EXPECT_EQ(p[2], 25);
    EXPECT_EQ(p[3], 128);
    EXPECT_EQ(p[4], 10);
    // Releases this lock before the same bitmap is locked again in the other form.
    premultiplied = nullptr;
    auto straight = bitmap->getPlatformBitmap()->lockPixels(false);
    // The way back loses a little: 100 * 255 / 128 is about 199, hence the tolerance of 1.
    EXPECT_NEAR(straight->getAddress()[0], 200, 1);
}

TEST(bitmap, pixel_access_stays_put_outside_the_bitmap)
{
    auto frames = makeOwned<CBitmap>(CResourceDescription("Frames.png"));
    auto access = CBitmapPixelAccess::create(frames);
    ASSERT_TRUE(access);
    CColor c;
    // The picture is 4 by 12 with frames 4 rows high, so row 5 lies in the second, green frame.
    EXPECT_TRUE(access->setPosition(3, 5));
    access->getColor(c);
    EXPECT_EQ(c, CColor(0, 255, 0, 255));
    EXPECT_FALSE(access->setPosition(4, 0));
    EXPECT_FALSE(access->setPosition(0, 12));
    // The coordinates are unsigned, so -1 wraps to a huge value and fails the same upper bound
    // check.
    EXPECT_FALSE(access->setPosition(uint32(-1), 0));
    access->getColor(c);
    EXPECT_EQ(c, CColor(0, 255, 0, 255)) << "the position stayed";
    EXPECT_EQ(CBitmapPixelAccess::create(nullptr), nullptr);
    auto empty = makeOwned<CBitmap>(CResourceDescription("none"));
    EXPECT_EQ(CBitmapPixelAccess::create(empty), nullptr);
}

TEST(bitmap, a_nine_part_picture_keeps_its_corners_and_tiles_the_rest)
{
    harness h(40, 30);
    auto panel = makeOwned<CNinePartTiledBitmap>(CResourceDescription("panel9.png"),
                                                 CNinePartTiledBitmap::PartOffsets{3, 3, 3, 3});
    // The view spans 5 to 35 by 5 to 25 with exclusive right and bottom edges, so its last pixel
    // is (34, 24). Corners of 3 units cover 5 to 7 on the left and 32 to 34 on the right.
    auto* view = new CView(CRect(5, 5, 35, 25));
    view->setBackground(panel);
    h.frame->addView(view);
    const CColor red(255, 0, 0, 255), green(0, 255, 0, 255), blue(0, 0, 255, 255), yellow(255, 255, 0, 255);
    const CColor cyan(0, 255, 255, 255), white(255, 255, 255, 255);
    EXPECT_EQ(h.pixel(5, 5), red);
    EXPECT_EQ(h.pixel(7, 7), red);
    EXPECT_EQ(h.pixel(34, 5), green);
    EXPECT_EQ(h.pixel(32, 7), green);
    EXPECT_EQ(h.pixel(5, 24), blue);
    EXPECT_EQ(h.pixel(34, 24), yellow);
    EXPECT_EQ(h.pixel(20, 5), cyan);
    EXPECT_EQ(h.pixel(5, 15), cyan);
    EXPECT_EQ(h.pixel(20, 15), white);
    EXPECT_EQ(h.pixel(4, 4), kBlackCColor);
    EXPECT_EQ(h.pixel(35, 25), kBlackCColor);
}

TEST(bitmap, an_offscreen_context_draws_into_a_bitmap_of_its_own)
{
    harness h(20, 20);
    EXPECT_FALSE(COffscreenContext::create(nullptr, 10, 10));
    EXPECT_FALSE(COffscreenContext::create(h.frame, 0.5, 10));
    EXPECT_FALSE(COffscreenContext::create(h.frame, 10, 0));
    // 10 by 6 units at scale 2 need 20 by 12 pixels.
    auto offscreen = COffscreenContext::create(h.frame, 10, 6, 2);
    ASSERT_TRUE(offscreen);
    offscreen->beginDraw();
    offscreen->setFillColor(kRedCColor);
    // Unit 1 to 2 is pixel 2 to 3 at this scale, so (3, 3) is red while (1, 1) stays transparent.
    offscreen->drawRect(CRect(1, 1, 2, 2), kDrawFilled);
    offscreen->endDraw();
    CBitmap* bitmap = offscreen->getBitmap();
    EXPECT_EQ(bitmap->getPlatformBitmap()->getSize(), CPoint(20, 12));
    EXPECT_EQ(bitmap->getSize(), CPoint(10, 6));
    auto access = CBitmapPixelAccess::create(bitmap);
    CColor c;
    access->setPosition(3, 3);
    access->getColor(c);
    EXPECT_EQ(c, kRedCColor);
    access->setPosition(1, 1);
    access->getColor(c);
    EXPECT_EQ(c.alpha, 0);
}

} // namespace
