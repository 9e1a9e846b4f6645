#pragma once

// The command handlers EntryPointFunc dispatches to. Each returns the command's result; a suite the host does not
// give is thrown as the integer PF_Err_BAD_CALLBACK_PARAM.

#include "after_effects/effect_api.h"
#include "framework/component.h"

#include <memory>

namespace ov1 {

// Process-wide commands.
PF_Err on_about(PF_InData* in_data, PF_OutData* out_data);
PF_Err on_global_setup(PF_InData* in_data, PF_OutData* out_data);
PF_Err on_global_setdown(PF_InData* in_data);

// Sequence data.
PF_Err on_sequence_setup(PF_InData* in_data, PF_OutData* out_data);
PF_Err on_sequence_resetup(PF_InData* in_data, PF_OutData* out_data);
PF_Err on_sequence_flatten(PF_InData* in_data, PF_OutData* out_data);
PF_Err on_sequence_setdown(PF_InData* in_data, PF_OutData* out_data);

// Parameters.
PF_Err on_params_setup(PF_InData* in_data, PF_OutData* out_data);
PF_Err apply_host_param(PF_InData* in_data, const PF_ParamDef& definition);
PF_Err push_params_to_host(PF_InData* in_data, PF_OutData* out_data, PF_ParamDef* params[]);
PF_Err on_user_changed_param(PF_InData* in_data, PF_OutData* out_data, PF_ParamDef* params[],
                             const PF_UserChangedParamExtra* extra);
PF_Err on_update_params_ui(PF_InData* in_data, PF_OutData* out_data, PF_ParamDef* params[]);

// Rendering.
PF_Err on_frame_setup(PF_InData* in_data, PF_ParamDef* params[]);
PF_Err on_render(PF_InData* in_data, PF_ParamDef* params[], PF_LayerDef* output);
PF_Err on_frame_setdown(PF_InData* in_data);
PF_Err render_frame(PF_InData* in_data, icomponent_v1* component, PF_EffectWorld* input, PF_EffectWorld* output);

/// A new component with a new host object attached (its parameters made); empty when memory runs out.
std::shared_ptr<icomponent_v1> make_attached_component();
/// A new component without host; empty when memory runs out.
std::shared_ptr<icomponent_v1> make_component();

} // namespace ov1
