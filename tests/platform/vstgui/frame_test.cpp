/*
 * Checks how a frame routes input to its views, redraws them, outlives its window and shows
 * tooltips. Mouse events go to the registered observers first and then to the view hit or the view
 * holding the press; keys go through the hooks and then to the focus view. The helper classes
 * append each call to one shared log, so a single comparison covers who was called, in what order
 * and with which coordinates. Drawing and lifetime are checked through the harness window and its
 * headless display, whose clock the tooltip test advances by hand.
 */
#include "platform/vstgui/kit_harness.h"

#include <gtest/gtest.h>

namespace {

using namespace kit_test;

// A view that records the mouse events it gets ("down 12,7") and answers presses as told.
class probe : public CView {
public:
    // The log is kept by reference and must outlive the probe. The answer applies to presses
    // alone; the other mouse events are reported as handled.
    probe(const CRect& size, std::vector<std::string>& log, std::string name,
          CMouseEventResult answer = kMouseEventHandled)
        : CView(size), log(log), name(std::move(name)), answer(answer)
    {
    }
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState&) override { return note("down", where, answer); }
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState&) override
    {
        return note("move", where, kMouseEventHandled);
    }
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState&) override
    {
        return note("up", where, kMouseEventHandled);
    }
    CMouseEventResult onMouseEntered(CPoint& where, const CButtonState&) override
    {
        return note("enter", where, kMouseEventHandled);
    }
    CMouseEventResult onMouseExited(CPoint& where, const CButtonState&) override
    {
        return note("exit", where, kMouseEventHandled);
    }
    // Returning 1 marks the key as consumed, where the hooks below use -1 to pass it on.
    int32 onKeyDown(VstKeyCode& key) override
    {
        log.push_back(name + " key " + char(key.character));
        return 1;
    }

private:
    // Coordinates are cut to whole numbers and logged as received, that is in the coordinates of
    // the probe's parent.
    CMouseEventResult note(const char* what, const CPoint& where, CMouseEventResult result)
    {
        log.push_back(name + " " + what + " " + std::to_string(int(where.x)) + "," + std::to_string(int(where.y)));
        return result;
    }
    std::vector<std::string>& log;
    std::string name;
    CMouseEventResult answer;
};

// Logs moves and presses in frame coordinates and gives the same fixed answer to both, so one type
// can play the passing and the taking observer.
struct observer : IMouseObserver {
    std::vector<std::string>& log;
    CMouseEventResult answer;
    observer(std::vector<std::string>& log, CMouseEventResult answer) : log(log), answer(answer) {}
    void onMouseEntered(CView*, CFrame*) override {}
    void onMouseExited(CView*, CFrame*) override {}
    CMouseEventResult onMouseMoved(CFrame*, const CPoint& where, const CButtonState&) override
    {
        log.push_back("observer move " + std::to_string(int(where.x)) + "," + std::to_string(int(where.y)));
        return answer;
    }
    CMouseEventResult onMouseDown(CFrame*, const CPoint& where, const CButtonState&) override
    {
        log.push_back("observer down " + std::to_string(int(where.x)) + "," + std::to_string(int(where.y)));
        return answer;
    }
};

TEST(frame_events, observers_see_the_mouse_first_in_frame_units_and_a_handled_answer_ends_it)
{
    // Zoom 2 makes pixels differ from units, yet observer and view must both see 30,20.
    harness h(200, 100, 2);
    std::vector<std::string> log;
    h.frame->addView(new probe(CRect(0, 0, 200, 100), log, "view"));
    observer passing(log, kMouseEventNotHandled);
    h.frame->registerMouseObserver(&passing);
    h.down(30, 20);
    h.move(32, 21);
    EXPECT_EQ(log, (std::vector<std::string>{"observer down 30,20", "view down 30,20", "observer move 32,21",
                                             "view move 32,21"}));
    // Ends the press, so that the view no longer holds the mouse when the second half starts.
    h.up(32, 21);
    log.clear();
    observer taking(log, kMouseEventHandled);
    h.frame->registerMouseObserver(&taking);
    // Both observers log the same text, so the doubled line means each was asked once. The view is
    // missing because one of them answered handled.
    h.down(40, 10);
    h.move(41, 10, 0);
    EXPECT_EQ(log, (std::vector<std::string>{"observer down 40,10", "observer down 40,10", "observer move 41,10",
                                             "observer move 41,10"}));
    // The observers are locals declared after the harness and are destroyed before it, so the
    // frame must drop its pointers to them first.
    h.frame->unregisterMouseObserver(&taking);
    h.frame->unregisterMouseObserver(&passing);
}

