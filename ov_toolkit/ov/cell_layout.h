#pragma once

#include "ov/packet.h"

#include <QLayout>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace ov::qt {

class layout;

/// A placement rule for a cell, passed by address in property lists. Each rule is one process-wide object
/// whose payload is set by its call operator, which returns the object's address; every entry for one rule in
/// one list therefore carries the payload set last.
class cell_property {
public:
    enum class kind {
        none, position, top, bottom, left, right, margin, margin_top, margin_bottom, margin_left, margin_right,
        width, height, fixed_size, style, backdrop_style, transparent, row_height, row_span, column_span,
        column_width, hidden, disabled, first_column_width, line_break, offset_x, offset_y, offset, widget_size,
        widget_size_reserved
    };

    explicit cell_property(kind k = kind::none) : what(k) {}
    cell_property(const cell_property&) = delete;
    cell_property& operator=(const cell_property&) = delete;

    cell_property* operator()() { return this; }
    cell_property* operator()(int a);
    cell_property* operator()(int a, int b);
    cell_property* operator()(int a, int b, int c, int d);
    cell_property* operator()(const QString& text);

    ov::unique_id id;
    kind what;
    int values[4] = {0, 0, 0, 0};
    QString text;
};

// The rules, created in this order at static initialisation.
extern cell_property position; ///< 4 ints: top, right, bottom, left insets
extern cell_property top, bottom, left, right; ///< one inset
extern cell_property margin; ///< 4 ints: top, right, bottom, left margins
extern cell_property margin_top, margin_bottom, margin_left, margin_right;
extern cell_property width, height; ///< fixed widget size on one axis
extern cell_property fixed_size; ///< 2 ints: width and height, also set on the widget at once
extern cell_property style; ///< text merged into the widget's style sheet
extern cell_property backdrop_style; ///< text appended to the backdrop's style sheet
extern cell_property transparent; ///< clears the backdrop's background
extern cell_property row_height, row_span, column_span, column_width;
extern cell_property hidden, disabled;
extern cell_property first_column_width;
extern cell_property line_break;
extern cell_property offset_x, offset_y;
extern cell_property offset; ///< 2 ints: x and y
extern cell_property widget_size; ///< fixed size = the widget's current size
extern cell_property widget_size_reserved; ///< as widget_size, and the first column width = its width

using property_list = std::vector<cell_property*>;

/// Sleeps between the steps of the row and column animations; replaceable so tests need not wait.
extern std::function<void(int microseconds)> animation_sleep;

/// A widget's placement in an `ov::qt::layout`. The layout stores copies; copies share the widget and the
/// backdrop (a plain widget placed behind the widget and its margins). Neither is ever deleted by a cell.
class cell : public QLayoutItem {
public:
    explicit cell(QWidget* widget = nullptr);
    cell(const cell&) = default;
    cell& operator=(const cell&) = default;
    ~cell() override = default;

    /// Applies the rules in list order; a later rule overrides an earlier one on the same member.
    void apply_stylesheet(const property_list& list);
    void apply_stylesheet(const property_list& a, const property_list& b, const property_list& c);

    /// Steps the height of the cell's row to `target` at 25 steps a second, laying the layout out and
    /// repainting its window at each step; blocks the calling thread. 0 seconds sets the target at once.
    void animate_height(int target, float seconds);
    /// The same on the cell's column, without the repaint.
    void animate_width(int target, float seconds);
    /// Both at once; returns at once when either is already at its target.
    void animate_size(int width, int height, float seconds);

    void set_insets(float v);
    void set_margins(float v);

    QSize sizeHint() const override { return {100, 100}; }
    QSize minimumSize() const override { return {100, 100}; }
    QSize maximumSize() const override { return {100, 100}; }
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal | Qt::Vertical; }
    void setGeometry(const QRect&) override {}
    QRect geometry() const override { return {0, 0, 100, 100}; }
    bool isEmpty() const override { return !placeholder && held.isNull(); }
    /// The held widget; null once that widget has been destroyed.
    QWidget* widget() override { return held; }

    bool placeholder = false;
    QPointer<QWidget> backdrop;
    QPointer<QWidget> held;
    float left = -1, right = -1, top = -1, bottom = -1;
    float margin_left = 0, margin_right = 0, margin_top = 0, margin_bottom = 0;
    float width = -1, height = -1;
    int row_span = 1, column_span = 1;
    int column_width = -1, row_height = -1;
    int first_column_width = 0;
    int offset_x = 0, offset_y = 0;
    bool line_break = false;
    int row = 0, column = 0;
    ov::qt::layout* layout = nullptr;

