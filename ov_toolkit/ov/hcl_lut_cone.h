#pragma once

#include "ov/button_dark.h"
#include "ov/controls.h"
#include "ov/fader.h"
#include "ov/graphics_view.h"
#include "ov/hcl_lut_cone_item.h"
#include "ov/pixel.h"
#include "ov/vexora.h"

#include <QColor>
#include <QWidget>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <utility>

class QButtonGroup;
class QGraphicsScene;
class QGridLayout;

namespace ov {

/// The scale of the editor's radius controls: the fader holds 2048 · √radius, the field shows half the root,
/// whole. A point's radius, the fader's value and the field's number convert only through these.
namespace radius_scale {

inline constexpr float fader_low = 4096, fader_high = 1048576;
inline constexpr int field_low = 1, field_high = 256;

/// The fader value that shows `radius`; a radius below 1 shows as 1.
float fader_of_radius(int32_t radius);
/// The radius a fader value stands for, at least 1.
constexpr int32_t radius_of_fader(float value)
{
    const float root = std::max(1.0f, value * (1.0f / 2048.0f));
    return int32_t(root * root);
}
/// The number the field shows for a fader value (0 at the fader's bottom).
constexpr int field_of_fader(float value)
{
    const float root = value * (1.0f / 2048.0f);
    return root <= 1.0f ? 0 : int(0.5f * root);
}
/// The fader value for a number typed into the field; a number outside the field's range takes its nearer end.
constexpr float fader_of_field(int number) { return float(std::clamp(number, field_low, field_high) * 4096); }

} // namespace radius_scale

/// The cone editor: the HCL bicone with its points (the cone model in a graphics view) and every control that
/// edits the selected point: the tool row, the Source and Target panels with hue, chroma and luminance faders
/// and fields, the radius fader and field, and the three falloff buttons. The selected point is always the
/// first cone point among the scene's selected items. Every edit ends in `cone_model->on_change`.
///
/// What the owner (the main window) does with it: installs `cone_model->on_change`, `start_color_picker` and
/// `new_point_added_from_color_picker`; connects `undo_clicked` and `redo_clicked`; loads a preset or undo
/// state by building points, selecting them as stored and calling add(point, true) for each; reads `view`,
/// `scene` and `cone_model`; forwards hover moves over its window to mouseMoveEvent. GUI thread only.
class hcl_lut_cone : public QWidget {
    Q_OBJECT
public:
    /// What one colour fader remembers for the linked mode: the value last handled and the point it belonged
    /// to (compared, never dereferenced).
    struct fader_memory {
        float last_value = -1;
        hcl_lut_cone_item* last_point = nullptr;
    };

    /// Builds the whole editor with the three grey start points (69, 128 and 199), none selected.
    explicit hcl_lut_cone(QWidget* parent);
    /// Empties the point list (markers go with their points), then deletes the scene with the model.
    ~hcl_lut_cone() override;

    /// Adds `point` to the cone model, installing the selection sync as its on_selected; notifies unless
    /// `silent` (a preset or an undo state is loaded silently). A point selected already has the controls
    /// follow it 1 ms later, unless it is gone by then.
    void add(std::shared_ptr<hcl_lut_cone_item> point, bool silent);
    /// Gives a colour button the background rgb(r, g, b) (8-bit) with a one-pixel black border.
    static void set_button_color(QWidget* button, int r, int g, int b);
    /// Has no effect; the owner's zoom shortcuts call it.
    void zoom(float factor);

    /// The first cone point among the scene's selected items, or null.
    hcl_lut_cone_item* selected_point() const;
    /// Sets the six remembered values from `point`'s target and source (whole degrees and percent).
    void remember_values(const hcl_lut_cone_item& point);
    /// Calls `cone_model->on_change` when it holds a function.
    void notify();
    /// Moves `radius_fader` (without report) and `radius_edit` to `radius` on their square-root scale; a radius
    /// below 1 shows as 1 (the fader at its minimum, the field 0).
    void set_radius_controls(int32_t radius);

