/*
 * Places widgets in a grid whose columns and rows have a size in pixels or, at 0, an equal share
 * of the space left. Property objects write settings into a cell; add() or insert() copies the
 * cell into the slot map, and fill() covers spanned slots and holes. setGeometry() turns the two
 * size tables and the cell settings into widget and backdrop geometry. Animations change table
 * entries step by step and force passes through relayout(), blocking the caller until they end. A
 * static map shared by the layouts leads from a widget to its stored cell.
 */
#include "ov/cell_layout.h"

#include "ov/array.h"
#include "ov/exception.h"
#include "ov/split.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <ctime>
#include <set>

namespace ov::qt {

// Created in this order, so their ids follow it.
cell_property position(cell_property::kind::position);
cell_property top(cell_property::kind::top);
cell_property bottom(cell_property::kind::bottom);
cell_property left(cell_property::kind::left);
cell_property right(cell_property::kind::right);
cell_property margin(cell_property::kind::margin);
cell_property margin_top(cell_property::kind::margin_top);
cell_property margin_bottom(cell_property::kind::margin_bottom);
cell_property margin_left(cell_property::kind::margin_left);
cell_property margin_right(cell_property::kind::margin_right);
cell_property width(cell_property::kind::width);
cell_property height(cell_property::kind::height);
cell_property fixed_size(cell_property::kind::fixed_size);
cell_property style(cell_property::kind::style);
cell_property backdrop_style(cell_property::kind::backdrop_style);
cell_property transparent(cell_property::kind::transparent);
cell_property row_height(cell_property::kind::row_height);
cell_property row_span(cell_property::kind::row_span);
cell_property column_span(cell_property::kind::column_span);
cell_property column_width(cell_property::kind::column_width);
cell_property hidden(cell_property::kind::hidden);
cell_property disabled(cell_property::kind::disabled);
cell_property first_column_width(cell_property::kind::first_column_width);
cell_property line_break(cell_property::kind::line_break);
cell_property offset_x(cell_property::kind::offset_x);
cell_property offset_y(cell_property::kind::offset_y);
cell_property offset(cell_property::kind::offset);
cell_property widget_size(cell_property::kind::widget_size);
cell_property widget_size_reserved(cell_property::kind::widget_size_reserved);

// A signal makes nanosleep return early with the remaining time in `left`, and the loop sleeps on
// for that rest. An argument of 40000 gives 0 s and 40,000,000 ns.
std::function<void(int)> animation_sleep = [](int microseconds) {
    timespec left{microseconds / 1000000, long(microseconds % 1000000) * 1000};
    while (nanosleep(&left, &left) == -1 && errno == EINTR) {
    }
};

std::map<QWidget*, cell*> layout::cells_by_widget;
cell* layout::sender_cell = nullptr;

// Writes into the property object itself and returns its address. Two calls of one property before
// the list is applied therefore leave both entries with the values of the later call.
cell_property* cell_property::operator()(int a)
{
    values[0] = a;
    return this;
}

cell_property* cell_property::operator()(int a, int b)
{
    values[0] = a;
    values[1] = b;
    return this;
}

cell_property* cell_property::operator()(int a, int b, int c, int d)
{
    values[0] = a;
    values[1] = b;
    values[2] = c;
    values[3] = d;
    return this;
}

cell_property* cell_property::operator()(const QString& t)
{
    text = t;
    return this;
}

// ---- stylesheet

void stylesheet::set(const std::string& text)
{
    // Declarations go to the block without a selector. The text is expected to be flat name:value
    // pairs, as braces get no special treatment.
    std::map<std::string, std::string>& block = blocks[""];
    // Segments are views into the text; the last one runs to its end.
    std::vector<array<const char>> segments;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(';', start);
        if (end == std::string::npos)
            end = text.size();
        segments.emplace_back(text.data() + start, int(end - start));
        // Without a closing ";" `end` is the text's size, so `start` moves past it and the loop
        // ends.
        start = end + 1;
    }
    for (const array<const char>& segment : segments) {
        const std::vector<std::string> parts = ov::split(std::string(segment.data(), segment.size()), ':', 1);
        if (parts.size() < 2 || parts[0].empty() || parts[1].empty())
            continue;
        // A repeated name keeps its last value: "color:red;color:blue" leaves only blue.
        block[parts[0]] = parts[1];
    }
}