TEST(frame_events, a_press_reaches_the_topmost_view_hit_and_passes_only_transparent_views)
{
    struct case_ {
        const char* name;
        void (*setup)(CView& top);
        CMouseEventResult top_answer;
        std::vector<std::string> expected;
    };
    // An opaque view on top ends the search even if it declines the press. The view below is
    // reached when the top one is transparent and declines, or when it is not a candidate at all:
    // hidden, mouse-disabled, or hit outside its mouseable area.
    const case_ cases[] = {
        {"opaque top handles", [](CView&) {}, kMouseEventHandled, {"top down 15,15"}},
        {"opaque top declines", [](CView&) {}, kMouseEventNotHandled, {"top down 15,15"}},
        {"transparent top declines", [](CView& v) { v.setTransparency(true); }, kMouseEventNotHandled,
         {"top down 15,15", "bottom down 15,15"}},
        {"hidden top", [](CView& v) { v.setVisible(false); }, kMouseEventHandled, {"bottom down 15,15"}},
        {"mouse-disabled top", [](CView& v) { v.setMouseEnabled(false); }, kMouseEventHandled,
         {"bottom down 15,15"}},
        {"top's mouseable area elsewhere", [](CView& v) { v.setMouseableArea(CRect(40, 40, 50, 50)); },
         kMouseEventHandled, {"bottom down 15,15"}},
    };
    for (const case_& c : cases) {
        harness h;
        std::vector<std::string> log;
        auto* container = new CViewContainer(CRect(10, 10, 110, 90));
        container->addView(new probe(CRect(0, 0, 50, 50), log, "bottom"));
        auto* top = new probe(CRect(0, 0, 50, 50), log, "top", c.top_answer);
        // The setup runs before the view is added, so the container never holds it in its default
        // state.
        c.setup(*top);
        container->addView(top);
        h.frame->addView(container);
        h.down(25, 25); // 15, 15 inside the container
        EXPECT_EQ(log, c.expected) << c.name;
    }
}

TEST(frame_events, the_view_that_took_the_press_gets_the_moves_and_the_release_anywhere)
{
    harness h;
    std::vector<std::string> log;
    h.frame->addView(new probe(CRect(0, 0, 20, 20), log, "a"));
    h.frame->addView(new probe(CRect(100, 0, 120, 20), log, "b"));
    h.down(5, 5);
    h.move(110, 5);
    // View a gets the release although the pointer is over b. With the press over, hovering
    // resumes and b is entered at once, at the place of the release.
    h.up(110, 5);
    h.move(111, 6, 0);
    EXPECT_EQ(log, (std::vector<std::string>{"a down 5,5", "a move 110,5", "a up 110,5", "b enter 110,5",
                                             "b move 111,6"}));
}

TEST(frame_events, hovering_enters_and_exits_the_topmost_view_in_its_parents_coordinates)
{
    harness h;
    std::vector<std::string> log;
    auto* container = new CViewContainer(CRect(50, 50, 150, 100));
    container->addView(new probe(CRect(10, 10, 30, 30), log, "inner"));
    h.frame->addView(new probe(CRect(0, 0, 40, 40), log, "outer"));
    h.frame->addView(container);
    h.move(5, 5, 0);
    // The container starts at (50, 50), so 65,65 is 15,15 for inner, while outer sits directly in
    // the frame and gets its exit as 65,65.
    h.move(65, 65, 0);
    // Even outside the container its offset applies: 190 - 50 = 140 and 90 - 50 = 40.
    h.move(190, 90, 0);
    EXPECT_EQ(log, (std::vector<std::string>{"outer enter 5,5", "outer move 5,5", "outer exit 65,65",
                                             "inner enter 15,15", "inner move 15,15", "inner exit 140,40"}));
}

// Logs each key it is offered but gives its configured answer for 'z' alone; for other keys it
// returns -1, which lets them pass.
struct hook : IKeyboardHook {
    std::vector<std::string>& log;
    std::string name;
    int32 answer;
    hook(std::vector<std::string>& log, std::string name, int32 answer) : log(log), name(std::move(name)), answer(answer)
    {
    }
    int32 onKeyDown(const VstKeyCode& key, CFrame*) override
    {
        log.push_back(name + " " + char(key.character) + " " + std::to_string(key.modifier));
        return key.character == 'z' ? answer : -1;
    }
    int32 onKeyUp(const VstKeyCode&, CFrame*) override { return -1; }
};

TEST(frame_events, keys_go_to_the_hooks_in_order_then_to_the_focus_view)
{
    harness h;
    std::vector<std::string> log;
    hook first(log, "first", -1);
    hook second(log, "second", 1);
    hook third(log, "third", 1);
    auto* focused = new probe(CRect(0, 0, 10, 10), log, "focus");
    h.frame->addView(focused);
    h.frame->setFocusView(focused);
    h.frame->registerKeyboardHook(&first);
    h.frame->registerKeyboardHook(&second);
    h.frame->registerKeyboardHook(&third);
    // Control and shift together print as 9. The second hook answers 1 to 'z', so neither the
    // third hook nor the focus view sees it; 'q' passes all three and reaches the view.
    h.key('z', MODIFIER_CONTROL | MODIFIER_SHIFT);
    h.key('q');
    EXPECT_EQ(log, (std::vector<std::string>{"first z 9", "second z 9", "first q 0", "second q 0", "third q 0",
                                             "focus key q"}));
    // The hooks are locals that go before the harness does, so the frame must not keep pointers to
    // them.
    h.frame->unregisterKeyboardHook(&first);
    h.frame->unregisterKeyboardHook(&second);
    h.frame->unregisterKeyboardHook(&third);
}

