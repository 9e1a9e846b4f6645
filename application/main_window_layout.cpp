/*
 * Builds the header bar, the image view with its navigator, the histogram panel and the cone
 * editor, and connects them to the window's handlers. The setup methods place their widgets in a
 * grid or column supplied by the caller. The view must be set up before the hooks and the hatching
 * button, which dereference image_area. User actions and view changes go out through signals and
 * callbacks; rendered pictures come back through overlay pointers into image_area, and histogram
 * data through histogram_bins, which is turned into curves at paint time.
 */
#include "main_window.h"

#include "ov/button_dark.h"
#include "ov/controls.h"
#include "ov/hcl_lut_cone.h"
#include "ov/histogram.h"
#include "ov/navigator_zoom_widget.h"
#include "ov/view_widget.h"
#include "ov/widget_fold.h"
#include "ov/widget_image_area.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPolygonF>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Used for the header icons and the hatching button alike, so a change here recolours both.
const ov::pixel_argb icon_highlight(0xFFF0F0F0u);
const ov::pixel_argb icon_colour(0xFF818885u);

const char* const preset_combo_style = R"(
QComboBox { padding-left: 0.2em; font-size: 12px; color: rgb(198,213,210); background-color: rgb(36,36,36);
  border: 1px solid rgb(99,99,99); selection-background-color: rgb(200,210,200); selection-color: black; }
QComboBox QAbstractItemView { background-color: rgb(36,36,36); color: rgb(198,213,210);
  border: 1px solid rgb(99,99,99); selection-background-color: rgb(200,210,200); selection-color: black; }
QComboBox QAbstractItemView::item { padding-left: 0.5em; }
QComboBox::drop-down { border-left: 1px solid rgb(99,99,99); width: 20px; }
QComboBox::down-arrow { image: url(:/gui/combobox/arrow.png); width: 20px; }
QToolTip { border: 1px solid rgb(99,99,99); background-color: rgb(47,47,47); }
QScrollBar:vertical { width: 11px; background: rgb(47,47,47); margin: 0px; }
QScrollBar::handle:vertical { background: black; border: 1px solid black; border-radius: 5px; min-height: 20px; }
QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0px; border: none; background: none; }
QScrollBar::up-arrow:vertical, QScrollBar::down-arrow:vertical { width: 0px; height: 0px; }
)";

// The parent owns the button, so callers may keep the pointer just long enough to lay it out and
// connect it.
ov::button_dark* header_button(QWidget* parent, int w, int h, const char* icon, const QString& tip)
{
    auto* b = new ov::button_dark(parent);
    b->set_image_name(QStringLiteral("header"));
    b->setFixedSize(w, h);
    b->set_icon(QString::fromLatin1(icon), -1, -1, icon_highlight, icon_colour);
    b->setToolTip(tip);
    return b;
}

// Only the height is fixed, so the width can follow the length of a translated label.
ov::button_dark* header_text_button(QWidget* parent, const QString& text, const QString& tip)
{
    auto* b = new ov::button_dark(text, parent);
    b->set_image_name(QStringLiteral("header"));
    b->setFixedHeight(26);
    b->set_padding(10);
    b->set_text_color(ov::pixel_argb(0xFF818885u));
    b->setToolTip(tip);
    return b;
}

} // namespace