std::string stylesheet::text() const
{
    std::string out;
    for (const auto& [selector, block] : blocks) {
        if (block.empty())
            continue;
        if (!selector.empty())
            out += selector + "{";
        // The map yields names sorted, not in input order, so a shorthand such as border comes
        // before border-width and does not reset it.
        for (const auto& [name, value] : block)
            out += name + ":" + value + ";";
        if (!selector.empty())
            out += "}\n";
    }
    return out;
}

void stylesheet::apply(QWidget* widget) const
{
    widget->setStyleSheet(QString::fromUtf8(text().c_str()));
}

// ---- cell

cell::cell(QWidget* widget) : backdrop(new QWidget), held(widget) {}

void cell::apply_stylesheet(const property_list& list)
{
    for (cell_property* p : list)
        if (p != nullptr)
            apply(*p);
}

// The lists are applied in turn, so where two of them set the same field the later list wins.
void cell::apply_stylesheet(const property_list& a, const property_list& b, const property_list& c)
{
    apply_stylesheet(a);
    apply_stylesheet(b);
    apply_stylesheet(c);
}

void cell::apply(const cell_property& p)
{
    using k = cell_property::kind;
    const int* v = p.values;
    switch (p.what) {
    case k::position:
        // The order is that of CSS, clockwise from the top: position(1, 2, 3, 4) gives right 2 and
        // left 4.
        top = float(v[0]), right = float(v[1]), bottom = float(v[2]), left = float(v[3]);
        break;
    case k::top: top = float(v[0]); break;
    case k::bottom: bottom = float(v[0]); break;
    case k::left: left = float(v[0]); break;
    case k::right: right = float(v[0]); break;
    case k::margin:
        margin_top = float(v[0]), margin_right = float(v[1]), margin_bottom = float(v[2]), margin_left = float(v[3]);
        break;
    case k::margin_top: margin_top = float(v[0]); break;
    case k::margin_bottom: margin_bottom = float(v[0]); break;
    case k::margin_left: margin_left = float(v[0]); break;
    case k::margin_right: margin_right = float(v[0]); break;
    case k::width: width = float(v[0]); break;
    case k::height: height = float(v[0]); break;
    case k::fixed_size:
        width = float(v[0]), height = float(v[1]);
        if (held)
            held->setFixedSize(v[0], v[1]);
        break;
    case k::style:
        if (held) {
            // A sheet whose last declaration lacks its ";" must not run into the first new one.
            QString old = held->styleSheet();
            if (!old.isEmpty() && !old.endsWith(';'))
                old += ';';
            // Parsing old and new text together replaces repeated names, so applying a style again
            // does not lengthen the sheet.
            stylesheet sheet;
            sheet.blocks[""];
            sheet.set((old + p.text).toUtf8().toStdString());
            sheet.apply(held);
        }
        break;
    case k::backdrop_style:
        // Plain concatenation, unlike the style case: a text must end in ";" if another is to
        // follow it.
        if (backdrop)
            backdrop->setStyleSheet(backdrop->styleSheet() + p.text);
        break;
    case k::transparent:
        if (backdrop)
            backdrop->setStyleSheet(backdrop->styleSheet() + "background-color:none;background-image:none;");
        break;
    case k::row_height: row_height = v[0]; break;
    case k::row_span: row_span = v[0]; break;
    case k::column_span: column_span = v[0]; break;
    case k::column_width: column_width = v[0]; break;
    case k::hidden:
        // This counts as an explicit hide, which adopt() recognises and keeps when it changes the
        // widget's parent.
        if (held)
            held->setVisible(false);
        break;
    case k::disabled:
        if (held)
            held->setEnabled(false);
        break;
    case k::first_column_width: first_column_width = v[0]; break;
    case k::line_break: line_break = true; break;
    case k::offset_x: offset_x = v[0]; break;
    case k::offset_y: offset_y = v[0]; break;
    case k::offset: offset_x = v[0], offset_y = v[1]; break;
    case k::widget_size:
    case k::widget_size_reserved:
        if (held) {
            // Takes the widget's size at this moment; later resizes are not followed. The reserved
            // variant also makes the cell's first column as wide as the widget, which shifts only
            // the cells after it in the same row.
            width = float(held->width());
            height = float(held->height());
            if (p.what == k::widget_size_reserved)
                first_column_width = held->width();
        }
        break;
    case k::none: break;
    }
}