TEST(frame_drawing, the_zoom_scales_drawing_and_the_idle_step_redraws_only_dirty_views)
{
    harness h(100, 50, 2);
    h.frame->setBackgroundColor(CColor(10, 20, 30, 255));
    auto* red = new swatch(CRect(10, 10, 20, 20), kRedCColor);
    auto* blue = new swatch(CRect(30, 10, 40, 20), CColor(0, 0, 255, 255));
    h.frame->addView(red);
    h.frame->addView(blue);
    EXPECT_EQ(h.pixel(20, 20), kRedCColor) << "unit 10 is pixel 20";
    // Units 10 to 20 are pixels 20 to 39, so 39 is the last red pixel and 40 already shows the
    // background.
    EXPECT_EQ(h.pixel(39, 39), kRedCColor);
    EXPECT_EQ(h.pixel(40, 40), CColor(10, 20, 30, 255));
    EXPECT_EQ(h.pixel(19, 20), CColor(10, 20, 30, 255));
    // Draws are counted from here, after the pixel checks, because the number of earlier paints
    // does not matter.
    const int red_draws = red->draws;
    const int blue_draws = blue->draws;
    blue->color = CColor(0, 255, 0, 255);
    // Changing the colour alone tells the frame nothing; the dirty flag makes the next idle()
    // redraw this view and leave red alone.
    blue->setDirty(true);
    h.frame->idle();
    EXPECT_EQ(red->draws, red_draws);
    EXPECT_EQ(blue->draws, blue_draws + 1);
    EXPECT_EQ(h.pixel(60, 20), CColor(0, 255, 0, 255));
    // An invalidated area is drawn at the next paint, which ends every loop turn.
    red->color = CColor(255, 255, 255, 255);
    red->invalid();
    h.pump();
    EXPECT_EQ(red->draws, red_draws + 1);
    cairo_surface_t* shot = h.display.snapshot(h.window);
    // The first byte of a pixel is blue on a little-endian machine. It is 0 in the old red and 255
    // in white, so it proves the new colour reached the window.
    EXPECT_EQ(cairo_image_surface_get_data(shot)[20 * cairo_image_surface_get_stride(shot) + 20 * 4], 255);
    cairo_surface_destroy(shot);
}

TEST(frame_lifetime, the_frame_outlives_its_window_and_still_closes)
{
    harness h;
    std::vector<std::string> log;
    h.frame->addView(new probe(CRect(0, 0, 50, 50), log, "view"));
    h.display.close_by_user(h.window);
    // Lets the loop handle the close request before the window is checked.
    h.pump();
    EXPECT_FALSE(h.display.is_window(h.window)) << "the close box destroys the window";
    EXPECT_EQ(h.frame->getSystemWindow(), nullptr);
    h.frame->invalid();
    h.frame->idle(); // nothing to draw into, no crash
    h.frame->setCursor(kCursorHand);
    // Losing the window does not take the views away; they stay with the frame until it goes.
    EXPECT_EQ(h.frame->getNbViews(), 1u);
}

TEST(frame_lifetime, open_needs_a_live_window_of_the_display)
{
    auto& display = window_system::install_headless();
    window_system::handle window = make_window(display, 10, 10);
    // The pointer adds a reference to the one from new, making two. The first close() drops one
    // and the second must not drop another, which leaves the 1 checked below.
    SharedPointer<CFrame> frame(new CFrame(CRect(0, 0, 10, 10)));
    EXPECT_FALSE(frame->open(nullptr));
    // An invented handle: open() has to ask the display whether the window exists instead of
    // trusting a non-null pointer.
    EXPECT_FALSE(frame->open(reinterpret_cast<void*>(0x1234)));
    // The handle keeps its value after this, so the next open() tests a window that once was
    // valid.
    display.destroy_window(window);
    EXPECT_FALSE(frame->open(window));
    window_system::install(nullptr);
    EXPECT_FALSE(frame->open(window)) << "no display";
    frame->close();
    frame->close(); // drops its own reference once
    EXPECT_EQ(frame->getNbReference(), 1);
    window_system::reset();
}

TEST(frame_tooltips, a_tooltip_shows_after_the_pointer_rests_for_the_delay)
{
    harness h;
    h.frame->enableTooltips(true, 4000);
    auto* view = new swatch(CRect(10, 10, 50, 30), kRedCColor);
    const char text[] = "Hauttöne";
    // sizeof counts bytes including the closing zero, and so also covers the umlaut, which takes
    // two bytes in UTF-8.
    view->setAttribute(kCViewTooltipAttribute, sizeof text, text);
    h.frame->addView(view);
    h.move(20, 20, 0);
    // One millisecond short of the delay; the single step that follows reaches exactly 4000, which
    // is enough to show the text.
    h.display.advance(3999);
    h.pump();
    EXPECT_EQ(h.frame->getShownTooltip(), "");
    h.display.advance(1);
    h.pump();
    EXPECT_EQ(h.frame->getShownTooltip(), "Hauttöne");
    h.move(21, 20, 0);
    EXPECT_EQ(h.frame->getShownTooltip(), "") << "moving hides it";
}

} // namespace
