#pragma once

// The cone effect's editor: the preview on the left, and on the right the toolbar above a scrolled column with
// the cone and its selected point, the skin-tone settings and the global adjustments. Every control shows a
// parameter of the component and every edit goes through the parameters; the editor keeps no copy of a value,
// only its own undo entries (selection and HCL slider positions) in step with the component's undo ring.
#include "framework/hash_id.h"
#include "framework/image.h"
#include "framework/view.h"

#include "vstgui/vstgui.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace ov1 {

class CBiCone;
class CBlocker;
class CCCLSlider;
class CChromaSlider;
class CHueSlider;
class CLumaSlider;
class COVButton;
class COVColorPanel;
class COVScrollView;
class COVTextEdit;
class CSimpleSlider;
class CSkintoneSlider;
template <class View>
class COVImagePreview;

/// What the editor restores around a component undo step: the selection and the six HCL sliders.
struct editor_undo_entry {
    int32_t selected_point = -1; ///< the cone's selected point, −1 none
    /// Positions of the source hue, target hue, source chroma, target chroma, source and target luminance sliders.
    std::array<float, 6> slider_values{-1, -1, -1, -1, -1, -1};
    /// The held component of the same six sliders (−1 none).
    std::array<double, 6> saved_values{-1, -1, -1, -1, -1, -1};
};