void cell::set_insets(float v)
{
    // place() treats 0 and above as a set inset and a negative value as none.
    left = right = top = bottom = v;
}

void cell::set_margins(float v)
{
    margin_left = margin_right = margin_top = margin_bottom = v;
}

// Finds the size table and the entry an animation changes. A cell without a slot of its own uses
// the layout's last placed one, and null means there is nothing to animate. A table that is too
// short is extended with 0, the automatic size.
std::vector<int>* cell::animated_table(bool rows, int& index)
{
    if (layout == nullptr)
        return nullptr;
    std::vector<int>& table = rows ? layout->row_heights : layout->column_widths;
    index = rows ? row : column;
    if (index < 0)
        index = rows ? layout->last_row : layout->last_column;
    if (index < 0)
        return nullptr;
    if (int(table.size()) < index + 1)
        table.resize(index + 1, 0);
    return &table;
}

namespace {

// One forced layout pass of the animations (a window resize by one pixel and back would do this under a
// window manager that honours it; here the layout is laid out directly), then an optional repaint.
void step_pass(qt::layout* l, bool repaint)
{
    l->relayout();
    if (!repaint)
        return;
    // repaint() draws at once. The animation holds the GUI thread, so a merely scheduled update
    // would not show before it ended.
    if (QWidget* w = l->parentWidget())
        w->window()->repaint();
}

// In single precision throughout: 0.3 s in 7.5 steps is then 40000 µs, not 39999.
int sleep_microseconds(float seconds, float steps)
{
    return int(seconds / steps * 1000000.0f);
}

} // namespace

// Moves one table entry to the target at 25 steps a second. From 140 to 40 in 0.5 s, d is 100,
// steps 12.5 and step 8: the entry runs 132, 124 and so on to 44, the next value 36 lies past the
// target and ends the loop, and 40 is set. With zero or negative seconds the target is set at
// once.
void cell::animate_table(bool rows, int target, float seconds)
{
    int index = 0;
    std::vector<int>* table = animated_table(rows, index);
    if (table == nullptr)
        return;
    // The reference holds through the passes because setGeometry() resizes no table. An automatic
    // entry starts from 0, not from the size it is shown with.
    int& value = (*table)[index];
    const int d = value - target;
    if (d == 0)
        return;
    const float steps = seconds * 25;
    if (seconds > 0 && steps > 0) {
        // Truncation can make the step 0: 10 pixels in 1 s are 0.4 a step, so the entry stands
        // still until the final assignment.
        const int step = int(std::trunc(float(d) / seconds / 25));
        for (int i = 0; float(i) < steps; ++i) {
            value -= step;
            if ((d > 0 && value < target) || (d < 0 && value > target))
                break;
            step_pass(layout, rows);
            animation_sleep(sleep_microseconds(seconds, steps));
        }
    }
    value = target;
    step_pass(layout, rows);
}

void cell::animate_height(int target, float seconds)
{
    animate_table(true, target, seconds);
}

