/*
 * Checks a text edit from the press that starts it to the commit, the revert or the removal that
 * ends it, and the drawing of a label. While an edit runs, typed keys change a working text; the
 * control's own text takes it over on Return or loss of focus. Each of these ways out ends with an
 * "end" report, and a commit puts a value report before it.
 */
#include "platform/vstgui/kit_harness.h"

#include <gtest/gtest.h>

namespace {

using namespace kit_test;

// An edit and a second view to click away to.
struct edit_fixture {
    recorder listener;
    harness h{200, 60};
    CTextEdit* edit;
    edit_fixture()
    {
        edit = new CTextEdit(CRect(10, 10, 110, 30), &listener, 4, "12.5");
        h.frame->addView(edit);
        h.frame->addView(new swatch(CRect(150, 10, 190, 30), kRedCColor));
    }
};

TEST(text_edit, a_press_starts_an_edit_and_return_commits_it)
{
    edit_fixture f;
    f.h.click(20, 20);
    EXPECT_EQ(f.h.frame->getFocusView(), f.edit);
    EXPECT_TRUE(f.edit->isEditing());
    // The caret stands at the end after the press: three backspaces leave 1 of 12.5, and 75
    // follows.
    f.h.type("\b\b\b75");
    EXPECT_EQ(f.edit->getEditText(), "175");
    EXPECT_EQ(f.edit->getText(), "12.5") << "committed only at the end";
    f.h.type("\n");
    EXPECT_EQ(f.edit->getText(), "175");
    EXPECT_EQ(f.h.frame->getFocusView(), nullptr);
    // The value stays 0, as the text is not read as a number; its report tells the listener that
    // the text was committed.
    EXPECT_EQ(f.listener.take(), (std::vector<std::string>{"begin", "value 0", "end"}));
}

TEST(text_edit, losing_the_focus_commits_and_escape_reverts)
{
    edit_fixture f;
    f.h.click(20, 20);
    f.h.type("x");
    f.h.click(160, 20);
    EXPECT_EQ(f.edit->getText(), "12.5x");
    EXPECT_EQ(f.listener.take(), (std::vector<std::string>{"begin", "value 0", "end"}));
    f.h.click(20, 20);
    f.h.type("yz\x1b");
    EXPECT_EQ(f.edit->getText(), "12.5x");
    EXPECT_FALSE(f.edit->isEditing());
    EXPECT_EQ(f.listener.take(), (std::vector<std::string>{"begin", "end"}));
}

TEST(text_edit, keys_edit_at_the_caret_in_whole_characters)
{
    edit_fixture f;
    f.edit->setText("");
    f.h.click(20, 20);
    f.h.type("Hautt\xc3\xb6ne");
    EXPECT_EQ(f.edit->getEditText(), "Hauttöne");
    f.h.key(0, 0, VKEY_LEFT);
    f.h.key(0, 0, VKEY_LEFT);
    // The caret is between ö and n; one Back must remove both bytes of ö, or invalid UTF-8 would
    // stay.
    f.h.key(0, 0, VKEY_BACK);
    EXPECT_EQ(f.edit->getEditText(), "Hauttne");
    f.h.key(0, 0, VKEY_HOME);
    f.h.key(0, 0, VKEY_DELETE);
    f.h.key('a', MODIFIER_SHIFT);
    f.h.key(0xE4, MODIFIER_SHIFT);
    // The literal is split because the a after \x84 would be read as another hex digit.
    EXPECT_EQ(f.edit->getEditText(), "A\xc3\x84" "auttne");
    f.h.key('z', MODIFIER_CONTROL); // a shortcut, not a character
    f.h.key(0, 0, VKEY_END);
    f.h.key(' ', 0, VKEY_SPACE);
    EXPECT_EQ(f.edit->getEditText(), "A\xc3\x84" "auttne ");
}

TEST(text_edit, one_that_does_not_want_the_focus_ignores_presses)
{
    edit_fixture f;
    f.edit->setWantsFocus(false);
    f.h.click(20, 20);
    EXPECT_EQ(f.h.frame->getFocusView(), nullptr);
    EXPECT_FALSE(f.edit->isEditing());
}

TEST(text_edit, taken_out_while_typing_it_ends_the_edit_without_a_report)
{
    edit_fixture f;
    f.h.click(20, 20);
    f.h.type("9");
    // The frame gives up its reference here, so the edit is not touched afterwards.
    f.h.frame->removeView(f.edit);
    EXPECT_EQ(f.h.frame->getFocusView(), nullptr);
    EXPECT_EQ(f.listener.take(), (std::vector<std::string>{"begin", "end"}));
}

TEST(text_label, draws_its_box_and_text_in_its_colours)
{
    harness h(100, 30);
    auto* label = new CTextLabel(CRect(10, 5, 90, 25), "H");
    label->setBackColor(CColor(47, 47, 47, 255));
    label->setFrameColor(kRedCColor);
    label->setFontColor(CColor(198, 213, 210, 255));
    h.frame->addView(label);
    EXPECT_EQ(h.pixel(10, 5), kRedCColor);
    EXPECT_EQ(h.pixel(89, 24), kRedCColor);
    EXPECT_EQ(h.pixel(12, 7), CColor(47, 47, 47, 255));
    int text = 0;
    // Green is 213 in the font colour and 47 in the box, so 120 tells them apart even with
    // softened edges.
    for (int x = 40; x < 60; ++x)
        for (int y = 8; y < 22; ++y)
            text += h.pixel(x, y).green > 120;
    EXPECT_GT(text, 5) << "the letter is drawn in the font colour, centred";
}

} // namespace
