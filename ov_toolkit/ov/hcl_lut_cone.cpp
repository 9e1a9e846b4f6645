/*
 * Builds an editor for colour points on a cone picture: each point has a source colour, a target
 * colour, a radius and a falloff, and lives in a graphics scene next to a panel of faders, fields
 * and buttons. The constructor makes the model and scene first, then the view, the tool row and
 * the two panels, since the later steps use objects from the earlier ones. Afterwards the scene's
 * selection is the shared state: a selected point calls back into `sync_selection`, which copies
 * its colours and switches into the controls, while `paintEvent` shows or hides those controls.
 * Marker updates take a separate, queued path so that they run outside Qt's item handling.
 */
#include "ov/hcl_lut_cone.h"

#include "ov/color_conversion.h"

#include <QButtonGroup>
#include <QColorDialog>
#include <QGraphicsScene>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QMetaObject>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <tuple>

namespace ov {

namespace {

const pixel_argb icon_highlight(240, 240, 240, 255);
const pixel_argb icon_colour(129, 136, 133, 255);

// The tool buttons' picture setters, all centred and in the two icon colours.
enum class icon_kind { plain, unchecked, checked, checked_only };

// Maps a kind to the matching setter of the button. Kinds can be combined by calling this several
// times on one button, as the mask button does with its unchecked and checked pictures. A new kind
// needs its own case here, as otherwise the call would leave the button as it was.
void set_picture(button_dark* b, icon_kind kind, const char* file)
{
    const QString path = QString::fromLatin1(file);
    switch (kind) {
    case icon_kind::plain:
        b->set_icon(path, -1, -1, icon_highlight, icon_colour);
        break;
    case icon_kind::unchecked:
        b->set_unchecked_icon(path, -1, -1, icon_highlight, icon_colour);
        break;
    case icon_kind::checked:
        b->set_checked_icon(path, -1, -1, icon_highlight, icon_colour);
        break;
    case icon_kind::checked_only:
        b->set_checked_icon_only(path, -1, -1, icon_highlight, icon_colour);
        break;
    }
}

// The button is made without a parent. It gets one, and with it an owner, when the layout holding
// it is attached to the widget's own layout, so each button made here must end up in such a
// layout.
button_dark* make_tool_button(QSize size, bool checkable, const QString& tooltip)
{
    auto* b = new button_dark(nullptr);
    b->setFixedSize(size);
    b->setCheckable(checkable);
    b->setToolTip(tooltip);
    return b;
}

// The validator is a child of the field and goes away with it. It limits what the user types and
// holds back `editingFinished` while the text is not acceptable, but `setText` bypasses it, so
// code that writes to a field has to keep the range itself.
lineedit* make_field(int bottom, int top)
{
    auto* field = new lineedit(nullptr);
    field->setText("0");
    field->setValidator(new QIntValidator(bottom, top, field));
    field->setFixedWidth(30);
    return field;
}

fader_medium* make_fader(double min, double max, double value, const QString& tooltip)
{
    auto* f = new fader_medium(min, max, value, false);
    f->setToolTip(tooltip);
    return f;
}

} // namespace

// The three callables start out as Qt's own queries for the modifier keys, the hover state and a
// colour dialog. In the body the order matters: the model must exist before points are added to
// it, the grid before the build functions place things in it, and the faders before their hooks
// are installed.
hcl_lut_cone::hcl_lut_cone(QWidget* parent)
    : QWidget(parent), keyboard_modifiers([] { return QGuiApplication::keyboardModifiers(); }),
      is_under_mouse([](const QWidget* w) { return w->underMouse(); }),
      get_color([](const QColor& initial, QWidget* parent) {
          // A cancelled dialog returns an invalid colour, so users of `get_color` have to check
          // `isValid()` before taking the result.
          return QColorDialog::getColor(initial, parent, QString(), QColorDialog::ColorDialogOptions());
      })
{
    auto* grid = new QGridLayout;
    grid->setContentsMargins(10, 10, 10, 10);
    grid->setHorizontalSpacing(0);
    grid->setVerticalSpacing(5);
    setLayout(grid);
    setStyleSheet("color: rgb(198,213,210);background-color: rgb(47,47,47);font-size: 12px;");

    // Must come before the next line, because QPixmap loads its file at once and is null when the
    // path cannot be resolved at that moment.
    init_cone_picture_resource();
    cone_model = new vexora(QPixmap(vexora::picture_path), this);
    scene = new QGraphicsScene;
    // The scene takes ownership of the model here; `cone_model` stays a plain pointer that is
    // valid as long as the scene is.
    scene->addItem(cone_model);
    connect(scene, &QGraphicsScene::selectionChanged, this, [this] { schedule_marker_sync(); });

    // Three neutral starting points, dark, middle and light. The radius is set before `add` so
    // that the model receives a finished point. No control exists yet at this stage; for a point
    // that is already selected, `add` delays the callback by a timer, which cannot fire before
    // control is back in the event loop.
    for (auto [grey, radius] : {std::pair{69, 22930}, {128, 40061}, {199, 40061}}) {
        auto point = std::make_shared<hcl_lut_cone_item>(cone_model, grey, grey, grey);
        point->radius = radius;
        add(std::move(point), false);
    }

    build_view();
    build_tool_row();
    auto* source_grid = new QGridLayout;
    build_source_panel(source_grid);
    // Attaching the filled grid is what gives the panel's widgets their parent.
    grid->addLayout(source_grid, 2, 0);
    auto* target_grid = new QGridLayout;
    build_target_panel(target_grid);
    grid->addLayout(target_grid, 2, 1);
    install_fader_hooks();

    update();
    cone_model->update();
}

hcl_lut_cone::~hcl_lut_cone()
{
    // Removing selected items makes the scene emit `selectionChanged`. Cutting the connection
    // first keeps that signal from calling into a widget that is already being destroyed.
    scene->disconnect(this);
    // The points go first (their markers with them), so the scene deletes only the model.
    cone_model->clear_points();
    // The scene was made without a parent, so it is deleted by hand. Its destructor detaches it
    // from the view, which is still alive here and is deleted later as a child of this widget. The
    // button group below has no parent either.
    delete scene;
    delete falloff_group;
}

// Expects the grid to be installed as this widget's layout already, since the view is placed
// through a cast of `layout()`.
void hcl_lut_cone::build_view()
{
    view = new graphics_view(nullptr, false);
    view->setScene(scene);
    view->setDragMode(QGraphicsView::NoDrag);
    view->background_mode = 2;
    // The scene rectangle, the fixed size below and the frame width of 0 belong together: one
    // scene unit is one viewport pixel and there is nothing to scroll. Changing the size in one
    // place only would shift the picture or leave part of it out of reach, as the scroll bars are
    // off.
    view->setSceneRect(0, 0, 440, 338);
    view->setStyleSheet("background-color:#000;");
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->horizontalScrollBar()->setEnabled(false);
    view->verticalScrollBar()->setEnabled(false);
    view->setFrameStyle(0);
    view->setFixedSize(440, 338);
    static_cast<QGridLayout*>(layout())->addWidget(view, 0, 0, 1, 2, Qt::AlignCenter);
    // Puts the view at the bottom of the stacking order, so that sibling widgets overlapping it
    // are drawn on top.
    view->lower();
}

// Creates the buttons, arranges them in two groups across both grid columns and connects them
// last, when the buttons all exist. The first group acts on the set of points and the history; the
// second mixes buttons for the selected point (left) with buttons for all points (right).
void hcl_lut_cone::build_tool_row()
{
    const QSize tool(23, 22);
    pick_new_point_button = make_tool_button(tool, true, tr("Create a new point by picking a color."));
    set_picture(pick_new_point_button, icon_kind::plain, ":/images/icon_pipette_plus.png");
    two_way_button =
        make_tool_button({33, 22}, false, tr("Adds points for a 2 way color correction (other points are kept)."));
    set_picture(two_way_button, icon_kind::unchecked, ":/images/farbkreise_2-way.png");
    three_way_button =
        make_tool_button({46, 22}, false, tr("Adds points for a 3 way color correction (other points are kept)."));
    set_picture(three_way_button, icon_kind::unchecked, ":/images/farbkreise_3-way.png");
    undo_button = make_tool_button(tool, false, tr("Undo the last change to the cone."));
    set_picture(undo_button, icon_kind::plain, ":/images/icon_undo.png");
    redo_button = make_tool_button(tool, false, tr("Redo the last undone change to the cone."));
    set_picture(redo_button, icon_kind::plain, ":/images/icon_redo.png");
    auto_radius_button = make_tool_button(
        tool, true, tr("Sets this point to have an automatic radius that goes up to the nearest other point."));
    set_picture(auto_radius_button, icon_kind::unchecked, ":/images/auto_radius_disabled.png");
    set_picture(auto_radius_button, icon_kind::checked, ":/images/auto_radius.png");
    auto_radius_button->set_style_switches(false, false, false, true);
    mask_button = make_tool_button(tool, true, tr("Shows all colors affected by the selected point."));
    set_picture(mask_button, icon_kind::unchecked, ":/images/icon_mask_inactive.png");
    set_picture(mask_button, icon_kind::checked, ":/images/icon_mask_active.png");
    mask_button->set_style_switches(false, false, false, true);
    eye_button = make_tool_button(tool, true, tr("Disables the selected point."));
    set_picture(eye_button, icon_kind::plain, ":/images/icon_eye_active.png");
    set_picture(eye_button, icon_kind::checked_only, ":/images/icon_eye_inactive.png");
    eye_button->set_style_switches(false, false, false, true);
    trash_button = make_tool_button(tool, false, tr("Deletes the selected point."));
    set_picture(trash_button, icon_kind::plain, ":/gui/icons_round_buttons/trash.png");
    auto_radius_all_button = make_tool_button(
        tool, true, tr("Sets all points to have an automatic radius that goes up to the nearest other point."));
    set_picture(auto_radius_all_button, icon_kind::unchecked, ":/images/auto_radius_all_disabled.png");
    set_picture(auto_radius_all_button, icon_kind::checked, ":/images/auto_radius_all.png");
    auto_radius_all_button->set_style_switches(false, false, false, true);
    reset_button = make_tool_button(tool, false, tr("Deletes all points."));
    set_picture(reset_button, icon_kind::plain, ":/images/icon_reset.png");

    auto* row = new QHBoxLayout;
    row->setContentsMargins(10, 0, 10, 10);
    row->setSpacing(5);
    static_cast<QGridLayout*>(layout())->addLayout(row, 1, 0, 1, 2);
    // Lays out one group with a stretch between its left and right buttons. Both groups enter the
    // row with stretch factor 1, so they share the spare width evenly.
    auto group = [row](std::initializer_list<button_dark*> left, std::initializer_list<button_dark*> right) {
        auto* box = new QHBoxLayout;
        box->setContentsMargins(0, 0, 0, 0);
        box->setSpacing(5);
        for (button_dark* b : left)
            box->addWidget(b);
        box->addStretch(1);
        for (button_dark* b : right)
            box->addWidget(b);
        row->addLayout(box, 1);
    };
    group({pick_new_point_button, two_way_button, three_way_button}, {undo_button, redo_button});
    group({auto_radius_button, mask_button, eye_button, trash_button}, {auto_radius_all_button, reset_button});

    connect(pick_new_point_button, &QPushButton::clicked, this, [this] { pick_new_point_clicked(); });
    connect(two_way_button, &QPushButton::clicked, this, [this] { add_preset({{58, 54000}, {186, 57000}}); });
    // The last two pairs repeat the starting values in the constructor, and the first differs only
    // in 71 instead of 69. The two lists are independent, so a change to one does not reach the
    // other.
    connect(three_way_button, &QPushButton::clicked, this,
            [this] { add_preset({{71, 22930}, {128, 40061}, {199, 40061}}); });
    connect(undo_button, &QPushButton::clicked, this, &hcl_lut_cone::undo_clicked);
    connect(redo_button, &QPushButton::clicked, this, &hcl_lut_cone::redo_clicked);
    connect(auto_radius_button, &QPushButton::clicked, this, [this] { auto_radius_clicked(); });
    connect(auto_radius_all_button, &QPushButton::clicked, this, [this] { auto_radius_all_clicked(); });
    connect(mask_button, &QPushButton::clicked, this, [this] { mask_clicked(); });
    connect(eye_button, &QPushButton::clicked, this, [this] { eye_clicked(); });
    connect(trash_button, &QPushButton::clicked, this, [this] { trash_clicked(); });
    connect(reset_button, &QPushButton::clicked, this, [this] { reset_clicked(); });
}

// Grid plan: row 0 holds the title and the pick buttons, rows 1 to 3 hue, chroma and luminance,
// row 4 the falloff buttons and row 5 the radius. Labels sit in column 0, faders span columns 1 to
// 3 and number fields take column 4.
void hcl_lut_cone::build_source_panel(QGridLayout* grid)
{
    grid->setContentsMargins(0, 0, 5, 0);
    grid->setHorizontalSpacing(5);
    grid->setVerticalSpacing(0);
    grid->setColumnStretch(2, 1);
    // Hidden widgets take no room in a layout. The minimum heights keep the rows in place when
    // `paintEvent` hides the controls because nothing is selected.
    for (int row = 0; row <= 5; ++row)
        grid->setRowMinimumHeight(row, 22);

    source_pick_button =
        make_tool_button({23, 22}, true, tr("Select a new source color by picking a color."));
    set_picture(source_pick_button, icon_kind::plain, ":/images/icon_pipette.png");
    source_color_button = new button(nullptr, QRect());
    source_color_button->setFixedSize(23, 22);
    set_button_color(source_color_button, 255, 255, 255);
    source_color_button->setToolTip(tr("Select a new source color with a color dialog."));
    grid->addWidget(new QLabel(tr("Source")), 0, 1);
    grid->addWidget(source_pick_button, 0, 2, Qt::AlignRight);
    grid->addWidget(source_color_button, 0, 3);

    source_hue_fader = make_fader(0, 359, 180, tr("Sets the hue of the selected point's source color."));
    source_hue_edit = make_field(0, 359);
    source_chroma_fader = make_fader(0, 100, 50, tr("Sets the chroma of the selected point's source color."));
    source_chroma_edit = make_field(0, 100);
    source_luminance_fader = make_fader(0, 100, 50, tr("Sets the luminance of the selected point's source color."));
    source_luminance_edit = make_field(0, 100);
    // `QT_TR_NOOP` only marks the letters for the translation tools; the actual lookup is the
    // `tr(label)` in the loop.
    const std::tuple<const char*, fader_medium*, lineedit*> rows[] = {
        {QT_TR_NOOP("H"), source_hue_fader, source_hue_edit},
        {QT_TR_NOOP("C"), source_chroma_fader, source_chroma_edit},
        {QT_TR_NOOP("L"), source_luminance_fader, source_luminance_edit}};
    int row = 1;
    for (auto [label, f, field] : rows) {
        grid->addWidget(new QLabel(tr(label)), row, 0);
        grid->addWidget(f, row, 1, 1, 3);
        grid->addWidget(field, row, 4);
        ++row;
    }

    falloff_linear_button =
        make_tool_button({19, 19}, true, tr("Sets the falloff type of this point to smooth/linear (default)."));
    set_picture(falloff_linear_button, icon_kind::plain, ":/images/falloff_linear.png");
    falloff_smooth_button = make_tool_button({19, 19}, true, tr("Sets the falloff type of this point to steep."));
    set_picture(falloff_smooth_button, icon_kind::plain, ":/images/falloff_smooth.png");
    falloff_constant_button = make_tool_button({19, 19}, true, tr("Sets the falloff type of this point to strong."));
    set_picture(falloff_constant_button, icon_kind::plain, ":/images/falloff_constant.png");
    auto* radius_row = new QHBoxLayout;
    radius_row->setContentsMargins(0, 0, 0, 0);
    radius_row->setSpacing(5);
    radius_row->addWidget(new QLabel(tr("Radius:")));
    radius_row->addSpacing(10);
    // Exclusive, so checking one falloff button unchecks the other two, also when `sync_selection`
    // does it from code. The group does not own the buttons and has no parent itself; the
    // destructor deletes it.
    falloff_group = new QButtonGroup;
    falloff_group->setExclusive(true);
    for (button_dark* b : {falloff_linear_button, falloff_smooth_button, falloff_constant_button}) {
        b->set_style_switches(true, false, false, true);
        radius_row->addWidget(b);
        falloff_group->addButton(b);
    }
    radius_row->addStretch(1);
    falloff_linear_button->setChecked(true);
    grid->addLayout(radius_row, 4, 1, 1, 3);

    // This fader does not run in radius units but on the square-root scale of
    // `radius_scale::fader_of_radius`. The start value 65535 therefore stands for a radius of
    // about 1024, as the square root of 1024 times 2048 is 65536.
    radius_fader = make_fader(radius_scale::fader_low, radius_scale::fader_high, 65535,
                              tr("Sets the influence radius of the selected point."));
    radius_edit = make_field(radius_scale::field_low, radius_scale::field_high);
    grid->addWidget(radius_fader, 5, 1, 1, 3);
    grid->addWidget(radius_edit, 5, 4);

    connect(source_pick_button, &QPushButton::clicked, this, [this] { pick_clicked(side::source); });
    connect(source_color_button, &QPushButton::clicked, this, [this] { color_dialog_clicked(side::source); });
    connect(falloff_linear_button, &QPushButton::clicked, this, [this] { falloff_clicked(falloff_type::linear); });
    connect(falloff_constant_button, &QPushButton::clicked, this, [this] { falloff_clicked(falloff_type::constant); });
    connect(falloff_smooth_button, &QPushButton::clicked, this, [this] { falloff_clicked(falloff_type::smooth); });
    radius_fader->value_changed = [this](float v) { radius_fader_changed(v); };
    // `editingFinished` comes on Return or when the field loses focus, not on each keystroke, so
    // half-typed numbers are not applied.
    connect(radius_edit, &QLineEdit::editingFinished, this, [this] { radius_edit_finished(); });
}

// The counterpart of the source panel without row labels: rows 1 to 3 use the same order and
// minimum height, so each target fader lines up with the source fader beside it. Keep both panels
// in step when adding or moving rows.
void hcl_lut_cone::build_target_panel(QGridLayout* grid)
{
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(5);
    grid->setVerticalSpacing(0);
    grid->setColumnStretch(1, 1);
    for (int row = 0; row <= 3; ++row)
        grid->setRowMinimumHeight(row, 22);
    // The source panel is two rows taller. This empty stretching row takes up the difference, so
    // that the rows above are not spread out.
    grid->setRowStretch(4, 1);
    grid->setColumnStretch(4, 1);

    target_pick_button =
        make_tool_button({23, 22}, true, tr("Select a new target color by picking a color."));
    set_picture(target_pick_button, icon_kind::plain, ":/images/icon_pipette.png");
    target_color_button = new button(nullptr, QRect());
    target_color_button->setFixedSize(23, 22);
    set_button_color(target_color_button, 255, 255, 255);
    target_color_button->setToolTip(tr("Select a new target color with a color dialog."));
    grid->addWidget(new QLabel(tr("Target")), 0, 0);
    grid->addWidget(target_pick_button, 0, 1, Qt::AlignRight);
    grid->addWidget(target_color_button, 0, 2);

    target_hue_fader = make_fader(0, 359, 180, tr("Sets the hue of the selected point's target color."));
    target_hue_edit = make_field(0, 359);
    target_chroma_fader = make_fader(0, 100, 50, tr("Sets the chroma of the selected point's target color."));
    target_chroma_edit = make_field(0, 100);
    target_luminance_fader = make_fader(0, 100, 50, tr("Sets the luminance of the selected point's target color."));
    target_luminance_edit = make_field(0, 100);
    int row = 1;
    for (auto [f, field] : {std::pair{target_hue_fader, target_hue_edit}, {target_chroma_fader, target_chroma_edit},
                            {target_luminance_fader, target_luminance_edit}}) {
        grid->addWidget(f, row, 0, 1, 3);
        grid->addWidget(field, row, 3);
        ++row;
    }

    connect(target_pick_button, &QPushButton::clicked, this, [this] { pick_clicked(side::target); });
    connect(target_color_button, &QPushButton::clicked, this, [this] { color_dialog_clicked(side::target); });
}

// Connects the point to this widget before handing it to the model. The checks on `point` have to
// stay above the `std::move`, after which the pointer is empty.
void hcl_lut_cone::add(std::shared_ptr<hcl_lut_cone_item> point, bool silent)
{
    point->on_selected = [this] { sync_selection(); };
    if (point->isSelected()) {
        // A point selected before `on_selected` was set has not reported that through the new
        // callback, so the call is made up for shortly after. The weak pointer turns it into
        // nothing if the point is gone by then, and `this` as context cancels it if the widget is.
        QTimer::singleShot(1, this, [weak = std::weak_ptr<hcl_lut_cone_item>(point)] {
            if (const auto p = weak.lock(); p && p->on_selected)
                p->on_selected();
        });
        schedule_marker_sync();
    }
    cone_model->add_point(std::move(point), silent);
    // Paints at once instead of at the next event loop pass, which also runs the show-or-hide step
    // in `paintEvent`. On a widget that is not visible, as during construction, it does nothing.
    repaint();
}

// Replaces the whole style sheet of the button on each call. Channels are 0 to 255, so callers
// shift 16-bit ones down first. The tooltip inherits its widget's style sheet, hence the second
// rule that gives it colours of its own.
void hcl_lut_cone::set_button_color(QWidget* button, int r, int g, int b)
{
    button->setStyleSheet(QString("QPushButton{border:1px solid black;background-color:rgb(%1,%2,%3);}"
                                  "QToolTip{border:1px solid rgb(99,99,99);background-image:none;"
                                  "background-color:rgb(47,47,47);}")
                              .arg(r)
                              .arg(g)
                              .arg(b));
}

void hcl_lut_cone::zoom(float) {}

// Selected items of other types are skipped, and the result is null when no point is selected. Qt
// returns the selection in no particular order, so with several points selected it is not defined
// which one comes back.
hcl_lut_cone_item* hcl_lut_cone::selected_point() const
{
    for (QGraphicsItem* item : scene->selectedItems())
        if (auto* point = dynamic_cast<hcl_lut_cone_item*>(item))
            return point;
    return nullptr;
}

void hcl_lut_cone::remember_values(const hcl_lut_cone_item& point)
{
    // The conversion yields thousandths. The integer division drops the fraction before the cast,
    // so a hue of 59999 is remembered as 59, not 60.
    int h, c, l;
    rgb16_to_hcl(point.target.r, point.target.g, point.target.b, h, c, l);
    target_hue = float(h / 1000);
    target_chroma = float(c / 1000);
    target_luminance = float(l / 1000);
    rgb16_to_hcl(point.source.r, point.source.g, point.source.b, h, c, l);
    source_hue = float(h / 1000);
    source_chroma = float(c / 1000);
    source_luminance = float(l / 1000);
}

// The callback is optional; the test keeps an unset one from being called.
void hcl_lut_cone::notify()
{
    if (cone_model->on_change)
        cone_model->on_change();
}

// The controls that make sense only with a selected point. `paintEvent` shows and hides exactly
// this list, so a new per-point control has to be added here, or it stays visible without a
// selection.
QList<QWidget*> hcl_lut_cone::per_point_controls() const
{
    return {radius_fader,          radius_edit,           target_hue_fader,      target_hue_edit,
            target_chroma_fader,   target_chroma_edit,    target_luminance_fader, target_luminance_edit,
            source_hue_fader,      source_hue_edit,       source_chroma_fader,   source_chroma_edit,
            source_luminance_fader, source_luminance_edit, source_pick_button,    source_color_button,
            target_pick_button,    target_color_button,   falloff_linear_button, falloff_constant_button,
            falloff_smooth_button, trash_button,          eye_button,            mask_button,
            auto_radius_button};
}

// Copies the selected point into the controls, from the point to the widgets only. With nothing
// selected it returns early and leaves the old values standing, as hiding is left to `paintEvent`.
// The radius fader is merely shown; its value and field are written by `set_radius_controls`.
void hcl_lut_cone::sync_selection()
{
    if (scene->selectedItems().isEmpty())
        return;
    radius_fader->show();
    hcl_lut_cone_item* p = selected_point();
    if (p == nullptr)
        return;
    // While the point is dragged, the remembered values are the drag's own (snapped hue and chroma).
    const auto follow = [p](fader* f, lineedit* field, int value, float& remembered) {
        f->show();
        f->set_value(float(value), false);
        // The remembered value is read back from the fader, so it matches what the fader holds
        // after the call, while the text field shows `value` itself.
        if (!p->dragging)
            remembered = f->current_value();
        field->setText(QString::number(value));
    };
    int h, c, l;
    rgb16_to_hcl(p->target.r, p->target.g, p->target.b, h, c, l);
    follow(target_hue_fader, target_hue_edit, h / 1000, target_hue);
    follow(target_chroma_fader, target_chroma_edit, c / 1000, target_chroma);
    follow(target_luminance_fader, target_luminance_edit, l / 1000, target_luminance);
    // `setChecked` does not emit `clicked`, so the handlers connected to these buttons stay quiet
    // and showing a point's state does not edit the point.
    mask_button->setChecked(p->show_influence);
    eye_button->setChecked(p->disabled);
    // Colours are stored with 16 bits per channel; the shift keeps the upper 8, so 65535 becomes
    // 255 and 32768 becomes 128.
    set_button_color(target_color_button, p->target.r >> 8, p->target.g >> 8, p->target.b >> 8);
    rgb16_to_hcl(p->source.r, p->source.g, p->source.b, h, c, l);
    follow(source_hue_fader, source_hue_edit, h / 1000, source_hue);
    follow(source_chroma_fader, source_chroma_edit, c / 1000, source_chroma);
    follow(source_luminance_fader, source_luminance_edit, l / 1000, source_luminance);
    // The stored numbers follow a different order than the buttons on screen: 1 is constant and 2
    // is smooth, although the smooth button stands in the middle. Any other number leaves the
    // checked button as it is.
    switch (uint8_t(p->falloff)) {
    case 0:
        falloff_linear_button->setChecked(true);
        break;
    case 1:
        falloff_constant_button->setChecked(true);
        break;
    case 2:
        falloff_smooth_button->setChecked(true);
        break;
    default:
        break;
    }
    set_button_color(source_color_button, p->source.r >> 8, p->source.g >> 8, p->source.b >> 8);
    for (QWidget* w : {static_cast<QWidget*>(source_pick_button), static_cast<QWidget*>(source_color_button),
                       static_cast<QWidget*>(target_pick_button), static_cast<QWidget*>(target_color_button),
                       static_cast<QWidget*>(auto_radius_button)})
        w->show();
}

// Markers are made and removed after the selection settled, never inside a paint or an item's own event
// handler: Qt still uses an item after those return.
void hcl_lut_cone::schedule_marker_sync()
{
    // Many selection changes may arrive before the event loop runs again. The flag folds them into
    // a single queued pass over the points.
    if (marker_sync_pending)
        return;
    marker_sync_pending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the loop, so a request raised by `update_marker` queues a further
            // pass instead of being swallowed. The loop walks the model's own list, which must not
            // gain or lose points meanwhile.
            marker_sync_pending = false;
            for (const auto& p : cone_model->points)
                p->update_marker();
        },
        Qt::QueuedConnection);
}