void cell::animate_width(int target, float seconds)
{
    animate_table(false, target, seconds);
}

void cell::animate_size(int target_width, int target_height, float seconds)
{
    int c = 0, r = 0;
    std::vector<int>* columns = animated_table(false, c);
    std::vector<int>* rows = animated_table(true, r);
    if (columns == nullptr || rows == nullptr)
        return;
    const int dw = (*columns)[c] - target_width, dh = (*rows)[r] - target_height;
    if (dw == 0 || dh == 0)
        return;
    const float steps = seconds * 25;
    if (steps > 0) {
        const int step_w = int(std::trunc(float(dw) / seconds / 25));
        const int step_h = int(std::trunc(float(dh) / seconds / 25));
        for (int i = 0; float(i) < steps; ++i) {
            (*columns)[c] -= step_w;
            (*rows)[r] -= step_h;
            const bool past_w = (dw > 0 && (*columns)[c] < target_width) || (dw < 0 && (*columns)[c] > target_width);
            const bool past_h = (dh > 0 && (*rows)[r] < target_height) || (dh < 0 && (*rows)[r] > target_height);
            // The first axis to pass its target ends the loop for both; the assignments below then
            // bring each to its exact target.
            if (past_w || past_h)
                break;
            step_pass(layout, true);
            animation_sleep(sleep_microseconds(seconds, steps));
        }
    }
    (*columns)[c] = target_width;
    (*rows)[r] = target_height;
    step_pass(layout, true);
}

// ---- layout

layout::layout(QWidget* parent, int wrap_count_, bool vertical_) : QLayout(parent), vertical(vertical_), wrap_count(wrap_count_)
{
}

layout::layout(int wrap_count_, bool vertical_) : QLayout(), vertical(vertical_), wrap_count(wrap_count_) {}

layout::~layout()
{
    // These entries point into this layout's own cells and would dangle after it is gone.
    for (auto it = cells_by_widget.begin(); it != cells_by_widget.end();)
        it = it->second->layout == this ? cells_by_widget.erase(it) : std::next(it);
    if (sender_cell != nullptr && sender_cell->layout == this)
        sender_cell = nullptr;
    // Backdrops that no pass has placed have no owner but us.
    std::set<QWidget*> orphans;
    // The same backdrop can be listed several times, since the placeholders of one fill share
    // theirs; the set has it deleted once.
    for (const QPointer<QWidget>& b : backdrops)
        if (b && b->parent() == nullptr)
            orphans.insert(b.data());
    for (QWidget* b : orphans)
        delete b;
}

cell* layout::cell_of(QWidget* widget)
{
    // An entry counts only while its cell still holds that very widget.
    const auto it = cells_by_widget.find(widget);
    if (it == cells_by_widget.end() || it->second->held != widget)
        return nullptr;
    return it->second;
}

void layout::adopt(QWidget* widget)
{
    QWidget* parent = parentWidget();
    // Layout passes come through here again for placed widgets and backdrops, so one already
    // adopted leaves with its visibility untouched.
    if (widget->parentWidget() == parent)
        return;
    // setParent hides the widget; one the caller had not hidden is shown again in a parent already showing.
    const bool hide = widget->isHidden() && widget->testAttribute(Qt::WA_WState_ExplicitShowHide);
    widget->setParent(parent);
    if (!hide && parent != nullptr && parent->isVisible())
        widget->show();
}

void layout::advance_cursor()
{
    // `along` is the direction being filled: columns normally, rows when vertical. With wrap_count
    // 3 a horizontal layout visits (column, row) (0,0), (1,0), (2,0), (0,1); a wrap_count of 0
    // never wraps.
    int& along = vertical ? cursor_row : cursor_column;
    int& across = vertical ? cursor_column : cursor_row;
    ++along;
    if (wrap_count != 0 && along >= wrap_count) {
        ++across;
        along = 0;
    }
}

