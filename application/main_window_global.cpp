// The global adjustments (skin tones, contrast, chroma, luminance) and the window's reaction to cone edits.
#include "main_window.h"

#include "global_controls.h"

#include "ov/button_dark.h"
#include "ov/controls.h"
#include "ov/fader.h"
#include "ov/hcl_lut_cone.h"

#include <QEvent>
#include <QGraphicsScene>
#include <QGridLayout>
#include <QIntValidator>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Shared by the three skin tone faders; the contrast, chroma and luminance faders do not use it.
const char* const medium_fader_style =
    "QSlider::groove:horizontal{height:14px;background:rgba(255,255,255,64);margin: 2px 0;}"
    "QSlider::handle:horizontal{background:rgba(127,127,127,127);width:28px;margin:-2px 0;}"
    "QToolTip{border:1px solid rgb(99,99,99);background-image:none;background-color:rgb(47,47,47);}";

// The largest radius of the cone editor's radius control: a lone automatic point reaches the whole cube.
constexpr int32_t lone_automatic_radius = ov::radius_scale::radius_of_fader(ov::radius_scale::fader_high);
// Stops the build if the radius scale changes, so the reach of a lone automatic point cannot shift
// unnoticed.
static_assert(lone_automatic_radius == 262144);

// The field is the validator's parent, so Qt deletes the two together. An empty text or a lone
// minus sign is an unfinished entry to QIntValidator, which is the case eventFilter deals with.
ov::lineedit* numeric_field(int low, int high)
{
    auto* field = new ov::lineedit(nullptr);
    field->setText(QStringLiteral("0"));
    field->setValidator(new QIntValidator(low, high, field));
    return field;
}

} // namespace

// Each call of the local helper builds one labelled fader with its field and stores both in the
// members passed by reference.
void MainWindow::setup_layout_skintone(QVBoxLayout* column)
{
    auto* content = new QWidget;
    auto* grid = new QGridLayout(content);
    grid->setContentsMargins(24, 10, 20, 10);
    grid->setHorizontalSpacing(5);
    grid->setVerticalSpacing(5);

    // The label goes into the given row and the controls into the next one: row 0 fills rows 0 and
    // 1, and row 3 fills rows 3 and 4. Inside, the fader covers columns 0 to span - 1 and the
    // field takes column span.
    const auto add_control = [&](const QString& label, int row, int column_index, int low, int span,
                                 ov::fader*& fader, ov::lineedit*& field) {
        grid->addWidget(new QLabel(label), row, column_index);
        auto* sub = new QGridLayout;
        sub->setContentsMargins(0, 0, 0, 0);
        sub->setHorizontalSpacing(5);
        sub->setVerticalSpacing(0);
        fader = new ov::fader_medium(low, 100, 0, false);
        fader->setFixedSize(185, 22);
        fader->setStyleSheet(QString::fromLatin1(medium_fader_style));
        field = numeric_field(low, 100);
        field->setFixedSize(30, 18);
        sub->addWidget(fader, 0, 0, 1, span, Qt::AlignCenter);
        sub->addWidget(field, 0, span);
        grid->addLayout(sub, row + 1, column_index);
        connect_global_control(fader, field);
    };
    add_control(tr("Protect Skin Tones"), 0, 0, 0, 2, protect_fader, protect_field);
    add_control(tr("Boost Skin Tones"), 0, 1, -100, 3, boost_fader, boost_field);
    add_control(tr("Skin Tone Hue"), 3, 1, -100, 3, skintone_hue_fader, skintone_hue_field);
    column->addWidget(new ov::panel(content, false));
}

