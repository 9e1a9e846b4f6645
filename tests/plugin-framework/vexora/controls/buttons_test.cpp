/*
 * Checks the small controls of the editor: the icon button, the text field, the colour swatch and
 * the veil that blocks input. The button tests send mouse events through the harness and read
 * pixels back, so each state is seen as drawn and not just as stored. Reading a pixel also
 * repaints, which clears the dirty flags that some tests look at afterwards. Values set in code
 * are expected to stay silent, while a completed click reports a begin, a value and an end.
 */
#include "vexora/controls/buttons.h"

#include "vexora/controls/bitmaps.h"
#include "platform/vstgui/kit_harness.h"

namespace {

using namespace VSTGUI;
using kit_test::harness;
using kit_test::recorder;
using ov1::COVButton;

const CColor released(60, 60, 60, 255), pressed_frame(200, 120, 0, 255);
// The icon is a grid of two columns and two rows: the column follows hovering and the row follows
// the state. Off is red and green when hovered; on is blue and magenta when hovered.
const CColor red(255, 0, 0, 255), green(0, 255, 0, 255), blue(0, 0, 255, 255), magenta(255, 0, 255, 255);

// A 23 × 22 toggle at (0, 0) over a grey frame, its icon 56 × 56 pixels at scale factor 2 (frames of 14 units):
// the icon lands on (5, 4, 19, 18), probed at (10, 10); the background at (1, 1).
struct button_fixture {
    recorder listener; // outlives the frame, which may end an edit as it closes
    harness h{60, 40};
    COVButton* button;
    explicit button_fixture(CTextButton::Style style = CTextButton::kOnOffStyle)
    {
        h.frame->setBackgroundColor(CColor(200, 200, 200, 255));
        button = new COVButton(CRect(0, 0, 23, 22), &listener, 5, style, "button23.png");
        // The temporary smart pointer dies at the end of this statement, so the button needs a
        // reference of its own to the icon.
        button->setIcon(ov1::COVBitmap::create("icon56.png", 2).get());
        h.frame->addView(button);
    }
};

TEST(ov_button, the_pictures_follow_press_hover_and_state)
{
    button_fixture f;
    EXPECT_EQ(f.h.pixel(1, 1), released);
    EXPECT_EQ(f.h.pixel(10, 10), red);
    // The icon is 14 units wide in a button of 23, so it would start at 4.5, which is rounded to
    // 5. Vertically (22 - 14) / 2 is exactly 4.
    EXPECT_EQ(f.h.pixel(4, 10), released) << "the icon's rounded destination starts at x 5";
    EXPECT_EQ(f.h.pixel(5, 4), red);
    EXPECT_EQ(f.h.pixel(18, 17), red);
    EXPECT_EQ(f.h.pixel(19, 17), released);

    f.h.move(10, 10, 0);
    EXPECT_TRUE(f.button->hovered);
    EXPECT_EQ(f.h.pixel(10, 10), green) << "hovered column";
    f.h.down(10, 10);
    EXPECT_EQ(f.h.pixel(1, 1), pressed_frame);
    EXPECT_EQ(f.h.pixel(10, 10), green) << "the state row changes only at the release";
    f.h.up(10, 10);
    EXPECT_TRUE(f.button->onState);
    EXPECT_EQ(f.h.pixel(1, 1), released);
    EXPECT_EQ(f.h.pixel(10, 10), magenta);
    EXPECT_EQ(f.listener.take(), (std::vector<std::string>{"begin", "value 1", "end"}));
    // The point lies outside the button but inside the frame, so the pointer leaves and the column
    // falls back to the plain one while the row stays on.
    f.h.move(40, 30, 0);
    EXPECT_FALSE(f.button->hovered);
    EXPECT_EQ(f.h.pixel(10, 10), blue);
}

TEST(ov_button, a_press_not_taken_or_cancelled_shows_as_the_kit_left_it)
{
    button_fixture f(CTextButton::kKickStyle);
    f.h.down(10, 10, kRButton);
    // The right button starts no press, so the background must not change either.
    EXPECT_FALSE(f.button->pressed);
    EXPECT_EQ(f.h.pixel(1, 1), released);
    f.h.up(10, 10, kRButton);

    f.h.down(10, 10);
    f.button->onMouseCancel();
    EXPECT_FALSE(f.button->isEditing());
    EXPECT_EQ(f.h.pixel(1, 1), pressed_frame) << "pressed until the next release";
    f.h.up(10, 10);
    EXPECT_EQ(f.h.pixel(1, 1), released);
}

TEST(ov_button, set_value_stores_unclamped_and_redraws_only_on_a_change)
{
    button_fixture f;
    // Painting once clears the dirty flag left by the set-up; otherwise the checks below could not
    // tell a new request from an old one.
    f.h.pixel(0, 0);
    f.button->setValue(0.7f);
    EXPECT_TRUE(f.button->onState);
    EXPECT_TRUE(f.button->isDirty());
    f.h.pixel(0, 0);
    f.button->setValue(0.7f);
    EXPECT_FALSE(f.button->isDirty());
    // The state turns on strictly above one half: 0.5 is off and 0.51 is on.
    f.button->setValue(0.5f);
    EXPECT_FALSE(f.button->onState);
    f.button->setValue(0.51f);
    EXPECT_TRUE(f.button->onState);
    // The stored value may lie beyond 1, so the drawing has to clamp before it chooses a row; 3
    // would otherwise point past the icon's two rows.
    f.button->setValue(3.f);
    EXPECT_EQ(f.button->getValue(), 3.f);
    EXPECT_TRUE(f.listener.take().empty());
    EXPECT_EQ(f.h.pixel(10, 10), blue) << "drawn clamped: the on row";

    auto* copy = static_cast<COVButton*>(f.button->newCopy());
    EXPECT_TRUE(copy->onState);
    copy->forget();
}

TEST(ov_text_edit, keeps_the_editors_look_and_ignores_the_text_it_shows)
{
    recorder listener;
    harness h(100, 40);
    auto* edit = new ov1::COVTextEdit(CRect(0, 0, 60, 20), &listener, 1, "12.5");
    h.frame->addView(edit);
    EXPECT_EQ(edit->getBackColor(), CColor(38, 38, 38, 255));
    EXPECT_EQ(edit->getFrameColor(), CColor(99, 99, 99, 255));
    EXPECT_EQ(edit->getFontColor(), CColor(198, 213, 210, 255));
    EXPECT_EQ(edit->getHoriAlign(), kLeftText);
    EXPECT_EQ(edit->getTextInset(), CPoint(2, 2));
    EXPECT_EQ(h.pixel(55, 10), CColor(38, 38, 38, 255));

    edit->setText("12.5");
    EXPECT_FALSE(edit->isDirty());
    h.click(30, 10);
    h.type("7");
    // The field compares with its stored text, still "12.5" while the user types, and so returns
    // early. A periodic refresh with an unchanged value therefore does not wipe out the input; a
    // different text, as below, does replace it.
    edit->setText("12.5");
    EXPECT_EQ(edit->getEditText(), "12.57") << "the typing is left alone";
    edit->setText("3");
    EXPECT_EQ(edit->getText(), "3");
}

TEST(color_panel_and_blocker, the_swatch_starts_white_and_the_veil_keeps_presses_off)
{
    recorder listener;
    harness h(100, 60);
    h.frame->setBackgroundColor(CColor(200, 200, 200, 255));
    auto* panel = new ov1::COVColorPanel(CRect(10, 10, 40, 30));
    h.frame->addView(panel);
    EXPECT_EQ(h.pixel(20, 20), CColor(255, 255, 255, 255));
    EXPECT_EQ(h.pixel(10, 10), CColor(0, 0, 0, 255)) << "the frame";
    EXPECT_EQ(h.pixel(39, 29), CColor(0, 0, 0, 255));
    // The colour is a plain field with no setter, so the caller has to mark the panel dirty
    // itself.
    panel->color = CColor(10, 100, 30, 255);
    panel->setDirty(true);
    EXPECT_EQ(h.pixel(20, 20), CColor(10, 100, 30, 255));

    auto* below = new COVButton(CRect(50, 10, 90, 50), &listener, 2, CTextButton::kKickStyle, nullptr);
    h.frame->addView(below);
    // Added after the button, the veil lies on top of it and gets the click first.
    h.frame->addView(new ov1::CBlocker(CRect(50, 10, 90, 50)));
    const CColor veiled = h.pixel(70, 30);
    // Grey 47 at weight 127 of 255 over the frame's 200 gives 23.4 + 100.4, about 123.8. The
    // tolerance covers rounding in the blend.
    EXPECT_NEAR(veiled.red, 47 * 127 / 255.0 + 200 * 128 / 255.0, 1.5);
    EXPECT_EQ(veiled.red, veiled.green);
    h.click(70, 30);
    EXPECT_TRUE(listener.take().empty());
}

} // namespace
