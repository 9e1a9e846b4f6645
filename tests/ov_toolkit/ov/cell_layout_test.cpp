/*
 * Tests a grid layout in which a cell carries its widget, placement rules and a backdrop widget.
 * Cells are styled through properties, placed by add() or insert(), and the layout keeps its own
 * copies in a map together with column widths and row heights; geometry follows from these in
 * setGeometry(). A static registry leads from a widget back to its stored cell, which animations
 * and signals rely on. Some layouts are installed on a host and owned by it, while others live on
 * the stack to check the grid alone or what their destruction leaves behind.
 */
#include "ov/cell_layout.h"

#include "ov/exception.h"
#include "support/test_support.h"

#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

using ov::qt::cell;
using ov::qt::layout;

// The grid as "column,row:w" for widget cells (w = the widget's object name), "P" for placeholders and "F"
// for fillers, in stored order.
std::string grid(const layout& l)
{
    std::string out;
    // The map is ordered row by row, although the text names the column first.
    for (const auto& [at, c] : l.cells) {
        out += std::to_string(at.column) + "," + std::to_string(at.row) + ":";
        out += c.placeholder ? "P" : c.held ? c.held->objectName().toStdString() : "F";
        out += " ";
    }
    return out;
}

// The parent owns the widget, so it outlives the stack layouts and is deleted with its host.
QWidget* named(QWidget* parent, const char* name)
{
    auto* w = new QWidget(parent);
    w->setObjectName(name);
    return w;
}

TEST(cell_layout, qt_item_calls_are_refused)
{
    QWidget host;
    auto* l = new layout(&host, 1, false);
    l->add(cell(named(&host, "a")));
    vexora_test::capture_stream err(std::cerr);
    try {
        // The new widget has the host as parent, so it is freed even though the call throws.
        l->addWidget(new QWidget(&host));
        FAIL() << "no exception";
    } catch (const ov::exception& e) {
        EXPECT_STREQ(e.what(), "This layout works different. Use add() instead.");
    }
    // Returns null and removes nothing, so the count stays at 1.
    EXPECT_EQ(l->takeAt(0), nullptr);
    EXPECT_EQ(l->count(), 1);
}

TEST(cell_layout, placement)
{
    QWidget host;
    {
        // One column: each further cell starts a new row.
        layout l(1, false);
        for (const char* n : {"a", "b", "c"})
            l.add(cell(named(&host, n)));
        EXPECT_EQ(grid(l), "0,0:a 0,1:b 0,2:c ");
    }
    {
        // A column count of 0 sets no limit, so the cells continue along one row.
        layout l(0, false);
        for (const char* n : {"a", "b", "c"})
            l.add(cell(named(&host, n)));
        EXPECT_EQ(grid(l), "0,0:a 1,0:b 2,0:c ");
    }
    {
        layout l(2, false);
        l.add(cell(named(&host, "x")));
        cell y(named(&host, "y"));
        // y starts in column 1 of a two-column grid and spans two, so it reaches column 2 and the
        // grid grows to three columns. The second slot is held by a placeholder.
        y.apply_stylesheet({ov::qt::column_span(2)});
        l.add(y);
        // add() writes the chosen position back into the cell it was given, besides storing a
        // copy.
        EXPECT_EQ(y.column, 1);
        EXPECT_EQ(y.row, 0);
        l.add(cell(named(&host, "z")));
        // The new row is completed by the next fill.
        EXPECT_EQ(grid(l), "0,0:x 1,0:y 2,0:P 0,1:z ");
        EXPECT_EQ(l.column_widths.size(), 3u);
        // Placeholders count, fillers do not; items come row by row.
        l.add(cell(named(&host, "t")));
        EXPECT_EQ(grid(l), "0,0:x 1,0:y 2,0:P 0,1:z 1,1:t 2,1:F ");
        // x, y, the placeholder, z and t make five. The filler at (2,1) is left out, so index 5 is
        // already past the end.
        EXPECT_EQ(l.count(), 5);
        EXPECT_EQ(l.itemAt(1)->widget()->objectName(), "y");
        EXPECT_TRUE(static_cast<cell*>(l.itemAt(2))->placeholder);
        EXPECT_EQ(l.itemAt(4)->widget()->objectName(), "t");
        EXPECT_EQ(l.itemAt(5), nullptr);
        EXPECT_EQ(l.itemAt(-1), nullptr);
    }
    {
        layout l(3, false);
        cell a(named(&host, "a"));
        // Ends the row after a although three columns are allowed, so b opens row 1.
        a.apply_stylesheet({&ov::qt::line_break});
        l.add(a);
        l.add(cell(named(&host, "b")));
        EXPECT_EQ(grid(l), "0,0:a 0,1:b ");
    }
    {
        // Vertical fill runs down the column and wraps into the next.
        layout l(2, true);
        for (const char* n : {"a", "b", "c"})
            l.add(cell(named(&host, n)));
        EXPECT_EQ(grid(l), "0,0:a 1,0:c 0,1:b ");
    }
}

