/*
 * Checks how a horizontal slider turns presses, drags and the wheel into values and edit reports.
 * The fixture's handle travels 166 units, so 16.6 units of pointer movement are 0.1 of the value,
 * and the positions below are built from that. A recorder collects what the listener is told, and
 * taking its log empties it for the next step.
 */
#include "platform/vstgui/kit_harness.h"

#include <gtest/gtest.h>

namespace {

using namespace kit_test;

// A 176-unit slider whose plain 10-unit handle travels from 0 to 166.
struct slider_fixture {
    recorder listener;
    harness h{300, 40};
    CHorizontalSlider* slider;
    explicit slider_fixture(CSliderMode mode = CSliderMode::Touch)
    {
        slider = new CHorizontalSlider(CRect(0, 10, 176, 26), &listener, 5, 0, 166, nullptr, nullptr);
        slider->setSliderMode(mode);
        slider->setValue(0.5f);
        h.frame->addView(slider);
    }
    // The modifier is shared by the whole process, so a test that changes it must not leave it
    // changed for the next.
    ~slider_fixture() { CControl::setDefaultValueModifier(kControl); }
};

TEST(horizontal_slider, a_drag_moves_relatively_and_finer_with_shift)
{
    slider_fixture f;
    // 0.5 × 166 = 83 is the left edge, so a press at 88 meets the middle of the handle.
    EXPECT_EQ(f.slider->getHandleRect(), CRect(83, 10, 93, 26));
    f.h.down(88, 18);
    f.h.move(88 + 16.6, 18);
    EXPECT_FLOAT_EQ(f.slider->getValue(), 0.6f);
    // Another 16.6 units, but with Shift they count a tenth: 0.6 + 0.01.
    f.h.move(88 + 33.2, 18, kLButton | kShift);
    EXPECT_FLOAT_EQ(f.slider->getValue(), 0.61f);
    f.h.up(88 + 33.2, 18);
    const auto log = f.listener.take();
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log.front(), "begin");
    EXPECT_EQ(log.back(), "end");
}

TEST(horizontal_slider, the_handle_waits_at_an_end_until_the_pointer_comes_back)
{
    slider_fixture f;
    f.h.down(88, 18);
    f.h.move(88 + 83, 18);
    EXPECT_EQ(f.slider->getValue(), 1);
    f.h.move(88 + 83 + 50, 18);
    f.h.move(88 + 83 + 25, 18);
    EXPECT_EQ(f.slider->getValue(), 1) << "still beyond the end";
    // 66.4 units from the press are 0.4 of the travel, so the value is 0.5 + 0.4; the overshoot
    // was not added up.
    f.h.move(88 + 83 - 16.6, 18);
    EXPECT_NEAR(f.slider->getValue(), 0.9f, 1e-6);
    f.h.up(0, 0);
}

TEST(horizontal_slider, in_touch_mode_a_press_off_the_handle_is_swallowed)
{
    slider_fixture f;
    f.h.down(20, 18);
    f.h.move(60, 18);
    f.h.up(60, 18);
    EXPECT_EQ(f.slider->getValue(), 0.5f);
    EXPECT_TRUE(f.listener.take().empty());
    EXPECT_FALSE(f.slider->isEditing());
}

TEST(horizontal_slider, a_free_click_jumps_the_handle_under_the_pointer)
{
    slider_fixture f(CSliderMode::FreeClick);
    // 5 is half the handle, which centres it on the pointer: 33.2 / 166 = 0.2.
    f.h.down(5 + 16.6 * 2, 18);
    EXPECT_FLOAT_EQ(f.slider->getValue(), 0.2f);
    f.h.up(0, 0);
    EXPECT_EQ(f.listener.take().size(), 3u);
}

TEST(horizontal_slider, the_default_value_modifier_resets_with_a_press_on_the_handle)
{
    slider_fixture f;
    f.slider->setDefaultValue(0.25f);
    // The kit's modifier is Control until the editor makes it Alt, process-wide.
    f.h.down(88, 18, kLButton | kControl);
    f.h.up(88, 18);
    EXPECT_EQ(f.slider->getValue(), 0.25f);
    EXPECT_EQ(f.listener.take(), (std::vector<std::string>{"begin", "value 0.25", "end"}));
    CControl::setDefaultValueModifier(kAlt);
    f.slider->setValue(0.5f);
    f.h.down(88, 18, kLButton | kControl);
    f.h.move(104.6, 18, kLButton | kControl);
    f.h.up(104.6, 18);
    EXPECT_FLOAT_EQ(f.slider->getValue(), 0.6f) << "Control now drags";
    f.listener.take();
    // At 0.6 the handle spans 99.6 to 109.6, so 20 misses it and 104 below hits it.
    f.h.down(20, 18, kLButton | kAlt);
    EXPECT_FLOAT_EQ(f.slider->getValue(), 0.6f) << "Touch: only a press on the handle resets";
    f.h.down(104, 18, kLButton | kAlt | kShift);
    EXPECT_FLOAT_EQ(f.slider->getValue(), 0.6f) << "exactly the modifier";
    f.h.up(104, 18);
    f.listener.take();
    f.h.down(104, 18, kLButton | kAlt);
    f.h.move(150, 18, kLButton | kAlt);
    // The log below already holds its end although the button is still down: a reset is a complete
    // edit.
    EXPECT_EQ(f.slider->getValue(), 0.25f) << "no drag follows";
    EXPECT_EQ(f.listener.take(), (std::vector<std::string>{"begin", "value 0.25", "end"}));
}

TEST(horizontal_slider, other_buttons_are_not_taken_and_the_wheel_steps)
{
    slider_fixture f;
    CPoint at(88, 18);
    EXPECT_EQ(f.slider->onMouseDown(at, kRButton), kMouseEventNotHandled);
    // One wheel step adds 0.1 and is a whole edit of its own, with begin and end around it.
    f.h.display.wheel(f.h.window, 88, 18, 1);
    f.h.pump();
    EXPECT_FLOAT_EQ(f.slider->getValue(), 0.6f);
    EXPECT_EQ(f.listener.take(), (std::vector<std::string>{"begin", "value 0.6", "end"}));
}

} // namespace
