/*
 * Drives the button, check box and switch controls with simulated mouse input and compares what
 * they report to their listener with the value and picture they end up with. A press opens an edit
 * ("begin"), a release or a cancel closes it ("end"), and value reports fall between the two. The
 * recorder collects these as strings, and take() hands them over and empties the list, so each
 * check sees the events since the last one.
 */
#include "platform/vstgui/kit_harness.h"

#include <gtest/gtest.h>

namespace {

using namespace kit_test;

TEST(text_button, a_click_reports_between_begin_and_end)
{
    struct case_ {
        CTextButton::Style style;
        float start;
        std::vector<std::string> reported;
        float after;
    };
    // A kick button goes to 1 and straight back to 0 within one edit, so it rests at 0; an on/off
    // button flips from whatever value it starts with.
    const case_ cases[] = {
        {CTextButton::kKickStyle, 0, {"begin", "value 1", "value 0", "end"}, 0},
        {CTextButton::kOnOffStyle, 0, {"begin", "value 1", "end"}, 1},
        {CTextButton::kOnOffStyle, 1, {"begin", "value 0", "end"}, 0},
    };
    for (const case_& c : cases) {
        recorder listener;
        harness h;
        auto* button = new CTextButton(CRect(10, 10, 40, 30), &listener, 7, "OK", c.style);
        button->setValue(c.start);
        h.frame->addView(button);
        h.click(20, 20);
        EXPECT_EQ(listener.take(), c.reported) << c.style << " from " << c.start;
        EXPECT_EQ(button->getValue(), c.after);
        EXPECT_FALSE(button->isEditing());
    }
}

// The value changes on screen during the press, but the listener hears of a value only if the
// release is inside.
TEST(text_button, the_value_follows_the_pointer_and_a_release_outside_changes_nothing)
{
    recorder listener;
    harness h;
    auto* button = new CTextButton(CRect(10, 10, 40, 30), &listener, 7, nullptr, CTextButton::kOnOffStyle);
    h.frame->addView(button);
    h.down(20, 20);
    EXPECT_EQ(button->getValue(), 1) << "shows the pressed value";
    EXPECT_TRUE(button->isEditing());
    h.move(60, 20);
    EXPECT_EQ(button->getValue(), 0) << "outside: the value it had";
    h.move(30, 20);
    EXPECT_EQ(button->getValue(), 1);
    h.move(60, 20);
    h.up(60, 20);
    EXPECT_EQ(button->getValue(), 0);
    EXPECT_EQ(listener.take(), (std::vector<std::string>{"begin", "end"}));
}

TEST(text_button, other_buttons_are_not_taken_and_a_cancel_restores)
{
    recorder listener;
    harness h;
    auto* button = new CTextButton(CRect(10, 10, 40, 30), &listener, 7, nullptr, CTextButton::kOnOffStyle);
    h.frame->addView(button);
    // A press with another button is reported as not handled, and the empty edit expected below
    // shows that it opens none.
    for (CButtonState other : {CButtonState(kRButton), CButtonState(kMButton)}) {
        CPoint at(20, 20);
        EXPECT_EQ(button->onMouseDown(at, other), kMouseEventNotHandled);
    }
    CPoint at(20, 20);
    EXPECT_EQ(button->onMouseDown(at, kLButton | kControl), kMouseEventHandled) << "modifiers do not matter";
    EXPECT_EQ(button->getValue(), 1);
    // A cancel ends the edit like a release outside: the old value returns and no value is
    // reported.
    EXPECT_EQ(button->onMouseCancel(), kMouseEventHandled);
    EXPECT_EQ(button->getValue(), 0);
    EXPECT_EQ(listener.take(), (std::vector<std::string>{"begin", "end"}));
}

TEST(check_box, a_click_toggles_and_the_picture_shows_the_state)
{
    recorder listener;
    harness h;
    // Frames.png stands in for the six-frame strip: its frames 0 … 2 are red, green, blue.
    auto strip = makeOwned<CBitmap>(CResourceDescription("Frames.png"));
    // The box is 50 wide and the picture 4, so most of it is title; the click at x = 50 further
    // down lands there.
    auto* box = new CCheckBox(CRect(10, 10, 60, 22), &listener, 3, "x8", strip);
    h.frame->addView(box);
    EXPECT_EQ(h.pixel(11, 15), CColor(255, 0, 0, 255)) << "frame 0: off";
    // The pressed frame already differs while the value is still pending; the value is reported
    // after the release.
    h.down(12, 16);
    EXPECT_EQ(box->getFrameIndex(), 1);
    EXPECT_EQ(h.pixel(11, 15), CColor(0, 255, 0, 255)) << "frame 1: off while pressed";
    h.up(12, 16);
    EXPECT_EQ(box->getValue(), 1);
    EXPECT_EQ(box->getFrameIndex(), 2);
    EXPECT_EQ(h.pixel(11, 15), CColor(0, 0, 255, 255)) << "frame 2: on";
    EXPECT_EQ(listener.take(), (std::vector<std::string>{"begin", "value 1", "end"}));
    h.click(50, 16); // the title belongs to the box
    EXPECT_EQ(box->getValue(), 0);
    EXPECT_EQ(listener.take(), (std::vector<std::string>{"begin", "value 0", "end"}));
    h.down(12, 16);
    h.up(80, 16);
    EXPECT_EQ(box->getValue(), 0) << "released outside";
}

TEST(horizontal_switch, the_position_comes_from_x_and_shows_its_frame)
{
    recorder listener;
    harness h;
    auto strip = makeOwned<CBitmap>(CResourceDescription("Frames.png"));
    auto* choice = new CHorizontalSwitch(CRect(0, 0, 63, 4), &listener, 9, 3, 4, strip);
    h.frame->addView(choice);
    struct case_ {
        CCoord x;
        float value;
        CColor shown;
    };
    // Three positions share 63 units, so each is 21 wide and the values step by 0.5: 20.9 is still
    // the first, 21 the second, 42 the third. The case at 70 shows that dragging past the end
    // holds the last position.
    const case_ cases[] = {{70, 1, CColor(0, 0, 255, 255)}, // a press is taken only inside, see below
                           {0, 0, CColor(255, 0, 0, 255)},
                           {20.9, 0, CColor(255, 0, 0, 255)},
                           {21, 0.5, CColor(0, 255, 0, 255)},
                           {41.9, 0.5, CColor(0, 255, 0, 255)},
                           {42, 1, CColor(0, 0, 255, 255)},
                           {62.9, 1, CColor(0, 0, 255, 255)}};
    // The cases share one switch, so each starts from the value the previous one left.
    for (const case_& c : cases) {
        if (c.x >= 63) {
            h.down(62, 2);
            h.move(c.x, 2);
            h.up(c.x, 2);
        } else {
            h.click(c.x, 2);
        }
        EXPECT_EQ(choice->getValue(), c.value) << c.x;
        EXPECT_EQ(h.pixel(1, 1), c.shown) << c.x;
    }
    // Drops the reports of the cases above, so that the next check sees one drag alone.
    listener.take();
    h.down(1, 1);
    // 30 and 35 lie in the same third, so the second move reports nothing and 0.5 appears once.
    h.move(30, 1);
    h.move(35, 1);
    h.up(35, 1);
    EXPECT_EQ(listener.take(), (std::vector<std::string>{"begin", "value 0", "value 0.5", "end"}));
}

} // namespace
