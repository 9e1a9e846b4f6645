/*
 * Checks the bitmap classes behind the controls: one that reports its size in units after dividing
 * by a scale factor, and a nine-part bitmap that composes itself into a cache keyed by size. A
 * view draws such a background from that cache, so prepare() must have run for exactly the view's
 * size before the view is painted; otherwise the area comes out magenta.
 */
#include "vexora/controls/bitmaps.h"

#include "platform/vstgui/kit_harness.h"

namespace {

using namespace VSTGUI;
using kit_test::harness;
using ov1::CCachedNinePartTiledBitmap;
using ov1::COVBitmap;

TEST(ov_bitmap, the_scale_factor_divides_the_pixels_into_units)
{
    EXPECT_EQ(COVBitmap::create("icon56.png", 2)->getSize(), CPoint(28, 28));
    EXPECT_EQ(COVBitmap::create(std::string("ICON56.PNG"), 1)->getSize(), CPoint(56, 56));
    // A name that cannot be found still yields an object, so callers test isLoaded() and not the
    // pointer.
    auto missing = COVBitmap::create("nowhere.png", 2);
    EXPECT_EQ(missing->getSize(), CPoint(0, 0));
    EXPECT_FALSE(missing->isLoaded());
}

SharedPointer<CCachedNinePartTiledBitmap> panel()
{
    // owned() takes over the reference that new already holds; without it the inner bitmap would
    // be counted once too often and leak.
    return CCachedNinePartTiledBitmap::create(
        owned(new CNinePartTiledBitmap(CResourceDescription("panel9.png"), {3, 3, 3, 3})));
}

TEST(cached_nine_part_bitmap, composes_once_per_size_and_draws_magenta_for_a_size_never_prepared)
{
    harness h(100, 60);
    auto background = panel();
    auto* box = new CViewContainer(CRect(10, 10, 40, 30));
    box->setBackground(background.get());
    h.frame->addView(box);
    EXPECT_EQ(h.pixel(20, 20), CColor(255, 0, 255, 255)) << "not prepared";

    // The size is that of the box: 40 - 10 by 30 - 10.
    background->prepare(h.frame.get(), 30, 20);
    ASSERT_EQ(background->prepared().size(), 1u);
    // The raw pointer is kept to compare identity: a second composition would put another bitmap
    // in the entry.
    CBitmap* first = background->prepared().begin()->second.get();
    background->prepare(h.frame.get(), 30, 20);
    EXPECT_EQ(background->prepared().begin()->second.get(), first) << "composed once";
    box->invalid();
    EXPECT_EQ(h.pixel(10, 10), CColor(255, 0, 0, 255)) << "corners kept";
    // Right and bottom edges are exclusive, so x 39 is the last column of a box that ends at 40.
    EXPECT_EQ(h.pixel(39, 10), CColor(0, 255, 0, 255));
    EXPECT_EQ(h.pixel(10, 29), CColor(0, 0, 255, 255));
    EXPECT_EQ(h.pixel(39, 29), CColor(255, 255, 0, 255));
    EXPECT_EQ(h.pixel(25, 11), CColor(0, 255, 255, 255)) << "the edge tiled";
    EXPECT_EQ(h.pixel(25, 20), CColor(255, 255, 255, 255)) << "the centre tiled";

    // Sizes compare exactly; another panel has its own cache; no frame, no composition.
    box->setViewSize(CRect(10, 10, 40.5, 30));
    // The box is now 30.5 wide and the cache holds 30, so nothing matches.
    EXPECT_EQ(h.pixel(20, 20), CColor(255, 0, 255, 255));
    auto other = panel();
    EXPECT_TRUE(other->prepared().empty());
    other->prepare(nullptr, 30, 20);
    // A width under one unit leaves no whole pixel to compose into, so no entry is made.
    other->prepare(h.frame.get(), 0.5, 20);
    EXPECT_TRUE(other->prepared().empty());
}

} // namespace
