/*
 * Checks two separate folding panels. The first animates its own height limits and reports when
 * the animation has ended, so its tests wait for state_changed before looking at sizes. The second
 * changes the height of its row in an enclosing layout; its test replaces the global animation
 * sleep with an empty function, so a click has finished folding by the time it returns. Both are
 * driven through their header buttons, and both signal true for open and false for closed.
 */
#include "ov/widget_fold.h"

#include <QCheckBox>
#include <QLabel>
#include <QPropertyAnimation>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// A layout whose preferred height is 200.
QLayout* content_of_200()
{
    auto* layout = new QVBoxLayout;
    // Without margins the preferred height is exactly the block's 200.
    layout->setContentsMargins(0, 0, 0, 0);
    auto* block = new QWidget;
    block->setFixedHeight(200);
    layout->addWidget(block);
    return layout;
}

TEST(widget_fold, animates_closed_and_open_and_reports_after_the_animation)
{
    ov::widget_fold fold("Histogram", nullptr, 40, true, nullptr);
    auto* box = qobject_cast<QCheckBox*>(fold.header_button);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), "Histogram");
    EXPECT_TRUE(box->isChecked());
    // Measured before any content is attached, so it is the height of the header alone and the
    // base of the sums below.
    const int header = fold.sizeHint().height();
    fold.set_content_layout(content_of_200());
    EXPECT_EQ(fold.content_area.maximumHeight(), 200);
    EXPECT_EQ(fold.minimumHeight(), header + 200);
    EXPECT_EQ(fold.maximumHeight(), header + 200);
    auto* panel_min = static_cast<QPropertyAnimation*>(fold.animations.animationAt(0));
    // The start value is the open height and the end value the closed one, so running forwards
    // closes the panel.
    EXPECT_EQ(panel_min->startValue().toInt(), header + 200);
    EXPECT_EQ(panel_min->endValue().toInt(), header);

    QSignalSpy opened(&fold, &ov::widget_fold::opened), closed(&fold, &ov::widget_fold::closed),
        changed(&fold, &ov::widget_fold::state_changed);
    box->click();
    EXPECT_FALSE(box->isChecked());
    EXPECT_TRUE(fold.is_closed());
    EXPECT_EQ(closed.count(), 0); // only when the animation ends
    ASSERT_TRUE(changed.wait(1000));
    EXPECT_EQ(closed.count(), 1);
    // takeFirst also empties the spy, so the later counts and waits see only new signals.
    EXPECT_EQ(changed.takeFirst().at(0).toBool(), false);
    EXPECT_EQ(fold.maximumHeight(), header);
    EXPECT_EQ(fold.content_area.maximumHeight(), 0);

    fold.close(); // already closed
    // Nothing should arrive, so there is no signal to wait for; a fixed pause gives a wrongly
    // started animation time to report.
    QTest::qWait(80);
    EXPECT_EQ(changed.count(), 0);

    fold.open();
    ASSERT_TRUE(changed.wait(1000));
    EXPECT_EQ(opened.count(), 1);
    EXPECT_EQ(changed.takeFirst().at(0).toBool(), true);
    EXPECT_EQ(fold.maximumHeight(), header + 200);
    EXPECT_EQ(fold.content_area.maximumHeight(), 200);

    // The panel is open here, so toggle closes it and set_closed(false) opens it again, which
    // brings both totals to 2.
    fold.toggle();
    ASSERT_TRUE(changed.wait(1000));
    fold.set_closed(false);
    ASSERT_TRUE(changed.wait(1000));
    EXPECT_EQ(closed.count(), 2);
    EXPECT_EQ(opened.count(), 2);
}