/// The editor view of ov1::vexora. Made by the component's create_view and owned by it through a
/// std::shared_ptr; opened by a host adapter in a framework window and polled by its dialog loop. Every
/// operation runs on the thread that made the window.
class vexora_ui : public cview_v1,
                  public VSTGUI::CBaseObject,
                  public VSTGUI::IMouseObserver,
                  public VSTGUI::IKeyboardHook {
public:
    /// The tags of the action buttons (hash_id of the action's name).
    static constexpr uint32_t undo_action = hash_id("Undo");
    static constexpr uint32_t redo_action = hash_id("Redo");
    static constexpr uint32_t two_way_action = hash_id("2-Way Color Correction");
    static constexpr uint32_t three_way_action = hash_id("3-Way Color Correction");
    static constexpr uint32_t delete_point_action = hash_id("Delete Point");
    static constexpr uint32_t delete_all_action = hash_id("Delete All");
    static constexpr uint32_t eyedropper_add_action = hash_id("Eyedropper Add");
    /// `pick_target` while no pick runs.
    static constexpr uint32_t no_pick = hash_id("invalid_id");

    /// The width of the right-hand column (toolbar and panel), in view units.
    static constexpr double column_width = 494;
    static constexpr int undo_slots = 32;

    /// Keeps the owner weakly; no frame, no controls, no pick.
    explicit vexora_ui(std::shared_ptr<icomponent_v1> owner);
    /// Releases the frame if still held; the window goes with the base.
    ~vexora_ui() override;

    /// Switches "Mask 0" … "Mask 5" and then "Global Bypass" off (missing ones skipped), takes the frame down,
    /// then the base close (listeners dropped, window destroyed). Harmless when repeated.
    void close() override;
    /// On the window's thread: the base's loop turn, then the preview turns a newly delivered image into its
    /// picture, then the frame draws what changed; true. On another thread: false, touching nothing.
    bool process_messages() override;
    /// Builds the frame and every control in the window (called by open).
    void create_controls() override;
    /// Moves the controls that show `parameter` (see the .cpp); before the frame exists or after close only the
    /// listeners hear of it.
    void on_parameter_changed(std::shared_ptr<iparameter_v1> parameter, bool from_host) override;

    /// Hands a copy of `picture` to the preview (nothing before the editor is built). Keeps no reference.
    virtual void set_preview_image(const image& picture);
    /// After a whole state was applied: selects the first point in use (none when all are at their defaults)
    /// and shows it.
    void refresh_cone();
    /// Sets the auto-radius-all button from the six Auto Radius parameters (on only when all six are on).
    void sync_auto_radius_all_button();
    /// Shows or hides the controls of the selected point (the radius blocker follows Auto Radius instead).
    void show_point_controls(bool visible);

    /// Records the component's state and the editor's entry in the undo rings (see the .cpp).
    void record_undo_step(bool advance);
    void undo();
    void redo();

    // The controls' listener.
    void valueChanged(VSTGUI::CControl* control) override;
    void controlBeginEdit(VSTGUI::CControl* control) override;
    void controlEndEdit(VSTGUI::CControl* control) override;

    // The frame's mouse observer while an eyedropper pick runs.
    void onMouseEntered(VSTGUI::CView*, VSTGUI::CFrame*) override {}
    void onMouseExited(VSTGUI::CView*, VSTGUI::CFrame*) override {}
    VSTGUI::CMouseEventResult onMouseMoved(VSTGUI::CFrame* frame, const VSTGUI::CPoint& where,
                                           const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CFrame* frame, const VSTGUI::CPoint& where,
                                          const VSTGUI::CButtonState& buttons) override;

    // The frame's keyboard hook: Ctrl+Z undoes, Ctrl+Shift+Z redoes (1); anything else goes on (−1).
    VSTGUI::int32 onKeyDown(const VSTGUI::VstKeyCode& key, VSTGUI::CFrame* frame) override;
    VSTGUI::int32 onKeyUp(const VSTGUI::VstKeyCode&, VSTGUI::CFrame*) override { return -1; }

    // The editor's state. Control pointers point into the frame's view tree (the frame owns the controls); they
    // are null before create_controls made them and after close.
    VSTGUI::SharedPointer<VSTGUI::CFrame> frame;
    CBiCone* cone = nullptr;
    uint32_t pick_target = no_pick;
    COVButton* eyedropper_add_button = nullptr;
    COVButton* enabled_toggle = nullptr;
    COVButton* auto_radius_toggle = nullptr;
    COVButton* mask_toggle = nullptr;
    COVButton* auto_radius_all_button = nullptr;
    COVButton* delete_point_button = nullptr;
    COVButton* delete_all_button = nullptr;
    COVImagePreview<vexora_ui>* preview = nullptr;
    COVScrollView* preview_scroll_view = nullptr;
    std::array<COVButton*, 2> eyedropper_buttons{};
    std::array<COVColorPanel*, 2> color_panels{};
    std::array<CHueSlider*, 2> hue_sliders{};
    std::array<CChromaSlider*, 2> chroma_sliders{};
    std::array<CLumaSlider*, 2> luma_sliders{};
    std::array<COVTextEdit*, 2> hue_edits{};
    std::array<COVTextEdit*, 2> chroma_edits{};
    std::array<COVTextEdit*, 2> luma_edits{};
    VSTGUI::CHorizontalSwitch* falloff_switch = nullptr;
    CSimpleSlider* radius_slider = nullptr;
    COVTextEdit* radius_edit = nullptr;
    CBlocker* radius_blocker = nullptr;
    CSkintoneSlider* protect_skin_slider = nullptr;
    COVTextEdit* protect_skin_edit = nullptr;
    CSkintoneSlider* boost_skin_slider = nullptr;
    COVTextEdit* boost_skin_edit = nullptr;
    CSkintoneSlider* skin_hue_slider = nullptr;
    COVTextEdit* skin_hue_edit = nullptr;
    CCCLSlider* global_contrast_slider = nullptr;
    COVTextEdit* global_contrast_edit = nullptr;
    VSTGUI::CCheckBox* global_contrast_x8_toggle = nullptr;
    CCCLSlider* global_chroma_slider = nullptr;
    COVTextEdit* global_chroma_edit = nullptr;
    VSTGUI::CCheckBox* global_chroma_x8_toggle = nullptr;
    CCCLSlider* global_luminance_slider = nullptr;
    COVTextEdit* global_luminance_edit = nullptr;
    VSTGUI::CCheckBox* global_luminance_x8_toggle = nullptr;
    std::array<editor_undo_entry, undo_slots> undo_ring{};
    int32_t undo_newest = 0;
    int32_t undo_stored = 0;
    int32_t undo_current = 0;
    bool saved_bypass = false;

    /// The toolbar's place in the frame: (W − 494, 0, W, 64) for a frame W wide.
    static VSTGUI::CRect toolbar_rect(double frame_width);

private:
    /// Closes the frame and forgets every control with it.
    void release_frame();
    /// Makes the toolbar in `size`, registers it as a parameter listener and adds it to the frame; nothing
    /// while the component has no host.
    void create_toolbar(const VSTGUI::CRect& size);
    void build_cone_section(VSTGUI::CViewContainer* section, int language);
    void build_point_row(VSTGUI::CViewContainer* section, int side, int language);
    void build_radius_row(VSTGUI::CViewContainer* section, int language);
    void build_skin_section(VSTGUI::CViewContainer* section, int language);
    void build_global_section(VSTGUI::CViewContainer* section, int language);

    /// The selection update: point controls retagged and shown for the cone's selected point.
    void select_from_cone(icomponent_v1& component);
    void color_correction(icomponent_v1& component, uint32_t action);
    void start_pick(icomponent_v1& component, uint32_t tag);
    /// Writes what a control bound to `parameter` now shows.
    void edit_parameter(iparameter_v1& parameter, VSTGUI::CControl* control, float v);
    void delete_point(icomponent_v1& component);
    void delete_all(icomponent_v1& component);
    /// The selected point's colour of one side (0 source, 1 target) in the cone, swatch, sliders and fields.
    void show_colour(int side, double red, double green, double blue, bool from_host, VSTGUI::CView* focus);
    void restore_entry(const editor_undo_entry& entry);
    /// Whether a control's tag opens an undo step at its edit's start (`opening`) or closes it.
    bool records_undo(icomponent_v1& component, VSTGUI::CControl* control, bool opening);
};

} // namespace ov1
