// The cone editor's tool buttons, pipettes, colour dialogs, falloff buttons and radius controls.
#include "ov/hcl_lut_cone.h"

#include "ov/scope_guard.h"

#include <QGraphicsScene>

#include <algorithm>

namespace ov {

namespace {

// Repeats each byte in both halves of its 16-bit channel, so 255 becomes 65535. The fourth value
// is fixed at 0, whatever the picked colour carries there.
pixel_argb16 widen(const pixel_argb& c)
{
    return {uint16_t(c.b * 257), uint16_t(c.g * 257), uint16_t(c.r * 257), 0};
}

} // namespace

void hcl_lut_cone::pick_new_point_clicked()
{
    // Only switching the button on starts a pick. The callback captures this, so the editor must
    // outlive a pick in progress.
    if (pick_new_point_button->isChecked() && start_color_picker)
        start_color_picker([this](pixel_argb c) { new_point_picked(c); }, true);
}

void hcl_lut_cone::new_point_picked(pixel_argb color)
{
    auto p = std::make_shared<hcl_lut_cone_item>(cone_model, color.r, color.g, color.b);
    // The new point takes over the state of the button for all points, which is worked out again
    // below once the point is in the list.
    p->auto_radius = auto_radius_all_button->isChecked();
    add(p, false);
    // Clearing first makes the new point the sole selection, so the calls below that ask for the
    // selected point find this one.
    scene->clearSelection();
    p->setSelected(true);
    pick_new_point_button->setChecked(false);
    if (p->on_selected)
        p->on_selected();
    remember_values(*p);
    if (new_point_added_from_color_picker)
        new_point_added_from_color_picker();
    auto_radius_button->show();
    auto_radius_button->setChecked(p->auto_radius);
    radius_fader->setEnabled(!p->auto_radius);
    radius_edit->setEnabled(!p->auto_radius);

    auto& points = cone_model->points;
    // all_of is true for an empty list, which would check the button with no point behind it.
    if (!points.empty()) {
        auto_radius_all_button->setChecked(
            std::all_of(points.begin(), points.end(), [](const auto& q) { return q->auto_radius; }));
        // A new point can be nearer to an old one than its former neighbour, so every automatic
        // radius is worked out again, not just the new point's.
        for (const auto& q : points)
            if (q->auto_radius)
                q->radius = automatic_radius(points, *q);
    }
    // While the user holds the slider its position is left alone.
    if (!radius_fader->isSliderDown())
        if (hcl_lut_cone_item* selected = selected_point())
            set_radius_controls(selected->radius);
    notify();
}

void hcl_lut_cone::add_preset(std::initializer_list<std::pair<int, int>> preset)
{
    // The count is taken before anything is added, so preset entries are compared with the earlier
    // points and not with each other. This relies on add putting new points at the end of the
    // list.
    const size_t existing = cone_model->points.size();
    std::vector<std::shared_ptr<hcl_lut_cone_item>> fresh;
    for (auto [grey, radius] : preset) {
        auto p = std::make_shared<hcl_lut_cone_item>(cone_model, grey, grey, grey);
        p->radius = radius;
        p->auto_radius = auto_radius_all_button->isChecked();
        fresh.push_back(std::move(p));
    }
    for (auto& p : fresh) {
        const auto& points = cone_model->points;
        // A fresh point has its target equal to its source. An earlier preset point whose target
        // or radius has since changed no longer matches, and the entry is added again beside it.
        const bool known = std::any_of(points.begin(), points.begin() + existing, [&](const auto& q) {
            return q->source == p->source && q->target == p->target && q->radius == p->radius;
        });
        if (!known)
            add(std::move(p), false);
    }
    notify();
}

void hcl_lut_cone::auto_radius_clicked()
{
    // Without a selected point just the controls change; no point is touched and no change is
    // reported.
    const bool automatic = auto_radius_button->isChecked();
    radius_fader->setEnabled(!automatic);
    radius_edit->setEnabled(!automatic);
    if (hcl_lut_cone_item* p = selected_point()) {
        p->auto_radius = automatic;
        update();
        notify();
    }
}

void hcl_lut_cone::auto_radius_all_clicked()
{
    auto& points = cone_model->points;
    // A mixed list counts as not all automatic, so the first click switches every point on and the
    // next one switches every point off.
    const bool all = !points.empty() &&
                     std::all_of(points.begin(), points.end(), [](const auto& q) { return q->auto_radius; });
    for (const auto& q : points)
        q->auto_radius = !all;
    // `all` still holds the state from before the loop, so its negation is the new one. An empty
    // list gives false and leaves the manual controls enabled.
    const bool now_set = !points.empty() && !all;
    auto_radius_button->setChecked(now_set);
    radius_fader->setEnabled(!now_set);
    radius_edit->setEnabled(!now_set);
    update();
    notify();
}

void hcl_lut_cone::mask_clicked()
{
    if (hcl_lut_cone_item* p = selected_point()) {
        p->show_influence = !p->show_influence;
        // Switching the influence display either way enables the point again, and the eye button
        // is cleared to match.
        p->disabled = false;
        eye_button->setChecked(false);
        notify();
    }
}

void hcl_lut_cone::eye_clicked()
{
    if (hcl_lut_cone_item* p = selected_point()) {
        p->disabled = !p->disabled;
        notify();
    }
}

void hcl_lut_cone::trash_clicked()
{
    hcl_lut_cone_item* p = selected_point();
    if (p == nullptr)
        return;
    // Held across the erase, so that the point is still there to leave the scene; it goes with `keep`.
    std::shared_ptr<hcl_lut_cone_item> keep;
    std::erase_if(cone_model->points, [&](const auto& q) {
        if (q.get() != p)
            return false;
        keep = q;
        return true;
    });
    // Leaving the scene triggers the point's itemChange, which deletes its marker while the point
    // is still alive.
    if (p->scene() != nullptr)
        p->scene()->removeItem(p);
    keep.reset();
    update();
    notify();
}

void hcl_lut_cone::reset_clicked()
{
    cone_model->clear_points();
    // The button describes the selected point and none is left; a new pick or a press on a point
    // shows it again.
    auto_radius_button->hide();
    auto_radius_all_button->setChecked(false);
    update();
    notify();
}

void hcl_lut_cone::pick_clicked(side which)
{
    button_dark* b = which == side::source ? source_pick_button : target_pick_button;
    if (b->isChecked() && start_color_picker)
        start_color_picker([this, which](pixel_argb c) { color_picked(which, c); }, true);
}

void hcl_lut_cone::color_picked(side which, pixel_argb color)
{
    // The selection is read when the colour arrives, not when the pick began, so the colour goes
    // to whichever point is selected by then.
    hcl_lut_cone_item* p = selected_point();
    if (p == nullptr)
        return;
    if (which == side::source) {
        p->source = widen(color);
        remember_values(*p);
        if (p->on_selected)
            p->on_selected();
        source_pick_button->setChecked(false);
    } else {
        // Choosing a target enables a disabled point again; choosing a source leaves that flag as
        // it is.
        p->disabled = false;
        p->target = widen(color);
        eye_button->setChecked(false);
        target_pick_button->setChecked(false);
        if (p->on_selected)
            p->on_selected();
    }
    update();
    if (new_point_added_from_color_picker)
        new_point_added_from_color_picker();
    notify();
}

void hcl_lut_cone::color_dialog_clicked(side which)
{
    button* b = which == side::source ? source_color_button : target_color_button;
    // The release highlight of the button must not stay while the dialog is open.
    scope_guard restore([b, sheet = b->styleSheet()] { b->setStyleSheet(sheet); });
    hcl_lut_cone_item* p = selected_point();
    if (p == nullptr)
        return;
    // The dialog runs its own event loop; the point may be deleted meanwhile.
    std::weak_ptr<hcl_lut_cone_item> alive;
    // selected_point gives a raw pointer, so the owning entry is looked up to get a weak reference
    // that shows whether the point outlived the dialog.
    for (const auto& q : cone_model->points)
        if (q.get() == p)
            alive = q;
    const pixel_argb16& current = colour_of(*p, which);
    // Dividing by 257 undoes the widening: 32896 becomes 128 and 65535 becomes 255.
    const QColor initial(current.r / 257, current.g / 257, current.b / 257);
    restore.run();
    const QColor chosen = get_color(initial, this);
    if (alive.expired())
        return;
    if (chosen.isValid()) {
        pixel_argb16& colour = colour_of(*p, which);
        colour = {uint16_t(int(chosen.blueF() * 65535)), uint16_t(int(chosen.greenF() * 65535)),
                  uint16_t(int(chosen.redF() * 65535)), 0};
        if (which == side::source) {
            remember_values(*p);
            set_button_color(source_color_button, colour.r >> 8, colour.g >> 8, colour.b >> 8);
        }
    }
    // These callbacks run even when the dialog returned an invalid colour and the point kept its
    // old one.
    if (p->on_selected)
        p->on_selected();
    notify();
}

void hcl_lut_cone::falloff_clicked(falloff_type falloff)
{
    if (hcl_lut_cone_item* p = selected_point()) {
        p->falloff = falloff;
        update();
        notify();
    }
}

void hcl_lut_cone::radius_fader_changed(float value)
{
    if (scene->selectedItems().isEmpty())
        return;
    // The fader value is mapped twice, once to the number shown in the field and once to the
    // radius stored in the point.
    radius_edit->setText(QString::number(radius_scale::field_of_fader(value)));
    if (hcl_lut_cone_item* p = selected_point()) {
        // Changing the radius enables a disabled point again.
        p->disabled = false;
        p->radius = radius_scale::radius_of_fader(value);
        eye_button->setChecked(false);
        update();
        notify();
    }
}

void hcl_lut_cone::radius_edit_finished()
{
    radius_edit->clearFocus();
    bool ok = false;
    const int n = radius_edit->text().toInt(&ok, 10);
    // Text that is not a decimal integer leaves fader and radius unchanged.
    if (!ok)
        return;
    // The radius is not written here; the number is converted to a fader position and only the
    // fader is set.
    radius_fader->set_value(radius_scale::fader_of_field(n), true);
}

} // namespace ov