TEST(widget_fold, caller_button_gets_a_title_label_and_header_widgets_go_around_the_stretch)
{
    auto* button = new QPushButton("b");
    ov::widget_fold fold("Navigator", button, 10, false, nullptr);
    // The caller's button was plain; the fold makes it checkable and leaves it unchecked, as the
    // panel starts closed.
    EXPECT_TRUE(button->isCheckable());
    EXPECT_FALSE(button->isChecked());
    QHBoxLayout* row = fold.header_layout();
    ASSERT_EQ(row->count(), 3); // button, title, stretch
    auto* title = qobject_cast<QLabel*>(row->itemAt(1)->widget());
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), "Navigator");
    EXPECT_EQ(title->styleSheet(), "QLabel{font-size: 16px; }");
    auto* inside = new QWidget, *after = new QWidget;
    // Inserting puts the widget before the stretch, at index 2, and moves the stretch to 3; adding
    // appends behind it, at 4.
    fold.insert_header_widget(inside, 0, Qt::AlignLeft);
    fold.add_header_widget(after, 0, Qt::AlignRight);
    EXPECT_EQ(row->itemAt(2)->widget(), inside);
    EXPECT_NE(row->itemAt(3)->spacerItem(), nullptr);
    EXPECT_EQ(row->itemAt(4)->widget(), after);

    // Started closed: checking opens.
    fold.set_content_layout(content_of_200());
    EXPECT_EQ(fold.content_area.maximumHeight(), 0);
    QSignalSpy changed(&fold, &ov::widget_fold::state_changed);
    button->click();
    ASSERT_TRUE(changed.wait(1000));
    EXPECT_TRUE(changed.takeFirst().at(0).toBool());
    EXPECT_EQ(fold.content_area.maximumHeight(), 200);

    ov::widget_fold arrows("x", nullptr, 10, true, nullptr);
    arrows.use_arrow_style();
    EXPECT_TRUE(arrows.header_button->styleSheet().contains("icon_arrow_up_2.png"));
}

TEST(qt_widget_fold, folds_the_enclosing_row_and_restores_it)
{
    // The sleep function is global, so the old one is kept and put back at the end for the tests
    // that follow.
    const auto previous = ov::qt::animation_sleep;
    ov::qt::animation_sleep = [](int) {};
    QWidget host;
    host.resize(300, 400);
    auto* outer = new ov::qt::layout(&host, 1, false);
    auto* fold = new ov::qt::widget_fold("Title", nullptr, 0.2, 25);
    ov::qt::cell c(fold);
    // The height the row has while open, and the one unfolding must bring back.
    c.apply_stylesheet({ov::qt::row_height(150)});
    outer->add(c);
    outer->add(ov::qt::cell(new QWidget));
    QTest::qWait(5); // the queued content-height calls
    EXPECT_EQ(fold->fold_layout->cells.at({0, 1}).height, 150);
    EXPECT_EQ(fold->button->text(), "fold");

    QSignalSpy folded(fold, &ov::qt::widget_fold::folded);
    fold->button->click();
    EXPECT_EQ(fold->button->text(), "unfold");
    EXPECT_EQ(outer->row_heights[0], 25);
    // The open height is stored on folding, as the row itself now holds only 25.
    EXPECT_EQ(fold->open_height, 150);
    ASSERT_EQ(folded.count(), 1);
    EXPECT_FALSE(folded.takeFirst().at(0).toBool());
    fold->button->click();
    EXPECT_EQ(fold->button->text(), "fold");
    EXPECT_EQ(outer->row_heights[0], 150);
    ASSERT_EQ(folded.count(), 1);
    EXPECT_TRUE(folded.takeFirst().at(0).toBool());
    ov::qt::animation_sleep = previous;
}

TEST(qt_widget_fold, outside_a_layout_only_changes_state)
{
    auto* button = new QPushButton("mine");
    ov::qt::widget_fold fold("", button, 0.2, 25);
    QSignalSpy folded(&fold, &ov::qt::widget_fold::folded);
    // There is no enclosing row to resize, so only the flag and the signal change.
    button->click();
    EXPECT_TRUE(fold.is_folded);
    EXPECT_EQ(button->text(), "mine"); // not the panel's button
    ASSERT_EQ(folded.count(), 1);
    EXPECT_FALSE(folded.takeFirst().at(0).toBool());
    EXPECT_EQ(fold.fold_layout->count(), 4); // button, title, content and the content's placeholder
}

} // namespace
