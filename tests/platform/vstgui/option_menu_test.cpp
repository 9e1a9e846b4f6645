/*
 * Checks a drop-down menu in a headless frame: how its entries are counted, how its popup is used
 * by mouse and keys, and what its listener hears. A fixture builds four entries and opens the
 * frame, then a test either asks the menu directly or sends clicks and keys through the harness.
 * Clicks are aimed by the position of the rows, so a change of row height moves the targets.
 */
#include "platform/vstgui/kit_harness.h"

#include <gtest/gtest.h>

namespace {

using namespace kit_test;

// A 100-unit menu at the top left with "Preset:", a separator and two names.
struct menu_fixture {
    // Declared before the harness, so it is destroyed after the frame that holds the menu
    // reporting to it.
    recorder listener;
    harness h{300, 200};
    COptionMenu* menu;
    menu_fixture()
    {
        menu = new COptionMenu(CRect(10, 10, 110, 32), &listener, -1);
        menu->addEntry("Preset:");
        menu->addSeparator();
        menu->addEntry("B2");
        menu->addEntry("a1");
        menu->setCurrent(0);
        h.frame->addView(menu);
    }
};

TEST(option_menu, entries_count_with_or_without_separators)
{
    menu_fixture f;
    EXPECT_EQ(f.menu->getNbEntries(), 4);
    EXPECT_TRUE(f.menu->getEntry(1)->isSeparator());
    EXPECT_EQ(f.menu->getEntry(3)->getTitle(), "a1");
    EXPECT_EQ(f.menu->getEntry(4), nullptr);
    // Index 2 without the separator is a1: Preset: 0, B2 1, a1 2. With the separator a1 is 3, and
    // the value is that larger index.
    EXPECT_TRUE(f.menu->setCurrent(2, false));
    EXPECT_EQ(f.menu->getCurrentIndex(true), 3);
    EXPECT_EQ(f.menu->getCurrentIndex(false), 2);
    EXPECT_EQ(f.menu->getValue(), 3);
    EXPECT_FALSE(f.menu->setCurrent(9));
    f.menu->setValue(0);
    EXPECT_EQ(f.menu->getCurrentIndex(true), 0);
    f.menu->removeAllEntry();
    EXPECT_EQ(f.menu->getCurrentIndex(false), -1);
    EXPECT_EQ(f.menu->getCurrent(), nullptr);
}

TEST(option_menu, choosing_an_entry_of_the_popup_reports_it)
{
    menu_fixture f;
    GenericOptionMenuTheme theme;
    theme.backgroundColor = CColor(47, 47, 47, 252);
    theme.selectedBackgroundColor = CColor(200, 200, 200, 235);
    theme.inset = CPoint(6, 6);
    f.h.frame->getPlatformFrame()->setupGenericOptionMenu(true, &theme);
    theme.backgroundColor = kRedCColor; // the frame keeps its own copy
    f.h.click(50, 20);
    ASSERT_TRUE(f.menu->isPopupOpen());
    // Rows of 12 + 2 × 6 units below the menu; the separator is 7 high: Preset: 32…56, separator 56…63,
    // B2 63…87, a1 87…111.
    const CColor list = f.h.pixel(105, 60);
    // Alpha 252 over the black frame gives 47 × 252 / 255 ≈ 46.4, hence the tolerance of 1.
    EXPECT_NEAR(list.red, 47, 1);
    EXPECT_EQ(list.alpha, 255);
    f.h.move(20, 70, 0);
    const CColor highlighted = f.h.pixel(105, 70);
    EXPECT_GT(highlighted.red, 150) << "the entry under the pointer on the selected colour";
    f.h.click(20, 70);
    EXPECT_FALSE(f.menu->isPopupOpen());
    EXPECT_EQ(f.menu->getCurrentIndex(true), 2);
    EXPECT_EQ(f.listener.take(), (std::vector<std::string>{"begin", "value 2", "end"}));
    EXPECT_NE(f.h.pixel(105, 70), highlighted) << "the list is gone";
}

TEST(option_menu, separators_cannot_be_chosen_and_a_press_outside_closes_without_change)
{
    menu_fixture f;
    f.h.click(50, 20);
    f.h.click(20, 58);
    EXPECT_TRUE(f.menu->isPopupOpen()) << "the separator";
    f.h.click(250, 180);
    EXPECT_FALSE(f.menu->isPopupOpen());
    EXPECT_EQ(f.menu->getCurrentIndex(true), 0);
    EXPECT_TRUE(f.listener.take().empty());
    f.h.click(50, 20);
    // From Preset: the first press of Down skips the separator to B2, the second reaches a1 at
    // index 3.
    f.h.key(0, 0, VKEY_DOWN);
    f.h.key(0, 0, VKEY_DOWN);
    f.h.key(0, 0, VKEY_RETURN);
    EXPECT_EQ(f.menu->getCurrentIndex(true), 3);
    f.h.click(50, 20);
    f.h.key(0, 0, VKEY_ESCAPE);
    EXPECT_FALSE(f.menu->isPopupOpen());
    EXPECT_EQ(f.menu->getCurrentIndex(true), 3);
}

TEST(option_menu, only_the_mouseable_area_opens_the_list)
{
    menu_fixture f;
    f.menu->setMouseableArea(CRect(93, 10, 110, 32));
    // 50 lies in the menu but left of the strip from 93 to 110.
    f.h.click(50, 20);
    EXPECT_FALSE(f.menu->isPopupOpen());
    f.h.click(100, 20);
    EXPECT_TRUE(f.menu->isPopupOpen());
    CPoint at(50, 20);
    EXPECT_EQ(f.menu->onMouseDown(at, kRButton), kMouseEventNotHandled);
}

} // namespace