bool layout::occupied(int column, int row) const
{
    // A filler has neither a widget nor the placeholder mark, so add() may take its slot.
    const auto it = cells.find({column, row});
    return it != cells.end() && (it->second.placeholder || it->second.held);
}

void layout::store(cell& c, int column, int row)
{
    // The caller's object receives the layout and position too, so it can start animations later
    // although the layout keeps a copy.
    c.layout = this;
    c.column = column;
    c.row = row;
    auto it = cells.find({column, row});
    if (it != cells.end()) {
        // The cell it replaces is no longer placed, so it no longer stands for its widget.
        if (QWidget* old = it->second.held; old != nullptr) {
            const auto entry = cells_by_widget.find(old);
            // The widget may already stand in another cell, and that newer entry must survive.
            if (entry != cells_by_widget.end() && entry->second == &it->second)
                cells_by_widget.erase(entry);
        }
        it->second = c;
    } else {
        it = cells.emplace(grid_position{column, row}, c).first;
    }
    // Listed even if the cell is replaced later, because the destructor looks here for backdrops
    // without a parent.
    if (c.backdrop)
        backdrops.push_back(c.backdrop);
    if (QWidget* w = it->second.held)
        cells_by_widget[w] = &it->second;
}

void layout::grow_tables(int column, int row)
{
    // The tables only grow here, and a new entry of 0 is sized automatically.
    if (int(column_widths.size()) < column + 1)
        column_widths.resize(column + 1, 0);
    if (int(row_heights.size()) < row + 1)
        row_heights.resize(row + 1, 0);
}

void layout::add(cell& c)
{
    if (QWidget* w = c.widget())
        adopt(w);
    c.layout = this;
    // insert() does not move the cursor, so the slot left free by the last add() may have been
    // taken since.
    while (occupied(cursor_column, cursor_row))
        advance_cursor();
    const int column = cursor_column, row = cursor_row;
    store(c, column, row);
    fill();
    // Set after fill(), whose own insert() calls overwrite both with the slots they fill.
    last_column = column;
    last_row = row;
    grow_tables(column, row);
    // This sizes the entire column, so the latest cell added with a positive width decides.
    if (c.column_width > 0)
        column_widths[column] = c.column_width;
    if (c.row_height > 0)
        row_heights[row] = c.row_height;
    // A line break starts the next row, or the next column when vertical, whatever wrap_count
    // says.
    if (c.line_break) {
        if (vertical) {
            ++cursor_column;
            cursor_row = 0;
        } else {
            ++cursor_row;
            cursor_column = 0;
        }
    } else {
        advance_cursor();
    }
    while (occupied(cursor_column, cursor_row))
        advance_cursor();
}

void layout::insert(cell& c, int column, int row, bool skip_fill)
{
    if (QWidget* w = c.widget())
        adopt(w);
    // Replaces whatever the slot holds and leaves the cursor alone. Unlike add(), this method does
    // not copy the cell's column_width and row_height into the tables.
    store(c, column, row);
    // fill() itself inserts with skip_fill set, so it is not started again from within its own
    // loops.
    if (!skip_fill)
        fill();
    grow_tables(column, row);
    last_column = column;
    last_row = row;
}

bool layout::is_placeholder(int column, int row) const
{
    const auto it = cells.find({column, row});
    return it != cells.end() && it->second.placeholder;
}

void layout::fill()
{
    // Placeholders over the slots that spanning cells cover; all of one fill share one backdrop. A slot that
    // already holds a placeholder keeps it.
    std::vector<grid_position> covered;
    // Slots are collected first because insert() adds to `cells`, which this loop is walking. A
    // cell at (0,0) with column_span 3 covers (1,0) and (2,0); another cell standing in a covered
    // slot is replaced.
    for (const auto& [at, c] : cells)
        for (int i = 0; i < c.column_span; ++i)
            for (int j = 0; j < c.row_span; ++j)
                if ((i != 0 || j != 0) && !is_placeholder(at.column + i, at.row + j))
                    covered.push_back({at.column + i, at.row + j});
    if (!covered.empty()) {
        cell placeholder;
        placeholder.placeholder = true;
        for (const grid_position& at : covered) {
            cell copy = placeholder;
            insert(copy, at.column, at.row, true);
        }
    }
    // Fillers in the holes of the grid the tables span, each with a backdrop of its own.
    for (int column = 0; column < int(column_widths.size()); ++column)
        for (int row = 0; row < int(row_heights.size()); ++row)
            if (cells.find({column, row}) == cells.end()) {
                cell filler;
                insert(filler, column, row, true);
            }
}