TEST(cell_layout, shares_free_space_and_places_by_insets_and_margins)
{
    QWidget host;
    host.resize(300, 100);
    auto* l = new layout(&host, 3, false);
    QWidget* a = named(&host, "a");
    QWidget* b = named(&host, "b");
    QWidget* c = named(&host, "c");
    l->add(cell(a));
    cell fixed(b);
    // Of the host's 300 pixels this column takes 100 and the other two share the remaining 200.
    // The width of 40 applies to the widget inside the column.
    fixed.apply_stylesheet({ov::qt::column_width(100), ov::qt::width(40)});
    l->add(fixed);
    cell stretch(c);
    stretch.apply_stylesheet({ov::qt::left(5), ov::qt::right(5), ov::qt::margin(2, 2, 2, 2)});
    l->add(stretch);
    // The rectangle passed in is empty, yet the cells fill 300 × 100: the size comes from the
    // host.
    l->setGeometry(QRect());
    EXPECT_EQ(a->geometry(), QRect(0, 0, 100, 100));
    EXPECT_EQ(b->geometry(), QRect(100 + 50 - 20, 0, 40, 100)); // centred in its 100-pixel slot
    // The slot starts at 200. The inset of 5 and the margin of 2 give x = 207 and a width of 100 -
    // 10 - 4 = 86; vertically the margin alone counts, 100 - 4 = 96.
    EXPECT_EQ(c->geometry(), QRect(200 + 7, 2, 86, 96));
    const QWidget* backdrop = l->cells.at({2, 0}).backdrop;
    // The backdrop follows the insets but not the margins, so it also lies behind the margin
    // around the widget.
    EXPECT_EQ(backdrop->geometry(), QRect(205, 0, 90, 100));
    EXPECT_EQ(backdrop->parentWidget(), &host);
    EXPECT_EQ(a->parentWidget(), &host);

    // Fixed size with one inset, and the widget's offset.
    cell r(named(&host, "r"));
    r.apply_stylesheet({ov::qt::fixed_size(30, 10), ov::qt::right(4), ov::qt::bottom(1), ov::qt::offset(3, 2)});
    l->add(r);
    l->relayout();
    // Two automatic rows of 50 now.
    EXPECT_EQ(r.held->geometry(), QRect(100 - 30 - 4 + 3, 50 + 50 - 10 - 1 + 2, 30, 10));
}

TEST(cell_layout, stops_after_five_passes_at_one_size)
{
    QWidget host;
    host.resize(100, 100);
    auto* l = new layout(&host, 1, false);
    QWidget* a = named(&host, "a");
    l->add(cell(a));
    int passes = 0;
    for (int i = 0; i < 8; ++i) {
        // Moving the widget away makes a pass visible: it is back at the origin if the layout ran
        // and still at (50, 50) if not.
        a->move(50, 50);
        l->setGeometry(QRect());
        passes += a->pos() == QPoint(0, 0);
    }
    // Eight calls at one size place the widget five times; the limit stops a layout that keeps
    // triggering itself.
    EXPECT_EQ(passes, 5);
    // One pixel of difference counts as a new size and allows passes again.
    host.resize(101, 100);
    a->move(50, 50);
    l->setGeometry(QRect());
    EXPECT_EQ(a->pos(), QPoint(0, 0));
}

TEST(cell_layout, sizes_and_empty_columns)
{
    layout l(2, false);
    l.column_widths = {0, 50};
    l.row_heights = {30};
    // An automatic column, stored as 0, adds 20 to the size hint and nothing to the minimum: 20 +
    // 50 = 70 against 50.
    EXPECT_EQ(l.sizeHint(), QSize(70, 30));
    EXPECT_EQ(l.minimumSize(), QSize(50, 30));

    // Rows without columns place nothing.
    QWidget host;
    host.resize(50, 50);
    auto* rows_only = new layout(&host, 1, false);
    QWidget* w = named(&host, "w");
    w->move(9, 9);
    rows_only->insert(cell(w), 0, 0, true);
    // Leaves a row with a widget but no column, a state in which the free width has nothing to be
    // shared among.
    rows_only->column_widths.clear();
    rows_only->setGeometry(QRect());
    EXPECT_EQ(w->pos(), QPoint(9, 9));
}

