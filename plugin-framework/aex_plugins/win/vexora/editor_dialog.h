#pragma once

// The editor as the host's modal dialog: the frame entering the effect, rendered live through the component, and
// the colour transform of the host's current view.
#include "after_effects/effect_api.h"
#include "framework/component.h"
#include "suite_cache.h"

#include <memory>

namespace ov1 {

class aex_host_interface;

/// The two colour-lattice worlds GLOBAL_SETUP makes in After Effects (null elsewhere or when they failed): the
/// lattice of 18 levels per channel in float pixels, red outermost, and its copy in the view's colour space.
extern AEGP_WorldH lattice_worlds[2];
inline constexpr int lattice_levels = 18;
inline constexpr int lattice_points = lattice_levels * lattice_levels * lattice_levels;

/// What one DO_DIALOG previews: built at its start, torn down at its end. Every step that fails leaves its fields
/// empty (no view transform, or no frame to render). On the dialog's thread.
class preview_source {
public:
    /// Prepares the lattice and the input and output worlds, then tells `host` about itself.
    preview_source(PF_InData* in_data, aex_host_interface* host);
    /// Tells the host it is gone, then gives back everything it took from the host.
    ~preview_source();
    preview_source(const preview_source&) = delete;
    preview_source& operator=(const preview_source&) = delete;

    PF_InData* in_data;
    suite_cache suites;
    aex_host_interface* host;
    bool has_effect = false;
    AEGP_EffectRefH effect = nullptr;
    AEGP_LayerRenderOptionsH render_options = nullptr;
    AEGP_FrameReceiptH frame_receipt = nullptr;
    AEGP_WorldH output_world_handle = nullptr;
    PF_ParamDef input_parameter{};
    PF_LayerDef output_world{};
    bool has_view_transform = false;
    AEGP_ItemViewP view = nullptr;
    const PF_PixelFloat* transformed_lattice = nullptr;

private:
    void prepare();
    void tear_down();
    void prepare_lattice();
    void prepare_after_effects_frame();
};

/// PF_Cmd_DO_DIALOG: runs the editor modally with its live preview, then writes the changed parameters to the
/// host, flattens the state into the sequence data and asks for a new render.
PF_Err on_do_dialog(PF_InData* in_data, PF_OutData* out_data, PF_ParamDef* params[]);

/// Renders the preview when the component's host object is dirty: message 5, the frame through the component,
/// then messages 6 (with both images) and 7. Worlds without pixels render nothing.
void render_preview(PF_InData* in_data, icomponent_v1& component, PF_EffectWorld* input, PF_EffectWorld* output);

} // namespace ov1