void MainWindow::setup_layout_contrast(QVBoxLayout* column)
{
    auto* content = new QWidget;
    auto* grid = new QGridLayout(content);
    grid->setContentsMargins(10, 10, 20, 10);
    grid->setHorizontalSpacing(5);
    grid->setVerticalSpacing(4);

    // The fader and its field use different scales. Contrast and chroma run from -1000 to 1000 and
    // luminance from -12500 to 12500, while each field accepts -100 to 100. The conversions sit in
    // global_field_text and on_field_edited.
    const auto add_row = [&](int row, const QString& label, int range, const QString& fader_tip,
                             const QString& x8_tip, ov::fader*& fader, ov::checkbox*& x8, ov::lineedit*& field) {
        auto* text = new QLabel(label);
        text->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(text, row, 0);
        fader = new ov::fader_normal(-range, range, 0, false, true);
        fader->setToolTip(fader_tip);
        grid->addWidget(fader, row, 1);
        x8 = new ov::checkbox(QStringLiteral("x8"), content, false);
        x8->setToolTip(x8_tip);
        grid->addWidget(x8, row, 2);
        field = numeric_field(-100, 100);
        field->setFixedWidth(30);
        grid->addWidget(field, row, 3, Qt::AlignLeft);
        // Qt emits clicked for a user's click but not for setChecked, so on_reset_sliders can
        // clear the three boxes without a render for each.
        connect(x8, &QAbstractButton::clicked, this, [this] { update_image(); });
        connect_global_control(fader, field);
    };
    add_row(0, tr("Contrast:"), 1000,
            tr("Decreases (to the left) or increases (to the right) the contrast of the image."),
            tr("Makes the contrast increase eight times as strong."), contrast_fader, contrast_x8, contrast_field);
    add_row(1, tr("Chroma:"), 1000,
            tr("Decreases (to the left) or increases (to the right) the chroma (colorfulness) of the image."),
            tr("Makes the chroma increase eight times as strong."), chroma_fader, chroma_x8, chroma_field);
    add_row(2, tr("Luminance:"), 12500,
            tr("Decreases (to the left) or increases (to the right) the luminance of the image."),
            tr("Makes the luminance change eight times as strong."), luminance_fader, luminance_x8,
            luminance_field);

    reset_button = new ov::button_dark(content);
    reset_button->setFixedSize(23, 22);
    reset_button->set_icon(QStringLiteral(":/images/icon_reset.png"), -1, -1, ov::pixel_argb(0xFF818885u),
                           ov::pixel_argb(0xFFF0F0F0u));
    reset_button->setToolTip(tr("Resets the sliders to their default values."));
    grid->addWidget(reset_button, 0, 4);
    connect(reset_button, &QAbstractButton::clicked, this, [this] { on_reset_sliders(); });

    grid->setColumnMinimumWidth(2, 35);
    grid->setColumnStretch(3, 1);
    for (int row = 1; row <= 3; ++row)
        grid->setRowMinimumHeight(row, 22);
    column->addWidget(new ov::panel(content, false));
}

// Links the pair in both directions: a fader change rewrites the field and renders, and a finished
// entry moves the fader. The handlers find the partner through global_control_of, so both pointers
// must be stored in their members by the time an event arrives.
void MainWindow::connect_global_control(ov::fader* fader, ov::lineedit* field)
{
    fader->value_changed = [this, fader](float) { on_fader_changed(fader); };
    connect(field, &QLineEdit::editingFinished, this, [this, field] { on_field_edited(field); });
    // A text the validator does not accept never finishes editing; leaving the field shows the fader again.
    field->installEventFilter(this);
}

QString MainWindow::global_field_text(const ov::fader* fader) const
{
    const int position = fader->value();
    if (fader == contrast_fader || fader == chroma_fader)
        return QString::number(tenth_field_value(position));
    if (fader == luminance_fader)
        return QString::number(luminance_field_value(position));
    // The skin tone faders show their value rounded to the nearest integer with halves going up:
    // 12.5 gives 13 and -12.5 gives -12.
    return QString::number(int(std::floor(fader->current_value() + 0.5f)));
}

// Finds a pair from either of its two halves. The table is rebuilt on each call and therefore
// holds the current member pointers; pairs not created yet are skipped, so a null argument cannot
// match them. An unknown object yields two null pointers, which callers have to check.
std::pair<ov::fader*, ov::lineedit*> MainWindow::global_control_of(const QObject* fader_or_field) const
{
    const std::pair<ov::fader*, ov::lineedit*> controls[] = {
        {protect_fader, protect_field}, {boost_fader, boost_field}, {skintone_hue_fader, skintone_hue_field},
        {contrast_fader, contrast_field}, {chroma_fader, chroma_field}, {luminance_fader, luminance_field}};
    for (const auto& c : controls)
        if (c.first != nullptr && (c.first == fader_or_field || c.second == fader_or_field))
            return c;
    return {nullptr, nullptr};
}