private:
    void apply(const cell_property& p);
    std::vector<int>* animated_table(bool rows, int& index);
    /// Steps the cell's row height (`rows`) or column width; only row steps repaint the window.
    void animate_table(bool rows, int target, float seconds);
};

/// A flat style sheet parsed into blocks by selector, each a map from property name to value.
class stylesheet {
public:
    /// Parses "name:value;" declarations into the block of the empty selector, a later value replacing an
    /// earlier one of the same name. Segments with an empty name or value are dropped; nothing is trimmed.
    void set(const std::string& text);
    /// The sheet as text: blocks in selector order, declarations sorted by name.
    std::string text() const;
    /// Writes text() as the widget's style sheet.
    void apply(QWidget* widget) const;

    std::map<std::string, std::map<std::string, std::string>> blocks;
};

/// The toolkit's grid layout: cells fill a grid left to right (top to bottom when `vertical`), wrapping after
/// `wrap_count` cells (never with 0); each column and row has a fixed size or an equal share of what is left.
/// The layout moves and fixes the size of every widget itself on each geometry pass. GUI thread only.
class layout : public QLayout {
public:
    layout(QWidget* parent, int wrap_count, bool vertical);
    layout(int wrap_count, bool vertical);
    ~layout() override;

    /// Stores a copy of the cell at the cursor; the caller's cell learns its position too.
    void add(cell& c);
    void add(cell&& c) { add(c); }
    /// Stores a copy at (column, row), replacing what is there; the cursor stays and the cell's column width
    /// and row height are not imposed.
    void insert(cell& c, int column, int row, bool skip_fill);
    void insert(cell&& c, int column, int row, bool skip_fill) { insert(c, column, row, skip_fill); }

    /// Connects a signal of a stored cell's widget to `function`, with this layout as context; each emission
    /// first sets `sender_cell` to that widget's stored cell. Nothing is connected for an empty function.
    template <typename Sender, typename Signal>
    void connect_signal(Sender* sender, Signal signal, const std::function<void()>& function)
    {
        if (!function)
            return;
        QObject::connect(sender, signal, this, [sender, function] {
            sender_cell = cell_of(sender);
            function();
        });
    }

    /// Lays the parent widget out again now, even at an unchanged size.
    void relayout();

    /// Always throws: cells enter only through add() and insert().
    void addItem(QLayoutItem* item) override;
    QLayoutItem* itemAt(int index) const override;
    /// Always null: cells cannot be taken out.
    QLayoutItem* takeAt(int index) override;
    int count() const override;
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal | Qt::Vertical; }
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect& rect) override;

    /// Grid position, ordered row first.
    struct grid_position {
        int column = 0, row = 0;
        bool operator<(const grid_position& o) const { return key() < o.key(); }
        int64_t key() const { return int64_t(row) * 4294967296LL + column; }
    };

    /// The stored cell of `widget` in a living layout, or null.
    static cell* cell_of(QWidget* widget);

    /// Stored cells by widget, for every layout in the process.
    static std::map<QWidget*, cell*> cells_by_widget;
    /// The cell whose widget sent the signal being handled through connect_signal().
    static cell* sender_cell;

    std::map<grid_position, cell> cells;
    std::vector<int> row_heights;
    std::vector<int> column_widths;
    int last_column = 0, last_row = 0;
    int cursor_column = 0, cursor_row = 0;
    int last_width = -1, last_height = -1;
    int same_size_passes = 0;
    bool vertical = false;
    int wrap_count = 0;

private:
    void advance_cursor();
    bool occupied(int column, int row) const;
    void store(cell& c, int column, int row);
    void fill();
    void grow_tables(int column, int row);
    void adopt(QWidget* widget);
    bool is_placeholder(int column, int row) const;

    std::vector<QPointer<QWidget>> backdrops;
};

} // namespace ov::qt