TEST(cell_layout, style_merges_flat_declarations_sorted_by_name)
{
    struct row {
        QString sheet, added, expected;
    };
    // In the fourth row an empty value, an empty name and a piece without a colon are dropped. In
    // the last, the split is at the first colon, so "url:a:b" is the name url with the value a:b.
    const row rows[] = {
        {"margin:1px;color:blue;", "color:red;", "color:red;margin:1px;"},
        // The old sheet's last declaration does not run into the new one.
        {"margin:1px;color:blue", "color:red;", "color:red;margin:1px;"},
        {"", "b:2;a:1;x:;:y;c", "a:1;b:2;"},
        {"font:12px \"Free Sans\";", "url:a:b", "font:12px \"Free Sans\";url:a:b;"},
    };
    for (const row& r : rows) {
        QLabel w;
        w.setStyleSheet(r.sheet);
        cell c(&w);
        c.apply_stylesheet({ov::qt::style(r.added)});
        EXPECT_EQ(w.styleSheet(), r.expected) << r.sheet.toStdString();
        // This cell never entered a layout and its label has no parent, so the test frees the
        // backdrop itself.
        delete c.backdrop;
    }

    QLabel w;
    w.setStyleSheet("color:red;");
    cell c(&w);
    c.backdrop->setStyleSheet("x:1;");
    // Works on the backdrop, not on the widget, and adds to the declarations already there.
    c.apply_stylesheet({&ov::qt::transparent});
    EXPECT_EQ(w.styleSheet(), "color:red;");
    EXPECT_EQ(c.backdrop->styleSheet(), "x:1;background-color:none;background-image:none;");
    delete c.backdrop;

    // Selectors keep their blocks in the written form.
    ov::qt::stylesheet sheet;
    sheet.blocks["QLabel"]["b"] = "2";
    sheet.blocks["QLabel"]["a"] = "1";
    // Declarations without a selector are written first, although they were set after the block.
    sheet.set("z:0");
    EXPECT_EQ(sheet.text(), "z:0;QLabel{a:1;b:2;}\n");
}

TEST(cell_layout, properties_share_their_payload)
{
    cell c;
    // Calling a property stores its argument in the one object of that name. A braced list is
    // evaluated left to right, so 30 is the last value written.
    c.apply_stylesheet({ov::qt::row_height(10), ov::qt::row_height(30)});
    EXPECT_EQ(c.row_height, 30);
    // Four values run top, right, bottom, left as in CSS. The lists are applied in order, and the
    // later top(9) replaces that side alone.
    c.apply_stylesheet({ov::qt::position(1, 2, 3, 4)}, {ov::qt::margin(5, 6, 7, 8)}, {ov::qt::top(9)});
    EXPECT_EQ((std::vector<float>{c.top, c.right, c.bottom, c.left}), (std::vector<float>{9, 2, 3, 4}));
    EXPECT_EQ((std::vector<float>{c.margin_top, c.margin_right, c.margin_bottom, c.margin_left}),
              (std::vector<float>{5, 6, 7, 8}));
    // An id that no property uses is ignored, even with a payload.
    ov::qt::cell_property unknown;
    unknown(99);
    c.apply_stylesheet({&unknown});
    EXPECT_EQ(c.row_height, 30);
    EXPECT_LT(ov::qt::position.id.id, ov::qt::widget_size_reserved.id.id);

    QWidget w;
    w.resize(33, 44);
    cell sized(&w);
    // Takes over the widget's current size of 33 × 44 as the cell's fixed size and also reserves
    // 33 for the column.
    sized.apply_stylesheet({&ov::qt::widget_size_reserved, &ov::qt::hidden, &ov::qt::disabled});
    EXPECT_EQ(sized.width, 33);
    EXPECT_EQ(sized.height, 44);
    EXPECT_EQ(sized.first_column_width, 33);
    EXPECT_TRUE(w.isHidden());
    EXPECT_FALSE(w.isEnabled());
    delete c.backdrop;
    delete sized.backdrop;
}

