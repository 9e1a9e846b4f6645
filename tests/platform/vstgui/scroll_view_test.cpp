/*
 * Checks how a scroll view ties its scrollbars, its inner container and the content together. The
 * fixture makes content that is too wide but not too high, so one scrollbar shows and the other
 * hides. Tests then change the content's size, a scrollbar's value or the pointer and compare the
 * offset, which a scrollbar sets to its value times the content size less the visible size.
 */
#include "platform/vstgui/kit_harness.h"

#include <gtest/gtest.h>

namespace {

using namespace kit_test;

constexpr int32 both_auto = CScrollView::kHorizontalScrollbar | CScrollView::kVerticalScrollbar |
                            CScrollView::kAutoHideScrollbars;

// A 100 × 80 scroll view with 10-unit scrollbars over a 300 × 60 content.
struct scroll_fixture {
    harness h{200, 100};
    CScrollView* scroll;
    swatch* content;
    explicit scroll_fixture(int32 style = both_auto)
    {
        scroll = new CScrollView(CRect(0, 0, 100, 80), CRect(0, 0, 300, 60), style, 10);
        content = new swatch(CRect(0, 0, 300, 60), kRedCColor);
        scroll->addView(content);
        h.frame->addView(scroll);
    }
};

TEST(scroll_view, the_content_goes_into_the_scroll_container)
{
    {
        scroll_fixture f;
        EXPECT_EQ(f.scroll->getScrollContainer()->getView(0), f.content);
        EXPECT_EQ(f.content->getParentView(), f.scroll->getScrollContainer());
        EXPECT_EQ(f.scroll->getScrollContainer()->getParentView(), f.scroll);
        // The vertical scrollbar counts although it is hidden, since auto-hide leaves it in the
        // view.
        EXPECT_EQ(f.scroll->getNbViews(), 3u) << "the container and two scrollbars";
    }
    // The first fixture had to end in its own block, because each harness installs the display and
    // resets it when destroyed.
    scroll_fixture plain(CScrollView::kVerticalScrollbar);
    EXPECT_EQ(plain.scroll->getHorizontalScrollbar(), nullptr);
    EXPECT_NE(plain.scroll->getVerticalScrollbar(), nullptr);
}

TEST(scroll_view, scrollbars_hide_while_the_content_fits)
{
    {
        scroll_fixture fixed(CScrollView::kHorizontalScrollbar | CScrollView::kVerticalScrollbar);
        EXPECT_TRUE(fixed.scroll->getVerticalScrollbar()->isVisible()) << "without auto-hide, always";
    }
    scroll_fixture f;
    CScrollbar* h = f.scroll->getHorizontalScrollbar();
    CScrollbar* v = f.scroll->getVerticalScrollbar();
    EXPECT_TRUE(h->isVisible());
    EXPECT_FALSE(v->isVisible());
    EXPECT_EQ(h->getViewSize(), CRect(0, 70, 100, 80));
    // The shown bar takes 10 of the 80 units, and the content's 60 still fit in the remaining 70,
    // so no vertical bar is needed.
    EXPECT_EQ(f.scroll->getScrollContainer()->getViewSize(), CRect(0, 0, 100, 70));
    // A height of 75 fits the full 80 but not the 70 beside a horizontal bar; both bars hide since
    // the width of 90 fits too.
    f.content->setViewSize(CRect(0, 0, 90, 75));
    EXPECT_FALSE(h->isVisible()) << "the container followed its one child";
    EXPECT_FALSE(v->isVisible());
    EXPECT_EQ(f.scroll->getContainerSize(), CRect(0, 0, 90, 75));
    // The vertical bar leaves 90 units of width, enough for 85.
    f.content->setViewSize(CRect(0, 0, 85, 200));
    EXPECT_TRUE(v->isVisible());
    EXPECT_FALSE(h->isVisible());
}

TEST(scroll_view, the_offset_is_the_value_times_what_does_not_fit)
{
    scroll_fixture f;
    CScrollbar* h = f.scroll->getHorizontalScrollbar();
    h->setValue(0.5f);
    EXPECT_EQ(f.content->getViewSize().left, 0) << "a plain value assignment scrolls nothing";
    // This call is what moves the content: 0.5 × (300 - 100) = 100 units.
    h->valueChanged();
    EXPECT_EQ(f.scroll->getScrollOffset(), CPoint(100, 0));
    EXPECT_EQ(f.content->getViewSize(), CRect(-100, 0, 200, 60));
    EXPECT_EQ(f.h.pixel(50, 30), kRedCColor);
    h->setValue(2);
    EXPECT_EQ(h->getValue(), 1) << "values stay within 0 … 1";
    h->valueChanged();
    EXPECT_EQ(f.content->getViewSize().left, -200);
}

TEST(scroll_view, a_child_placed_by_its_owner_keeps_its_place_and_the_values)
{
    scroll_fixture f;
    CScrollbar* h = f.scroll->getHorizontalScrollbar();
    h->setValue(0.3f);
    f.content->setViewSize(CRect(-50, 0, 450, 60));
    EXPECT_EQ(f.content->getViewSize().left, -50);
    EXPECT_EQ(f.scroll->getScrollOffset(), CPoint(50, 0));
    EXPECT_FLOAT_EQ(h->getValue(), 0.3f) << "not recomputed";
    // The content is now 500 wide, so 0.2 × (500 - 100) = 80 replaces the place given above.
    h->setValue(0.2f);
    h->valueChanged();
    EXPECT_NEAR(f.content->getViewSize().left, -80, 1e-4);
    EXPECT_NEAR(f.content->getViewSize().getWidth(), 500, 1e-9);
}

TEST(scroll_view, dragging_the_scroller_scrolls)
{
    scroll_fixture f;
    CScrollbar* h = f.scroll->getHorizontalScrollbar();
    const CRect scroller = h->getScrollerRect();
    EXPECT_NEAR(scroller.getWidth(), 100.0 / 3, 1e-9) << "the visible third of the content";
    const CPoint grip = scroller.getCenter();
    f.h.down(grip.x, grip.y);
    // The scroller has 100 - 33.3 = 66.7 units to travel, and half of that is the value 0.5.
    f.h.move(grip.x + (100 - scroller.getWidth()) / 2, grip.y);
    f.h.up(grip.x + (100 - scroller.getWidth()) / 2, grip.y);
    EXPECT_FLOAT_EQ(h->getValue(), 0.5f);
    EXPECT_EQ(f.content->getViewSize().left, -100);
    f.h.click(95, 75); // the track right of the scroller: one page
    EXPECT_FLOAT_EQ(h->getValue(), 1);
}

TEST(scroll_view, the_wheel_scrolls_the_shown_scrollbar)
{
    scroll_fixture f;
    f.content->setViewSize(CRect(0, 0, 85, 200));
    CScrollbar* v = f.scroll->getVerticalScrollbar();
    // Goes to the display directly, so it needs its own pump. The width of 85 fits, which leaves
    // the vertical bar to take the wheel.
    f.h.display.wheel(f.h.window, 50, 40, -1);
    f.h.pump();
    EXPECT_FLOAT_EQ(v->getValue(), 40.f / 120) << "40 units of the 200 - 80 that do not fit";
    EXPECT_NEAR(f.content->getViewSize().top, -40, 1e-4);
}

} // namespace