void MainWindow::on_fader_changed(ov::fader* fader)
{
    // QLineEdit does not emit editingFinished for setText, so writing the field does not come back
    // through on_field_edited.
    if (ov::lineedit* field = global_control_of(fader).second)
        field->setText(global_field_text(fader));
    update_image();
}

void MainWindow::on_field_edited(ov::lineedit* field)
{
    field->clearFocus();
    ov::fader* fader = global_control_of(field).first;
    if (fader == nullptr)
        return;
    const std::optional<int> n = field_integer(field->text());
    // The fader reports its new position when it next paints, and that refreshes the image.
    if (fader == contrast_fader || fader == chroma_fader) {
        // When field_integer yields no number, the fader keeps its position, and the same goes for
        // luminance below.
        if (n)
            fader->setValue(tenth_position(*n));
    } else if (fader == luminance_fader) {
        if (n)
            fader->setValue(luminance_position(*n));
    } else {
        // The skin tone faders need no conversion, since fader and field share one range. Unlike
        // the three above, they go to 0 when there is no number.
        fader->setValue(n.value_or(0));
    }
}

bool MainWindow::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::FocusOut) {
        const auto [fader, field] = global_control_of(watched);
        // For an object that is no global control, field is null and the comparison fails before
        // anything is dereferenced. For a fader it fails as well, so only fields are restored. The
        // event still goes on to the base class.
        if (field == watched && !field->hasAcceptableInput())
            field->setText(global_field_text(fader));
    }
    return ov::main_window::eventFilter(watched, e);
}

// Resets contrast, chroma and luminance with their x8 boxes; the skin tone faders keep their
// values. The fields are written directly and the image is rendered once at the end.
void MainWindow::on_reset_sliders()
{
    for (ov::checkbox* box : {contrast_x8, chroma_x8, luminance_x8})
        box->setChecked(false);
    for (ov::fader* fader : {contrast_fader, chroma_fader, luminance_fader})
        fader->set_value(0, false);
    for (ov::lineedit* field : {contrast_field, chroma_field, luminance_field})
        field->setText(QStringLiteral("0"));
    update_image();
}

// Brings the editor in line with the points before rendering: first the button for automatic
// radii, then the radii themselves, then the radius controls of the selected point. The controls
// come after the radii because they show the recomputed value.
void MainWindow::on_cone_changed()
{
    if (cone_editor == nullptr) {
        update_image();
        return;
    }
    const auto& points = cone_editor->cone_model->points;
    // all_of is true for an empty list, so without this test removing the last point would check
    // the button.
    if (!points.empty())
        cone_editor->auto_radius_all_button->setChecked(
            std::all_of(points.begin(), points.end(), [](const auto& p) { return p->auto_radius; }));
    // An automatic radius is computed from the whole set of points, so editing one point can
    // change the radius of others. Radii set by hand are left alone.
    for (const auto& p : points)
        if (p->auto_radius)
            p->radius = ov::automatic_radius(points, *p, lone_automatic_radius);
    // While the user drags the radius fader its position is not written back, which would
    // interfere with the drag.
    if (ov::hcl_lut_cone_item* selected = cone_editor->selected_point();
        selected != nullptr && !cone_editor->radius_fader->isSliderDown())
        cone_editor->set_radius_controls(selected->radius);
    update_image();
}

// Flips the influence display of the selected point, and does nothing without an editor or a
// selection. The item is repainted and the editor notified after the flag has changed.
void MainWindow::toggle_point_influence()
{
    if (cone_editor == nullptr || cone_editor->scene->selectedItems().isEmpty())
        return;
    if (ov::hcl_lut_cone_item* point = cone_editor->selected_point()) {
        point->show_influence = !point->show_influence;
        point->update();
        cone_editor->notify();
    }
}