void layout::addItem(QLayoutItem* item)
{
    // The item is ours to free (QLayout::addWidget made it for us).
    delete item;
    throw ov::exception("This layout works different. Use add() instead.");
}

QLayoutItem* layout::itemAt(int index) const
{
    if (index < 0)
        return nullptr;
    // Visits the same cells as count(), without fillers, so each index from 0 to count() - 1
    // yields an item.
    for (const auto& [at, c] : cells)
        if (c.placeholder || c.held)
            if (index-- == 0)
                return const_cast<cell*>(&c);
    return nullptr;
}

QLayoutItem* layout::takeAt(int)
{
    // Qt makes the caller the owner of a taken item, but cells live by value inside the map, so
    // none is handed out.
    return nullptr;
}

int layout::count() const
{
    return int(std::count_if(cells.begin(), cells.end(),
                             [](const auto& entry) { return entry.second.placeholder || entry.second.held; }));
}

QSize layout::minimumSize() const
{
    int w = 0, h = 0;
    for (int v : column_widths)
        w += v;
    for (int v : row_heights)
        h += v;
    return {w, h};
}

QSize layout::sizeHint() const
{
    // An automatic entry counts as 20 here and as 0 in minimumSize(): widths {100, 0, 0} give 140
    // and 100.
    int w = 0, h = 0;
    for (int v : column_widths)
        w += v != 0 ? v : 20;
    for (int v : row_heights)
        h += v != 0 ? v : 20;
    return {w, h};
}

void layout::relayout()
{
    // Without the reset, setGeometry() could skip this pass as one repetition too many at an
    // unchanged parent size.
    same_size_passes = 0;
    setGeometry(parentWidget() != nullptr ? parentWidget()->rect() : QRect());
}

namespace {

// Free space and the number of automatic entries of one table; an empty table leaves the whole length.
std::pair<float, int> free_share(const std::vector<int>& table, int length)
{
    // This goes negative when the fixed entries exceed the length; setGeometry() clamps the widget
    // sizes that result.
    float free = float(length);
    int automatic = 0;
    for (int v : table) {
        if (v != 0)
            free -= float(v);
        else
            ++automatic;
    }
    return {free, automatic};
}

// One axis of a cell: start and length of the widget in a slot at `at` of length `slot`.
std::pair<float, float> place(float at, float slot, float fixed, float inset_lo, float inset_hi, float margin_lo,
                              float margin_hi)
{
    // With a fixed length the margins play no part. In a slot at 100 of length 200, a length of 50
    // starts at 110 with only a low inset of 10, at 240 with only a high inset of 10, and centred
    // at 175 with neither.
    if (fixed > 0) {
        if (inset_lo >= 0 && inset_hi < 0)
            return {at + inset_lo, fixed};
        if (inset_lo >= 0)
            return {at, fixed};
        if (inset_hi >= 0)
            return {at + slot - fixed - inset_hi, fixed};
        return {at + 0.5f * slot - 0.5f * fixed, fixed};
    }
    // Without a fixed length the widget stretches. A slot at 0 of length 200 with insets 10 and 20
    // and margins of 5 gives start 15 and length 160.
    float p = at, length = slot;
    if (inset_lo >= 0) {
        p += inset_lo;
        length -= inset_lo;
    }
    if (inset_hi >= 0)
        length -= inset_hi;
    p += margin_lo;
    length -= margin_lo + margin_hi;
    return {p, length};
}

} // namespace

