// The look as a preset document, applied back to the window, and the undo history of whole looks.
#include "main_window.h"

#include "global_controls.h"
#include "preset_document.h"

#include "ov/button_dark.h"
#include "ov/controls.h"
#include "ov/fader.h"
#include "ov/hcl_lut_cone.h"

#include <QCoreApplication>

namespace {

// Copies the item's values, so the result no longer depends on the live point. Everything taken
// here has its counterpart in load_preset; a new property must be added in both places or it is
// lost on undo.
preset_point preset_point_of(const ov::hcl_lut_cone_item& item)
{
    preset_point p;
    p.source_r = item.source.r;
    p.source_g = item.source.g;
    p.source_b = item.source.b;
    p.target_r = item.target.r;
    p.target_g = item.target.g;
    p.target_b = item.target.b;
    p.falloff = uint8_t(item.falloff);
    p.radius = item.radius;
    p.disabled = item.disabled;
    p.auto_radius = item.auto_radius;
    p.show_influence = item.show_influence;
    p.selected = item.isSelected();
    return p;
}

} // namespace

// Named presets and undo entries are the same document, so both come back through load_preset.
// Without a cone editor the document simply has no points.
ov::json::value MainWindow::preset_to_json() const
{
    std::vector<preset_point> points;
    if (cone_editor != nullptr)
        for (const auto& item : cone_editor->cone_model->points)
            points.push_back(preset_point_of(*item));
    return preset_document(current_look_settings(), points);
}

// Adds the document's points to the cone and does not remove existing ones; callers run clear_cone
// first. Undo and redo pass false for push_undo, presets pass true.
void MainWindow::load_preset(const ov::json::value& document, bool push_undo)
{
    // Raised before any control changes: while it is set, push_undo_state records nothing and
    // calc_lut leaves the preset box alone.
    loading_preset = true;
    // However the load ends, the flag clears and the asked-for undo entry is taken.
    struct exit_step {
        MainWindow* window;
        bool push;
        ~exit_step()
        {
            // The flag has to fall first, because push_undo_state would otherwise drop the entry.
            window->loading_preset = false;
            if (push)
                window->push_undo_state();
        }
    } exit{this, push_undo};

    bool point_added = false;
    for (const preset_element& element : read_preset_document(document)) {
        if (element.point && cone_editor != nullptr) {
            const preset_point& p = *element.point;
            auto item = std::make_shared<ov::hcl_lut_cone_item>(cone_editor->cone_model, 0, 0, 0);
            // The initialisers run blue, green, red, while mean_color passes red first; alpha is
            // kept from the fresh item.
            item->source = {p.source_b, p.source_g, p.source_r, item->source.a};
            item->original_source = item->source;
            item->target = {p.target_b, p.target_g, p.target_r, item->target.a};
            item->falloff = ov::falloff_type(p.falloff);
            item->radius = p.radius;
            item->disabled = p.disabled;
            item->auto_radius = p.auto_radius;
            item->show_influence = p.show_influence;
            item->setSelected(p.selected);
            // The item is filled completely before it is added, and must not be used after the
            // move.
            cone_editor->add(std::move(item), true);
            point_added = true;
        } else if (element.faders) {
            const preset_faders& f = *element.faders;
            chroma_fader->set_value(float(f.chroma), false);
            luminance_fader->set_value(float(f.luminance), false);
            contrast_fader->set_value(float(f.contrast), false);
            // These three texts are worked out from the value the fader now holds, not from the
            // document's number; the three further down show the document's number directly.
            chroma_field->setText(QString::number(tenth_field_value(chroma_fader->value())));
            luminance_field->setText(QString::number(luminance_field_value(luminance_fader->value())));
            contrast_field->setText(QString::number(tenth_field_value(contrast_fader->value())));
            boost_fader->set_value(float(f.boost), false);
            protect_fader->set_value(float(f.protect), false);
            skintone_hue_fader->set_value(float(f.hue), false);
            boost_field->setText(QString::number(f.boost));
            protect_field->setText(QString::number(f.protect));
            skintone_hue_field->setText(QString::number(f.hue));
        }
        // Tested apart from the point and fader branches: an element without the value leaves the
        // checkbox as it is.
        if (element.chroma_x8)
            chroma_x8->setChecked(*element.chroma_x8);
        if (element.contrast_x8)
            contrast_x8->setChecked(*element.contrast_x8);
        if (element.luminance_x8)
            luminance_x8->setChecked(*element.luminance_x8);
    }
    if (!point_added)
        QCoreApplication::processEvents();
    update();
    // Runs before exit_step clears the flag, so a recalculation started by it adds no entry of its
    // own and the load yields at most the single one asked for.
    if (cone_editor != nullptr && cone_editor->cone_model->on_change)
        cone_editor->cone_model->on_change();
}

void MainWindow::clear_cone()
{
    if (cone_editor != nullptr)
        cone_editor->cone_model->clear_points();
}

void MainWindow::push_undo_state()
{
    const ov::json::value state = preset_to_json();
    // During a load the state is not recorded, but the buttons are still brought up to date.
    if (!loading_preset)
        undo_history.push(state);
    update_undo_buttons();
}

void MainWindow::update_undo_buttons()
{
    if (cone_editor == nullptr)
        return;
    cone_editor->undo_button->setEnabled(undo_history.can_undo());
    cone_editor->redo_button->setEnabled(undo_history.can_redo());
}

void MainWindow::do_undo()
{
    apply_history_entry(undo_history.undo());
}

void MainWindow::do_redo()
{
    apply_history_entry(undo_history.redo());
}

void MainWindow::apply_history_entry(const ov::json::value* entry)
{
    // A null entry leaves the look untouched; only the buttons are refreshed.
    if (entry != nullptr) {
        // Copied because the pointer comes from undo_history: the load then works on its own
        // state, whatever happens to the history meanwhile.
        const ov::json::value state = *entry;
        clear_cone();
        // Taking an entry here would record the restored look as a new change.
        load_preset(state, false);
    }
    update_undo_buttons();
}
