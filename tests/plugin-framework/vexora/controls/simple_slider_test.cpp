/*
 * Drives the sliders with simulated mouse input on a headless frame and checks three things: the
 * values they end at, the edit events their listeners receive and the pixels they draw. Input goes
 * in through the harness, and a recorder collects begin, value and end events as strings. Taking
 * those strings also empties the recorder, so each check covers only what happened since the
 * previous take. Sliders stacked 30 units apart are hit at y 13, 43 and 73, the middles of their
 * 26-unit heights.
 */
#include "vexora/controls/simple_slider.h"

#include "slider_fixture.h"

namespace {

using namespace controls_test;
using kit_test::harness;
using kit_test::recorder;
using ov1::CCCLSlider;
using ov1::CSimpleSlider;
using ov1::CSkintoneSlider;

TEST(simple_slider, a_right_click_returns_to_the_default_where_the_class_asks_for_it)
{
    harness h(200, 100);
    recorder listener;
    auto* plain = new CSimpleSlider(slider_rect(0), &listener, 1, 0, 100, nullptr);
    auto* skin = new CSkintoneSlider(slider_rect(30), &listener, 2, 0, 100, nullptr);
    auto* global = new CCCLSlider(slider_rect(60), &listener, 3, 0, 100, nullptr);
    for (CControl* c : {static_cast<CControl*>(plain), static_cast<CControl*>(skin), static_cast<CControl*>(global)}) {
        // 0.8 differs from both reset values expected below, 0 and 0.5, so a reset can't be
        // mistaken for an untouched slider.
        c->setValue(0.8f);
        h.frame->addView(c);
    }
    EXPECT_TRUE(plain->wantsFocus());
    EXPECT_FALSE(skin->wantsFocus());
    EXPECT_FALSE(global->wantsFocus());
    EXPECT_TRUE(global->centerLine);
    EXPECT_FALSE(skin->centerLine);

    h.click(50, 13, kRButton);
    EXPECT_FLOAT_EQ(plain->getValue(), 0.8f);
    EXPECT_TRUE(listener.take().empty()) << "the kit takes no right click";
    h.click(50, 43, kRButton);
    EXPECT_FLOAT_EQ(skin->getValue(), 0.f);
    h.click(50, 73, kRButton);
    EXPECT_FLOAT_EQ(global->getValue(), 0.5f);
    EXPECT_EQ(listener.take(), (std::vector<std::string>{"begin", "value 0", "end", "begin", "value 0.5", "end"}));
    h.click(50, 73, kRButton);
    EXPECT_EQ(listener.take(), (std::vector<std::string>{"begin", "value 0.5", "end"})) << "reported even unchanged";

    EXPECT_FALSE(skin->onWheel(CPoint(50, 43), kMouseWheelAxisY, 1.f, 0)) << "no slider of the editor takes the wheel";
    skin->wheelEnabled = true;
    EXPECT_TRUE(skin->onWheel(CPoint(50, 43), kMouseWheelAxisY, 1.f, 0));
}

TEST(simple_slider, a_ctrl_drag_moves_the_partner_by_the_same_amount_within_its_range)
{
    alt_resets alt;
    harness h(200, 100);
    recorder mine, theirs;
    auto* source = new CSimpleSlider(slider_rect(0), &mine, 1, 0, 100, nullptr);
    auto* target = new CSimpleSlider(slider_rect(30), &theirs, 2, 0, 100, nullptr);
    // Linked in both directions, yet the target must report a single begin, value and end: its own
    // change must not bounce back to the source.
    source->partner = target;
    target->partner = source;
    h.frame->addView(source);
    h.frame->addView(target);
    source->setValue(0.2f);
    target->setValue(0.9f);

    const CCoord x = handle_x(0.2f);
    h.down(x, 13, kLButton | kControl);
    EXPECT_TRUE(target->isEditing());
    EXPECT_EQ(theirs.take(), (std::vector<std::string>{"begin"}));
    // 30 units are 0.3 of the range: the source goes from 0.2 to 0.5, while the target would reach
    // 0.9 + 0.3 = 1.2 and stops at 1.
    h.move(x + 30, 13, kLButton | kControl);
    EXPECT_NEAR(source->getValue(), 0.5f, 1e-6);
    EXPECT_FLOAT_EQ(target->getValue(), 1.f) << "clamped to its range";
    h.up(x + 30, 13, kLButton | kControl);
    EXPECT_FALSE(target->isEditing());
    EXPECT_EQ(theirs.take(), (std::vector<std::string>{"value 1", "end"}));

    // Without a partner Ctrl changes nothing.
    auto* single = new CSimpleSlider(slider_rect(60), &mine, 3, 0, 100, nullptr);
    h.frame->addView(single);
    single->setValue(0.5f);
    // Drops the source's events from the drag above, since both sliders report to this recorder;
    // otherwise the first entry read below would be the source's.
    mine.take();
    h.down(handle_x(0.5f), 73, kLButton | kControl);
    h.move(handle_x(0.5f) + 10, 73, kLButton | kControl);
    h.up(handle_x(0.5f) + 10, 73, kLButton | kControl);
    EXPECT_NEAR(single->getValue(), 0.6f, 1e-6);
    EXPECT_EQ(mine.take().front(), "begin");
}

// The partner's edit pairs with this slider's own: opened only by a press that starts a drag, closed by any
// release or cancel, whatever keys are held then.
TEST(simple_slider, the_partners_edit_never_stays_open)
{
    // Its destructor puts back the modifier read at construction, so it also undoes the switch to
    // Ctrl made later in this test. The setting is static and would otherwise carry over into
    // other tests.
    alt_resets alt;
    harness h(200, 100);
    recorder mine, theirs;
    auto* source = new CSimpleSlider(slider_rect(0), &mine, 1, 0, 100, nullptr);
    auto* target = new CSimpleSlider(slider_rect(30), &theirs, 2, 0, 100, nullptr);
    source->partner = target;
    h.frame->addView(source);
    h.frame->addView(target);
    source->setValue(0.2f);

    // At 0.2 the handle covers x 20 to 30, so 90 is well clear of it.
    h.down(90, 13, kLButton | kControl); // off the handle: Touch mode swallows it
    h.up(90, 13, kLButton | kControl);
    EXPECT_FALSE(target->isEditing());
    EXPECT_TRUE(theirs.take().empty());

    h.down(handle_x(0.2f), 13, kLButton | kControl);
    h.move(handle_x(0.2f) + 5, 13, kLButton); // Ctrl let go: the partner stays put
    EXPECT_NEAR(target->getValue(), 0.f, 1e-6);
    h.up(handle_x(0.2f) + 5, 13, kLButton);
    EXPECT_FALSE(target->isEditing()) << "a release without Ctrl still closes it";
    EXPECT_EQ(theirs.take(), (std::vector<std::string>{"begin", "end"}));

    // The 5-unit move above left the source at 0.25, so the handle has to be grabbed at its new
    // place.
    h.down(handle_x(0.25f), 13, kLButton | kControl);
    source->onMouseCancel();
    EXPECT_FALSE(target->isEditing());
    EXPECT_FALSE(source->isEditing());

    // The cancel went straight to the slider, so the harness still owes the release for its press.
    // Emptying the recorder afterwards keeps the cancelled drag's events out of the last check.
    h.up(handle_x(0.25f), 13, kLButton | kControl);
    theirs.take();

    // With Ctrl as the default-value modifier a Ctrl press on the handle resets: no drag, no partner edit.
    CControl::setDefaultValueModifier(kControl);
    h.down(handle_x(source->getValue()), 13, kLButton | kControl);
    EXPECT_FLOAT_EQ(source->getValue(), 0.5f);
    EXPECT_FALSE(target->isEditing());
    EXPECT_TRUE(theirs.take().empty());
}

TEST(simple_slider, the_track_is_black_and_the_centre_line_reaches_past_the_rectangle)
{
    harness h(200, 60);
    h.frame->setBackgroundColor(CColor(200, 200, 200, 255));
    auto* slider = new CCCLSlider(CRect(0, 10, 110, 36), nullptr, 1, 0, 100, nullptr);
    // At 0 the handle covers only x 0 to 10, clear of every pixel sampled below.
    slider->setValue(0.f); // the handle at the left end
    h.frame->addView(slider);
    EXPECT_EQ(h.pixel(30, 20), CColor(0, 0, 0, 255)) << "track (8, 15, 102, 31)";
    // One pixel above the track's top; the next check sits on its right edge, which is exclusive.
    EXPECT_EQ(h.pixel(30, 14), CColor(200, 200, 200, 255));
    EXPECT_EQ(h.pixel(102, 20), CColor(200, 200, 200, 255));
    // The line: 2 wide at x = 55, from y 8 to 38.
    EXPECT_EQ(h.pixel(55, 9), CColor(85, 85, 85, 255));
    // The line covers columns 54 and 55 and extends 2 units beyond the slider's rectangle, which
    // spans y 10 to 36.
    EXPECT_EQ(h.pixel(54, 37), CColor(85, 85, 85, 255));
    EXPECT_EQ(h.pixel(55, 20), CColor(0, 0, 0, 255)) << "the track covers its middle";
    EXPECT_EQ(h.pixel(55, 6), CColor(200, 200, 200, 255));
    EXPECT_EQ(h.pixel(57, 9), CColor(200, 200, 200, 255));

    auto* copy = static_cast<CCCLSlider*>(slider->newCopy());
    EXPECT_TRUE(copy->centerLine);
    EXPECT_TRUE(copy->resetOnRightClick);
    // The copy was never added to a frame, so the test holds its only reference and must release
    // it.
    copy->forget();
}

} // namespace