    graphics_view* view = nullptr;
    /// Holds the cone model; owned by the editor.
    QGraphicsScene* scene = nullptr;
    /// The cone model and owner of the points; an item of `scene`.
    vexora* cone_model = nullptr;
    fader_medium* radius_fader = nullptr;
    lineedit* radius_edit = nullptr;
    fader_medium* target_hue_fader = nullptr;
    lineedit* target_hue_edit = nullptr;
    fader_medium* target_chroma_fader = nullptr;
    lineedit* target_chroma_edit = nullptr;
    fader_medium* target_luminance_fader = nullptr;
    lineedit* target_luminance_edit = nullptr;
    fader_medium* source_hue_fader = nullptr;
    lineedit* source_hue_edit = nullptr;
    fader_medium* source_chroma_fader = nullptr;
    lineedit* source_chroma_edit = nullptr;
    fader_medium* source_luminance_fader = nullptr;
    fader_memory source_hue_memory, target_hue_memory, source_luminance_memory, target_luminance_memory,
        source_chroma_memory, target_chroma_memory;
    lineedit* source_luminance_edit = nullptr;
    button_dark* pick_new_point_button = nullptr;
    button_dark* two_way_button = nullptr;
    button_dark* three_way_button = nullptr;
    button_dark* undo_button = nullptr;
    button_dark* redo_button = nullptr;
    button_dark* source_pick_button = nullptr;
    button* source_color_button = nullptr;
    button_dark* target_pick_button = nullptr;
    button* target_color_button = nullptr;
    button_dark* mask_button = nullptr;
    button_dark* eye_button = nullptr;
    button_dark* auto_radius_button = nullptr;
    button_dark* trash_button = nullptr;
    button_dark* auto_radius_all_button = nullptr;
    button_dark* reset_button = nullptr;
    button_dark* falloff_linear_button = nullptr;
    button_dark* falloff_constant_button = nullptr;
    button_dark* falloff_smooth_button = nullptr;
    /// Starts a colour pick in the image; the owner calls on_picked once with the picked colour. Called by the
    /// three pipette buttons (show_original true) while the pressed one is checked; may be empty.
    std::function<void(std::function<void(pixel_argb)> on_picked, bool show_original)> start_color_picker;
    /// The remembered values of the selected point in editor units (hue in degrees, chroma and luminance in
    /// percent); the chroma and luminance faders build colours from them.
    float target_hue = 0, target_luminance = 0, target_chroma = 0;
    float source_hue = 0, source_luminance = 0, source_chroma = 0;
    /// The chroma or luminance fader pressed last; null at first.
    fader* last_pressed_fader = nullptr;
    /// Called after a point was created by the new-point pipette and after a source or target colour was
    /// picked; does nothing by default.
    std::function<void()> new_point_added_from_color_picker = [] {};

    /// What the platform reports, replaceable so that tests can drive it: the keyboard modifiers held now
    /// (the point drags and the faders' linked mode read them), whether the mouse is over a widget, and the
    /// colour dialog (an invalid colour means cancelled).
    std::function<Qt::KeyboardModifiers()> keyboard_modifiers;
    std::function<bool(const QWidget*)> is_under_mouse;
    std::function<QColor(const QColor& initial, QWidget* parent)> get_color;

    /// Passes the event on to QWidget's handling; the owner forwards hover moves over its window here.
    void mouseMoveEvent(QMouseEvent* event) override;

signals:
    void undo_clicked();
    void redo_clicked();

protected:
    /// Backspace and Delete delete the selected point; every key then goes on to the parent.
    void keyPressEvent(QKeyEvent* event) override;
    /// Shows the per-point controls while the scene has a selected item and hides them otherwise.
    void paintEvent(QPaintEvent* event) override;

private:
    enum class side { source, target };
    /// The controls and remembered values of one of the two colours.
    struct colour_controls {
        fader_medium *hue, *chroma, *luminance;
        lineedit *hue_edit, *chroma_edit, *luminance_edit;
        fader_memory *hue_memory, *chroma_memory, *luminance_memory;
        float *hue_value, *chroma_value, *luminance_value;
        button* colour_button;
    };
    colour_controls controls(side which);
    static pixel_argb16& colour_of(hcl_lut_cone_item& point, side which);

    void build_view();
    void build_tool_row();
    void build_source_panel(QGridLayout* grid);
    void build_target_panel(QGridLayout* grid);
    void install_fader_hooks();

    QList<QWidget*> per_point_controls() const;
    void sync_selection();
    void schedule_marker_sync();

    // The tools and point edits.
    void pick_new_point_clicked();
    void new_point_picked(pixel_argb color);
    void add_preset(std::initializer_list<std::pair<int, int>> preset);
    void auto_radius_clicked();
    void auto_radius_all_clicked();
    void mask_clicked();
    void eye_clicked();
    void trash_clicked();
    void reset_clicked();
    void pick_clicked(side which);
    void color_picked(side which, pixel_argb color);
    void color_dialog_clicked(side which);
    void falloff_clicked(falloff_type falloff);
    void radius_fader_changed(float value);
    void radius_edit_finished();

    // The colour faders.
    bool linked(const fader* f) const;
    void hue_changed(side which, float value);
    void chroma_or_luminance_changed(side which, bool chroma, float value);
    void after_colour_change(fader* f, fader_memory& memory, hcl_lut_cone_item* point, float value, fader* partner,
                             bool link);
    void press_memory(side which, bool chroma, float value);
    void reset_fader(side which, int component, fader* f);
    void field_finished(lineedit* field, fader* f, float& remembered, int top);
    void paint_hue_bar(QPainter& painter);
    void paint_chroma_bar(side which, QPainter& painter);
    void paint_luminance_bar(side which, QPainter& painter);

    QButtonGroup* falloff_group = nullptr;
    bool marker_sync_pending = false;
};

/// The ratio of `delta` to the room left in the 16-bit range in its direction, when channel + delta leaves
/// 0..65535 (single precision); 0 while it stays inside. Pure.
float channel_overflow_ratio(int channel, float delta);

} // namespace ov