// The bar spans both columns of grid row 0. Of its widgets only preset_combo is kept in a member,
// because the others are not needed after their signals are connected.
void MainWindow::setup_top_bar(QGridLayout* grid)
{
    auto* header = new QWidget(grid->parentWidget());
    header->setObjectName(QStringLiteral("header"));
    // The selector matches the object name set above, which keeps the margin and background image
    // off the child widgets. The argument fills in a top margin of 4 pixels, the same as the top
    // margin of the row layout below.
    header->setStyleSheet(QStringLiteral("#header{margin-top: %1px;background-image: "
                                         "url(:/images/head_small_dark_without_shadow.png);}")
                              .arg(4));
    header->setFixedHeight(42);
    grid->addWidget(header, 0, 0, 1, 2);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(10, 4, 10, 0);
    row->setSpacing(8);

    auto* settings_button =
        header_button(header, 27, 26, ":/images/icon_settings.png", tr("Show settings dialog"));
    auto* lut_button = header_text_button(header, tr("To LUT"), tr("Export the current look as a 3D LUT"));
    auto* zl_button = header_text_button(header, tr("To ZL"), tr("Export the current look to the Zandrel format"));
    auto* presets_label = new QLabel(tr("Presets:"), header);
    presets_label->setStyleSheet(QStringLiteral("color: rgb(141,141,141);"));

    preset_combo = new ov::combobox(header);
    preset_combo->setStyleSheet(QString::fromLatin1(preset_combo_style));
    // Needed before the connections below: a combo box has a line edit only while it is editable,
    // and lineEdit() would otherwise return null.
    preset_combo->setEditable(true);
    preset_combo->setFixedHeight(22);
    preset_combo->setMinimumWidth(100);
    // Index -1 means no preset is selected, so the bar starts with an empty name.
    preset_combo->setCurrentIndex(-1);
    preset_combo->clearFocus();
    preset_combo->setToolTip(tr("Enter a name for a preset here and use the save button to save it. Click the "
                                "arrow to select saved presets."));
    auto* save_button = header_button(header, 23, 22, ":/images/icon_save.png",
                                      tr("Saves a preset with the name entered into the combo box. Names must be "
                                         "unique."));
    auto* delete_button =
        header_button(header, 23, 22, ":/images/icon_trash.png", tr("Deletes the currently selected preset."));
    auto* logo = new QLabel(header);
    logo->setFixedSize(308, 28);
    logo->setPixmap(QPixmap(QStringLiteral(":/images/logo_vx_long.png")));
    auto* about_button =
        header_button(header, 27, 26, ":/images/icon_about.png", tr("Show information about this program"));
    auto* help_button =
        header_button(header, 27, 26, ":/images/icon_help.png", tr("Display the help page for this program"));

    row->addWidget(settings_button);
    row->addWidget(lut_button);
    row->addWidget(zl_button);
    row->addSpacing(100);
    row->addWidget(presets_label);
    row->addWidget(preset_combo);
    row->addWidget(save_button);
    row->addWidget(delete_button);
    // The stretch takes all spare width, which pushes the logo and the last two buttons to the
    // right edge.
    row->addStretch(1);
    row->addWidget(logo);
    row->addWidget(about_button);
    row->addWidget(help_button);

    connect(settings_button, &QPushButton::clicked, this, [this] { show_settings_dialog(); });
    connect(lut_button, &QPushButton::clicked, this, [this] { export_lut(); });
    connect(zl_button, &QPushButton::clicked, this, [this] { export_zl_filter(); });
    // Connected after the index was set to -1 above, so building the bar does not call
    // on_preset_selected. qOverload picks the int version, as some Qt versions also have a QString
    // one.
    connect(preset_combo, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this](int index) { on_preset_selected(index); });
    connect(preset_combo->lineEdit(), &QLineEdit::returnPressed, this, [this] { on_preset_name_entered(); });
    connect(save_button, &QPushButton::clicked, this, [this] { on_preset_save_clicked(); });
    connect(delete_button, &QPushButton::clicked, this, [this] { on_preset_delete_clicked(); });
    connect(about_button, &QPushButton::clicked, this, [this] { show_about_dialog(); });
    connect(help_button, &QPushButton::clicked, this, [this] { show_help(); });
}

