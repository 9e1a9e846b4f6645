/*
 * Tests buttons that belong to a shared group and the switch that changes state on press. A group
 * is a shared vector of plain pointers: a button enters it when constructed and leaves it when
 * destroyed, and changing one button's check may change the others. The exclusive flag decides
 * whether the group may end with nothing checked. The painting tests grab the widget first,
 * because the frame rectangle and the switch's picture are brought up to date when it is painted.
 */
#include "ov/button_toggle.h"

#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

using group = ov::button_toggle::group_type;

// The result follows the order of the list passed in, so the expected vectors do not depend on the
// order inside the group.
std::vector<bool> states(const std::vector<ov::button_toggle*>& buttons)
{
    std::vector<bool> out;
    for (auto* b : buttons)
        out.push_back(b->isChecked());
    return out;
}

TEST(button_toggle, exclusive_group_keeps_one_checked)
{
    auto g = std::make_shared<std::vector<ov::button_toggle*>>();
    // Each constructor enters its button in the vector, so the group is complete once this line
    // has run.
    ov::button_toggle a("a", g, true, nullptr), b("b", g, true, nullptr), c("c", g, true, nullptr);
    ASSERT_EQ(g->size(), 3u);
    b.set_checked(true);
    EXPECT_EQ(states({&a, &b, &c}), (std::vector<bool>{false, true, false}));
    // Unchecking the last checked button of an exclusive group has no lasting effect; the check
    // moves when another button takes it.
    b.set_checked(false);
    EXPECT_EQ(states({&a, &b, &c}), (std::vector<bool>{false, true, false}));
    c.set_checked(true);
    EXPECT_EQ(states({&a, &b, &c}), (std::vector<bool>{false, false, true}));
    // A click on another button moves the check through the group rule as well.
    a.click();
    EXPECT_EQ(states({&a, &b, &c}), (std::vector<bool>{true, false, false}));
    // Unchecking the only checked one by hand is undone.
    a.setChecked(false);
    EXPECT_EQ(states({&a, &b, &c}), (std::vector<bool>{true, false, false}));
    EXPECT_TRUE(a.highlighted);
}

TEST(button_toggle, non_exclusive_group_may_end_empty)
{
    auto g = std::make_shared<std::vector<ov::button_toggle*>>();
    ov::button_toggle a("a", g, false, nullptr), b("b", g, false, nullptr);
    a.set_checked(true);
    b.set_checked(true);
    // Checking b still unchecks a. The flag makes a difference just for unchecking: here the group
    // may be left empty.
    EXPECT_EQ(states({&a, &b}), (std::vector<bool>{false, true}));
    b.set_checked(false);
    EXPECT_EQ(states({&a, &b}), (std::vector<bool>{false, false}));
}

TEST(button_toggle, integrity_check_checks_an_empty_exclusive_group)
{
    auto g = std::make_shared<std::vector<ov::button_toggle*>>();
    ov::button_toggle a("a", g, true, nullptr), b("b", g, true, nullptr);
    // Construction checks nobody, so even an exclusive group begins empty.
    EXPECT_EQ(states({&a, &b}), (std::vector<bool>{false, false}));
    // The button the check is called on gets the mark, not the first in the group.
    b.group_integrity_check();
    EXPECT_EQ(states({&a, &b}), (std::vector<bool>{false, true}));
}

TEST(button_toggle, a_destroyed_button_leaves_its_group)
{
    auto g = std::make_shared<std::vector<ov::button_toggle*>>();
    ov::button_toggle a("a", g, true, nullptr);
    {
        ov::button_toggle b("b", g, true, nullptr);
        // Leaves the checked button to be destroyed, so the next set_checked has to work on a
        // group whose checked member is gone.
        b.set_checked(true);
    }
    ASSERT_EQ(g->size(), 1u);
    a.set_checked(true); // reaches no destroyed button
    EXPECT_TRUE(a.isChecked());
    ov::button_toggle alone("x", nullptr, false, nullptr);
    // A null group is replaced by a private one that holds just this button.
    EXPECT_EQ(alone.group->size(), 1u);
}

TEST(button_toggle, frame_follows_the_check_and_the_whole_rectangle_is_hit)
{
    ov::button_toggle b("", nullptr, false, nullptr);
    b.setStyleSheet("QPushButton{border:none;background:black;}");
    b.resize(20, 20);
    EXPECT_TRUE(b.highlight_rect.isNull());
    // The frame rectangle stays null until the first painting, which works it out from the
    // widget's size.
    b.grab();
    EXPECT_EQ(b.highlight_rect, QRect(QPoint(1, 1), QPoint(20, 20)));
    EXPECT_EQ(QColor(b.grab().toImage().pixel(1, 10)), QColor(0, 0, 0));
    b.set_checked(true);
    // x = 1 is the left edge of the frame: background black while unchecked, red 222 when checked.
    EXPECT_EQ(QColor(b.grab().toImage().pixel(1, 10)).red(), 222);
    QTest::mouseClick(&b, Qt::LeftButton, {}, QPoint(0, 0)); // the corner is part of the button
    EXPECT_FALSE(b.isChecked());
    // A double click is a further press, which its release turns into a click.
    QTest::mouseDClick(&b, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_TRUE(b.isDown());
    QTest::mouseRelease(&b, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_TRUE(b.isChecked());
}

TEST(button_toggle_switch, toggle_on_press_and_style)
{
    struct row {
        bool checked;
        Qt::MouseButton button;
        bool after_press;
    };
    // A left press always leaves the switch checked, even if it was checked before; a right press
    // flips it. The state is read before any release.
    const row rows[] = {
        {false, Qt::LeftButton, true},
        {true, Qt::LeftButton, true},
        {false, Qt::RightButton, true},
        {true, Qt::RightButton, false},
    };
    for (const row& r : rows) {
        ov::button_toggle_switch s(":/off.png", ":/on.png", true, nullptr, false, nullptr);
        s.resize(20, 20);
        s.setChecked(r.checked);
        QTest::mousePress(&s, r.button, {}, QPoint(5, 5));
        EXPECT_EQ(s.isChecked(), r.after_press) << r.checked << " " << r.button;
        // Painting brings the style sheet in line with the state, so the picture name is compared
        // after a grab.
        s.grab();
        EXPECT_EQ(s.styleSheet(), QString("QPushButton{background-image:url(") + (s.isChecked() ? ":/on.png" : ":/off.png") +
                                      ");}QToolTip{border:1px solid rgb(99,99,99);background-image:none;background-"
                                      "color:rgb(47,47,47);}");
    }
}

} // namespace