void layout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    QWidget* parent = parentWidget();
    if (parent == nullptr)
        return;
    // The parent's full size is what counts from here on, not `rect`.
    const int W = parent->width(), H = parent->height();
    if (W == last_width && H == last_height) {
        // Resizing children can request further layout passes, so passes at one parent size are
        // limited: four more after the one that saw the size change, then none. Later changes to
        // cells or tables at that size need relayout() to show.
        if (same_size_passes > 3)
            return;
        ++same_size_passes;
    } else {
        same_size_passes = 0;
    }
    last_width = W;
    last_height = H;
    const auto [FW, AC] = free_share(column_widths, W);
    const auto [FH, AR] = free_share(row_heights, H);
    if (row_heights.empty())
        return;
    // A width of 400 with columns {100, 0, 0} leaves 300 for two automatic ones, 150 each. The
    // condition avoids dividing by zero when no entry is automatic.
    const float auto_w = AC > 0 ? FW / float(AC) : 0.0f, auto_h = AR > 0 ? FH / float(AR) : 0.0f;
    // The bounds check serves a span that reaches past the table's end; the columns beyond it get
    // the automatic width.
    auto column_size = [&](int k) {
        return k < int(column_widths.size()) && column_widths[k] != 0 ? float(column_widths[k]) : auto_w;
    };
    auto row_size = [&](int k) { return k < int(row_heights.size()) && row_heights[k] != 0 ? float(row_heights[k]) : auto_h; };
    float y = 0;
    for (int r = 0; r < int(row_heights.size()); ++r) {
        float x = 0;
        for (int c = 0; c < int(column_widths.size()); ++c) {
            const auto it = cells.find({c, r});
            if (it == cells.end())
                continue;
            cell& e = it->second;
            float SW = 0, SH = 0;
            // first_column_width replaces the first column's width for this cell alone; other rows
            // keep the table's value.
            for (int k = 0; k < e.column_span; ++k)
                SW += k == 0 && e.first_column_width > 0 ? float(e.first_column_width) : column_size(c + k);
            for (int k = 0; k < e.row_span; ++k)
                SH += row_size(r + k);
            const auto [px, w] = place(x, SW, e.width, e.left, e.right, e.margin_left, e.margin_right);
            const auto [py, h] = place(y, SH, e.height, e.top, e.bottom, e.margin_top, e.margin_bottom);
            QWidget* widget = e.held;
            if (widget != nullptr) {
                // Offsets are added after placement and move neither the backdrop nor the
                // neighbouring cells.
                widget->move(int(px + float(e.offset_x)), int(py + float(e.offset_y)));
                // Insets and margins can exceed the slot and make the length negative, which is
                // not a valid widget size.
                widget->setFixedSize(std::max(0, int(w)), std::max(0, int(h)));
            }
            if (e.backdrop) {
                // The backdrop also covers the margins: a widget at 15 with width 160 and margins
                // of 5 gets a backdrop at 10 with width 170.
                e.backdrop->move(int(px - e.margin_left), int(py - e.margin_top));
                e.backdrop->setFixedSize(std::max(0, int(w + e.margin_left + e.margin_right)),
                                         std::max(0, int(h + e.margin_top + e.margin_bottom)));
                // A new backdrop has no parent until this call, which also hands its ownership to
                // the parent widget.
                adopt(e.backdrop);
            }
            if (widget != nullptr) {
                adopt(widget);
                // A newly parented child is stacked above its siblings, so the widget is raised
                // only after its backdrop has been adopted; otherwise the backdrop could cover it.
                widget->raise();
                // The width of the whole span is added here, so its placeholders, which hold no
                // widget, must add nothing.
                x += SW;
            }
        }
        y += row_size(r);
    }
}

} // namespace ov::qt