TEST(cell_layout, animations_step_the_row_and_end_at_the_target)
{
    QWidget host;
    host.resize(100, 300);
    auto* l = new layout(&host, 1, false);
    QWidget* a = named(&host, "a");
    cell c(a);
    c.apply_stylesheet({ov::qt::row_height(100)});
    l->add(c);
    l->add(cell(named(&host, "b")));
    std::vector<int> heights, sleeps, b_tops;
    const auto previous = ov::qt::animation_sleep;
    // Replaces the real pause, so the animation finishes at once and every step can be recorded.
    // The function is global and captures locals of this test, so it must be restored at the end.
    ov::qt::animation_sleep = [&](int us) {
        heights.push_back(l->row_heights[0]);
        sleeps.push_back(us);
        b_tops.push_back(l->cells.at({0, 1}).held->y());
    };
    // add() stored a copy, so the animation has to start from that cell and not from c, which the
    // layout does not know.
    cell* stored = layout::cell_of(a);
    ASSERT_NE(stored, nullptr);
    stored->animate_height(20, 0.3f);
    // 0.3 s in pauses of 40 ms is 7.5, which comes out as 8 steps; the distance of 80 then gives
    // 10 pixels a step.
    EXPECT_EQ(heights, (std::vector<int>{90, 80, 70, 60, 50, 40, 30, 20}));
    EXPECT_EQ(b_tops, heights); // each step is laid out
    EXPECT_EQ(sleeps, std::vector<int>(8, 40000));
    EXPECT_EQ(l->row_heights[0], 20);

    heights.clear();
    // With no duration there are no steps or pauses, but the target is still set and laid out.
    stored->animate_height(75, 0);
    EXPECT_TRUE(heights.empty());
    EXPECT_EQ(l->row_heights[0], 75);
    EXPECT_EQ(l->cells.at({0, 1}).held->y(), 75);

    stored->animate_width(40, 0.1f);
    EXPECT_EQ(l->column_widths[0], 40);
    ov::qt::animation_sleep = previous;
}

TEST(cell_layout, registry_follows_cells_and_widgets)
{
    QWidget host;
    QWidget* a = named(&host, "a");
    QWidget* b = named(&host, "b");
    {
        layout l(2, false);
        l.add(cell(a));
        l.add(cell(b));
        ASSERT_EQ(layout::cell_of(a), &l.cells.at({0, 0}));
        // A spanning cell put over a's slot replaces a, and its placeholder replaces b.
        cell wide(named(&host, "w"));
        wide.apply_stylesheet({ov::qt::column_span(2)});
        // The span needs both slots of the row. The cells it displaces leave the registry, while
        // their widgets live on with the host.
        l.insert(wide, 0, 0, false);
        EXPECT_EQ(grid(l), "0,0:w 1,0:P ");
        EXPECT_EQ(layout::cell_of(a), nullptr);
        EXPECT_EQ(layout::cell_of(b), nullptr);
        EXPECT_EQ(layout::cell_of(wide.held), &l.cells.at({0, 0}));
        // Puts a back in, so the layout has a registered widget when it goes out of scope.
        l.insert(cell(a), 0, 1, true);
    }
    // Gone with its layout.
    EXPECT_EQ(layout::cell_of(a), nullptr);
    // The entry has to be erased, not merely set to null, or the registry would keep the keys of
    // widgets that may be gone.
    EXPECT_EQ(layout::cells_by_widget.count(a), 0u);

    // A destroyed widget is no longer placed.
    host.resize(50, 50);
    auto* l = new layout(&host, 1, false);
    QWidget* gone = named(&host, "gone");
    l->add(cell(gone));
    // Deletes the widget while its cell is still stored; the next pass must not touch it and the
    // cell no longer counts as an item.
    delete gone;
    l->setGeometry(QRect());
    EXPECT_EQ(l->count(), 0);
}

TEST(cell_layout, signals_report_their_cell)
{
    QWidget host;
    auto* l = new layout(&host, 1, false);
    auto* button = new QPushButton(&host);
    l->add(cell(new QLabel(&host)));
    l->add(cell(button));
    const ov::qt::cell* seen = nullptr;
    // sender_cell is read inside the handler, since it tells which cell's signal is being handled.
    l->connect_signal(button, &QPushButton::clicked, [&] { seen = layout::sender_cell; });
    // Calling an empty std::function throws, so the click below also shows that an empty handler
    // is skipped.
    l->connect_signal(button, &QPushButton::clicked, std::function<void()>());
    button->click();
    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(seen->row, 1);
    // The pointer leads to the cell stored in the layout, not to the temporary passed to add().
    EXPECT_EQ(seen, &l->cells.at({0, 1}));
}

} // namespace
