#include "vexora/controls/scroll_view.h"

#include "platform/vstgui/kit_harness.h"

#include <cmath>

namespace {

using namespace VSTGUI;
using kit_test::harness;
using ov1::COVScrollView;

// Content of a chosen natural size, filled with a horizontal ramp (red = x of its pixels). Like the preview it
// starts as large as the scroll view, until a zoom sizes it.
class ramp : public CView, public ov1::COVScrollViewContentView {
public:
    ramp(CCoord w, CCoord h) : CView(CRect(0, 0, 1000, 800)), natural(0, 0, w, h) {}
    CRect getContentRect() override { return natural; }
    void setDisplayTransform(bool on) override { transform = on; }
    void draw(CDrawContext* context) override
    {
        const CRect& r = getViewSize();
        context->setDrawMode(kAliasing);
        for (int x = 0; x < int(r.getWidth()); ++x) {
            context->setFillColor(CColor(uint8(x % 256), 40, 200, 255));
            context->drawRect(CRect(r.left + x, r.top, r.left + x + 1, r.bottom), kDrawFilled);
        }
        setDirty(false);
    }
    CRect natural;
    bool transform = true;
};

// A 1000 × 800 scroll view at the frame's origin, styled as the editor styles it.
struct scroll_fixture {
    harness h{1000, 800};
    COVScrollView* view = new COVScrollView(CRect(0, 0, 1000, 800), CRect(0, 0, 1000, 800), 67);
    ramp* content = nullptr;
    explicit scroll_fixture(CCoord w = 2000, CCoord hgt = 1000)
    {
        view->setScrollbarWidth(12);
        h.frame->addView(view);
        if (w > 0) {
            content = new ramp(w, hgt);
            view->addView(content);
        }
    }
    void key(int32 character, uint8 modifiers) { h.key(character, modifiers); }
    void wheel(float distance, CButtonState buttons = 0, CPoint at = CPoint(500, 400))
    {
        view->onWheel(at, kMouseWheelAxisY, distance, buttons);
    }
};

TEST(ov_scroll_view, zoom_steps_multiply_and_stop_at_their_limits)
{
    scroll_fixture f;
    f.wheel(1);
    EXPECT_EQ(f.view->zoom, 0) << "no zoom yet: a step up keeps 0";
    f.wheel(-1);
    EXPECT_DOUBLE_EQ(f.view->zoom, 0.1) << "a step down from nothing gives the minimum";
    f.key('0', MODIFIER_CONTROL | MODIFIER_ALTERNATE);
    EXPECT_EQ(f.view->zoom, 1);
    double expected = 1;
    for (int i = 0; i < 10; ++i) {
        f.wheel(1);
        expected *= 1.09;
    }
    EXPECT_DOUBLE_EQ(f.view->zoom, expected);
    EXPECT_NEAR(f.view->zoom, 2.367, 0.001);
    for (int i = 0; i < 30; ++i)
        f.wheel(1);
    EXPECT_EQ(f.view->zoom, 10);
    f.wheel(-1, kShift);
    EXPECT_DOUBLE_EQ(f.view->zoom, 10 / 1.05);
    for (int i = 0; i < 100; ++i)
        f.wheel(-1);
    EXPECT_EQ(f.view->zoom, 0.1);

    f.key('0', MODIFIER_CONTROL | MODIFIER_ALTERNATE);
    f.key('+', MODIFIER_CONTROL | MODIFIER_SHIFT);
    EXPECT_DOUBLE_EQ(f.view->zoom, 1.01);
    f.key('-', MODIFIER_CONTROL);
    EXPECT_DOUBLE_EQ(f.view->zoom, 1.01 / 1.1);
    const double before = f.view->zoom;
    f.key('+', 0);
    f.key('x', MODIFIER_CONTROL);
    EXPECT_EQ(f.view->zoom, before) << "without Ctrl, or another key: not a zoom step";
    EXPECT_EQ(f.view->onKeyDown(VstKeyCode{'+', 0, 0}, nullptr), -1);
    EXPECT_EQ(f.view->onKeyDown(VstKeyCode{'+', 0, MODIFIER_CONTROL}, nullptr), 1);
    EXPECT_EQ(f.view->onKeyUp(VstKeyCode{'+', 0, MODIFIER_CONTROL}, nullptr), -1);
}

TEST(ov_scroll_view, ctrl_0_fits_and_centres_the_content)
{
    scroll_fixture f;
    f.key('0', MODIFIER_CONTROL);
    EXPECT_DOUBLE_EQ(f.view->zoom, 0.91 * 0.5);
    const CRect c = f.content->getViewSize();
    EXPECT_DOUBLE_EQ(c.getWidth(), 910);
    EXPECT_DOUBLE_EQ(c.getHeight(), 455);
    const CPoint at = f.content->getViewSize().getTopLeft();
    EXPECT_DOUBLE_EQ(at.x, 45);
    EXPECT_DOUBLE_EQ(at.y, 172.5);
    // The ramp's natural x 0 at pixel 45.
    EXPECT_EQ(f.h.pixel(45, 400).red, 0);
    EXPECT_NE(f.h.pixel(44, 400).blue, 200);

    // A small content fits beyond the wheel's limit; the wheel then comes back to exactly 10.
    f.content->natural = CRect(0, 0, 50, 50);
    f.key('0', MODIFIER_CONTROL);
    EXPECT_DOUBLE_EQ(f.view->zoom, 0.91 * 16);
    f.wheel(1);
    EXPECT_EQ(f.view->zoom, 10);
}

TEST(ov_scroll_view, nothing_to_fit_or_to_scroll_makes_no_zoom_from_nothing)
{
    scroll_fixture f(2000, 1000);
    f.key('0', MODIFIER_CONTROL | MODIFIER_ALTERNATE);
    f.content->natural = CRect(0, 0, 0, 0); // no picture yet
    EXPECT_EQ(f.view->onKeyDown(VstKeyCode{'0', 0, MODIFIER_CONTROL}, nullptr), 1);
    EXPECT_EQ(f.view->zoom, 1) << "fitting nothing changes nothing";

    // Content exactly as wide as the view after a wheel step: no division by nothing.
    f.content->natural = CRect(0, 0, 1000 / 1.09, 800 / 1.09);
    f.key('0', MODIFIER_CONTROL | MODIFIER_ALTERNATE);
    f.wheel(1);
    for (CScrollbar* bar : {f.view->getHorizontalScrollbar(), f.view->getVerticalScrollbar()})
        EXPECT_TRUE(std::isfinite(bar->getValue()));
    EXPECT_TRUE(std::isfinite(f.content->getViewSize().left));
}

TEST(ov_scroll_view, zoom_steps_work_without_content)
{
    scroll_fixture empty(0, 0);
    empty.wheel(-1);
    EXPECT_DOUBLE_EQ(empty.view->zoom, 0.1);
    empty.key('0', MODIFIER_CONTROL);
    EXPECT_DOUBLE_EQ(empty.view->zoom, 0.1);
}

TEST(ov_scroll_view, a_left_drag_pans_outside_the_scrollbar_strips)
{
    scroll_fixture f;
    f.key('0', MODIFIER_CONTROL | MODIFIER_ALTERNATE); // 2000 × 1000: 1000 and 200 units to scroll
    CScrollbar* horizontal = f.view->getHorizontalScrollbar();
    CScrollbar* vertical = f.view->getVerticalScrollbar();
    const float h0 = horizontal->getValue(), v0 = vertical->getValue();
    f.h.down(500, 400);
    f.h.move(400, 380);
    EXPECT_NEAR(horizontal->getValue(), h0 + 100.f / 1000, 1e-6);
    EXPECT_NEAR(vertical->getValue(), v0 + 20.f / 200, 1e-6);
    f.h.up(400, 380);

    // A press in the bottom strip is the kit's (its scrollbar's): moving up then pans nothing vertically.
    const float v1 = vertical->getValue();
    f.h.down(500, 795);
    f.h.move(500, 700);
    f.h.up(500, 700);
    EXPECT_FLOAT_EQ(vertical->getValue(), v1);
    const float h1 = horizontal->getValue();
    f.h.down(500, 400, kRButton);
    f.h.move(100, 300, kRButton);
    f.h.up(100, 300, kRButton);
    EXPECT_FLOAT_EQ(horizontal->getValue(), h1) << "no pan with the right button";
    EXPECT_FLOAT_EQ(vertical->getValue(), v1);
}

TEST(ov_scroll_view, pick_mode_samples_the_pixels_under_the_cursor_into_the_magnifier)
{
    scroll_fixture f;
    f.key('0', MODIFIER_CONTROL | MODIFIER_ALTERNATE);
    f.view->setPickMode(true);
    EXPECT_FALSE(f.content->transform);
    EXPECT_EQ(f.h.frame->getCursor(), kCursorHand);
    // The ramp rises by one per pixel: the 25 samples' average red is that of the centre.
    const int centre_red = f.h.pixel(300, 300).red;
    f.view->setPickPosition(CPoint(300, 300));
    f.h.pixel(0, 0);
    EXPECT_EQ(f.view->pickColor.alpha, 255);
    EXPECT_NEAR(f.view->pickColor.red, centre_red, 1);
    EXPECT_EQ(f.view->pickColor.green, 40);
    EXPECT_EQ(f.view->pickColor.blue, 200);
    // The box at (320, 320): its rounded rectangle filled with the average, the centre cell with its sample.
    EXPECT_EQ(f.h.pixel(323, 380), f.view->pickColor);
    EXPECT_EQ(f.h.pixel(320 + 9 + 22 + 6, 320 + 9 + 22 + 6).green, 40) << "the centre cell";
    EXPECT_EQ(f.h.pixel(320 + 9 + 22, 340).red, 0) << "grid lines are black";

    // A jump leaves no room inside the margin of the distance moved: no box this time.
    f.view->setPickPosition(CPoint(948, 758));
    EXPECT_EQ(f.view->lastPickPosition, CPoint(300, 300));
    EXPECT_NE(f.h.pixel(323, 380), f.view->pickColor) << "the old box is gone";
    EXPECT_NE(f.h.pixel(948 - 74 + 3, 758 - 74 + 60), f.view->pickColor);
    // A small step: near the right and bottom edges the box flips to the cursor's left and top.
    f.view->setPickPosition(CPoint(950, 760));
    f.h.pixel(0, 0);
    EXPECT_EQ(f.h.pixel(950 - 74 + 3, 760 - 74 + 60), f.view->pickColor);

    f.view->setPickPosition(CPoint(-1, -1));
    EXPECT_EQ(f.view->lastPickPosition, CPoint(-1, -1));
    f.view->setPickMode(false);
    EXPECT_TRUE(f.content->transform);
    EXPECT_EQ(f.h.frame->getCursor(), kCursorDefault);
}

} // namespace