// The square root gives small radii more of the fader's travel. Radius 40061 has a root of about
// 200.15 and lands near 409912; a radius of 0 or less is treated as 1 and gives 2048.
float radius_scale::fader_of_radius(int32_t radius)
{
    return std::sqrt(float(std::max(1, radius))) * 2048;
}

// The field's number is derived from the fader value, not from the radius directly, so fader and
// field agree on one conversion.
void hcl_lut_cone::set_radius_controls(int32_t radius)
{
    const float value = radius_scale::fader_of_radius(radius);
    radius_fader->set_value(value, false);
    radius_edit->setText(QString::number(radius_scale::field_of_fader(value)));
}

void hcl_lut_cone::mouseMoveEvent(QMouseEvent* event)
{
    QWidget::mouseMoveEvent(event);
}

void hcl_lut_cone::keyPressEvent(QKeyEvent* event)
{
    // Goes through the button, so the keys follow the same path as a mouse click and have no
    // effect while the button is disabled. The event is passed on afterwards, and QWidget leaves
    // it unaccepted, so parent widgets see the key as well.
    if (event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete)
        trash_button->click();
    QWidget::keyPressEvent(event);
}

// Ties the visibility of the per-point controls to the selection at paint time, so code that
// changes the selection must also cause a repaint here. Calling `setVisible` with the state a
// widget already has does nothing, which keeps this from triggering paint after paint.
void hcl_lut_cone::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    const bool selection = !scene->selectedItems().isEmpty();
    for (QWidget* w : per_point_controls())
        w->setVisible(selection);
}

// Tells how far a change overshoots a 16-bit channel, as the change divided by the room left in
// its direction. Channel 60000 with delta 10000 has 5535 left and gives about 1.81; channel 5000
// with delta -8000 gives -1.6. The sign thus shows the side, and dividing delta by the size of the
// ratio brings the channel just to its limit. A sum that fits, up to just below 65536, gives 0.
float channel_overflow_ratio(int channel, float delta)
{
    const float sum = float(channel) + delta;
    if (sum >= 65536.0f)
        return delta / float(65535 - channel);
    if (sum < 0.0f)
        return delta / float(channel);
    return 0.0f;
}

} // namespace ov