// Creates image_area first, since the navigator is built on its view widget. The picture goes into
// the grid below the header, and the navigator into the side column.
void MainWindow::setup_layout_view_and_navigator(QGridLayout* grid, QVBoxLayout* column)
{
    image_area = new ov::widget_image_area(this, true, false, false);
    // A direct connection runs the handler inside the emit, so on_image_loaded has finished when
    // the emitting code continues. Saving below works the same way.
    connect(image_area, &ov::widget_image_area::signal_image_load, this, [this] { on_image_loaded(); },
            Qt::DirectConnection);
    connect(image_area, &ov::widget_image_area::signal_image_save, this, [this] { save_image(); },
            Qt::DirectConnection);
    image_area->on_render = [this] { on_view_changed(); };
    // A bitmap pasted from the clipboard has no profile of its own: it is taken to be in the screen's colours.
    image_area->on_image_loaded = [this](ov::image_unified<ov::image_freeimage>& image) {
        image.set_icc_profile(screen_profile);
    };
    // The magnifier receives a copy taken at the moment it asks, not a reference to pick_sample.
    image_area->view_widget->view->get_magnifier_pixmap = [this] { return pick_sample.copy(); };
    grid->addWidget(image_area, 1, 0);

    navigator = new ov::navigator_zoom_widget(image_area->view_widget, this, [this] { open_external_view(); });
    auto* fold = new ov::widget_fold(tr("Navigator"), nullptr, 300, true, nullptr);
    auto* content = new QGridLayout;
    content->setContentsMargins(18, 0, 15, 10);
    content->setSpacing(0);
    content->addWidget(navigator);
    fold->set_content_layout(content);
    column->addWidget(new ov::panel(fold, true));

    // The renders of update_image land in these two pictures, drawn at the viewports' origins.
    image_area->view_widget->view->overlay_image = &image_area->view_image;
    // Both pointers aim at members of image_area, so a render can replace the pictures' contents
    // without setting the pointers again.
    navigator->navigation->overlay_image = &image_area->navigator_image;
}

void MainWindow::setup_layout_histogram(QVBoxLayout* column)
{
    auto* fold = new ov::widget_fold(tr("Histogram"), nullptr, 300, true, nullptr);
    auto* content = new QGridLayout;
    content->setContentsMargins(14, 0, 15, 10);
    content->setSpacing(0);
    histogram_view = new ov::histogram;
    // The size is fixed, so 256 bins share 453 pixels and each is about 1.77 pixels wide when the
    // whole widget is painted.
    histogram_view->setFixedSize(453, 70);
    // The widget does no drawing of the curves itself; it hands its painter to paint_histogram,
    // which reads histogram_bins at that moment.
    histogram_view->on_paint = [this](QPainter& painter, QRect rect) { paint_histogram(painter, rect); };
    content->addWidget(histogram_view);
    fold->set_content_layout(content);
    column->addWidget(new ov::panel(fold, false));
}

void MainWindow::setup_layout_cone(QVBoxLayout* column)
{
    cone_editor = new ov::hcl_lut_cone(this);
    // Hooked up after cone_editor is assigned, because on_cone_changed uses that member to reach
    // the points and controls.
    cone_editor->cone_model->on_change = [this] { on_cone_changed(); };
    // The receiver is moved on to on_cone_pick_request, which from then on holds the function that
    // takes the picked colour.
    cone_editor->start_color_picker = [this](std::function<void(ov::pixel_argb)> receiver, bool show_original) {
        on_cone_pick_request(std::move(receiver), show_original);
    };
    // A point added through the colour picker gets its own undo step.
    cone_editor->new_point_added_from_color_picker = [this] { push_undo_state(); };
    connect(cone_editor, &ov::hcl_lut_cone::undo_clicked, this, &MainWindow::do_undo);
    connect(cone_editor, &ov::hcl_lut_cone::redo_clicked, this, &MainWindow::do_redo);
    // Undo handling enables them once there is something to step to.
    cone_editor->undo_button->setEnabled(false);
    cone_editor->redo_button->setEnabled(false);
    column->addWidget(new ov::panel(cone_editor, false));
}

// Needs image_area from setup_layout_view_and_navigator.
void MainWindow::setup_view_hooks_and_hatching()
{
    ov::graphics_view* view = image_area->view_widget->view;
    // Runs before the view paints, which lets the window notice a changed view at that point.
    view->paint_before = [this](QPainter&) { on_view_painted(); };
    // A drop on the picture takes the same path as one on the window itself. Qt delivers drops
    // only to widgets that accept them, hence the two setAcceptDrops calls below.
    view->on_drop = [this](QDropEvent* e) { dropEvent(e); };
    image_area->view_widget->setAcceptDrops(true);
    view->setAcceptDrops(true);

    hatching_button = new ov::button_dark(image_area);
    hatching_button->set_icon(QStringLiteral(":/images/icon_hatching_off.png"), -1, -1, icon_highlight, icon_colour);
    hatching_button->set_checked_icon(QStringLiteral(":/images/icon_hatching_on.png"), -1, -1, icon_highlight,
                                      icon_colour);
    hatching_button->setFixedSize(23, 22);
    hatching_button->setCheckable(true);
    hatching_button->setToolTip(tr("Highlights all completely black (0,0,0) and white (255,255,255) pixels with a "
                                   "red hatching\nand when at least one color channel is 0 or 255 with a "
                                   "red-green-blue hatching."));
    image_area->view_widget->add_button(hatching_button, 2);
    // Qt switches the checked state of a checkable button before it emits clicked, so the new
    // state is already set when the render starts.
    connect(hatching_button, &QPushButton::clicked, this, [this] { update_image(); });
}

// Turns each of the four channels into a stepped outline, then fills the fourth and strokes all of
// them. Bin values are expected between 0 and 1; a larger one would rise above the top of rect.
void MainWindow::paint_histogram(QPainter& painter, QRect rect)
{
    const float L = float(rect.left()), T = float(rect.top()), Wd = float(rect.width()), Ht = float(rect.height());
    // B is the last pixel row, so B + 1 equals T + Ht, the height at which an empty bin is drawn.
    // The outline therefore starts and ends on the baseline.
    const float B = T + Ht - 1;
    QPolygonF outlines[4];
    for (int c = 0; c < 4; ++c) {
        QPolygonF& line = outlines[c];
        line << QPointF(L, B + 1);
        for (int i = 0; i < 256; ++i) {
            const float v = histogram_bins[c][i];
            // The double logarithm lifts small counts and keeps the ends fixed: 0 stays 0 and 1
            // stays 1. A value of 0.01 becomes about 0.126, so in a height of 70 it rises nearly 9
            // pixels instead of less than one.
            const float u = std::log10(9.0f * std::log10(9.0f * v + 1.0f) + 1.0f);
            const float y = (1.0f - u) * Ht + T;
            // Two points per bin give it a flat top. With a width of 453, bin 128 starts 226.5
            // pixels from the left, and bin 255 ends exactly at the right edge.
            line << QPointF(L + Wd * float(i) / 256.0f, y) << QPointF(L + Wd * float(i + 1) / 256.0f, y);
        }
        line << QPointF(L + Wd, B + 1);
    }
    // Nothing before the first histogram, nor for a picture whose mean has no count (NaN bins included).
    bool any = false;
    for (float v : histogram_bins[3])
        any = any || v > 0;
    if (!any)
        return;
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 64));
    // The fill is drawn first and without a pen, so it lies beneath the curves and has no border
    // of its own.
    painter.drawPolygon(outlines[3]);
    painter.setBrush(Qt::NoBrush);
    const QColor pens[4] = {QColor(255, 0, 0, 128), QColor(0, 255, 0, 128), QColor(0, 128, 255, 128),
                            QColor(255, 255, 255, 128)};
    // The white curve comes last and lies on top. Half-transparent pens keep curves visible where
    // they cross, and drawPolyline leaves the outline open, so no line runs along the baseline.
    for (int c = 0; c < 4; ++c) {
        painter.setPen(QPen(pens[c], 2, Qt::SolidLine));
        painter.drawPolyline(outlines[c]);
    }
    painter.restore();
}
