#include "aex_handlers.h"
#include "aex_host_interface.h"
#include "handle_lock.h"
#include "pixel_conversion.h"
#include "suite_cache.h"

#include "framework/hash_id.h"
#include "vexora/vexora.h"

namespace ov1 {
namespace {

// The instance the locked block names, when the block holds a whole header.
std::shared_ptr<icomponent_v1> locked_instance(const PF_HandleSuite2& handles, PF_Handle handle,
                                               const handle_lock& lock)
{
    aex_sequence_header header{};
    if (!read_sequence_header(handles, handle, lock.get(), header, false))
        return {};
    return find_instance(&header);
}

// The frame's values from the host's parameters, then the LUT built from them. Under render_mutex.
void apply_frame_values(PF_InData* in_data, icomponent_v1& component, ihost_v1& host, PF_ParamDef* params[])
{
    if (params != nullptr)
        for (int i = 0; i < component.get_parameter_count(); ++i)
            if (params[i + 1] != nullptr)
                apply_host_param(in_data, *params[i + 1]);
    host.on_message(framework_message(message_type::render_begin, invalid_id));
}

} // namespace

PF_Err render_frame(PF_InData* in_data, icomponent_v1* component, PF_EffectWorld* input, PF_EffectWorld* output)
{
    const int32_t final = output->extent_hint.bottom - output->extent_hint.top;
    const bool deep = (output->world_flags & PF_WorldFlag_DEEP) != 0;
    // The cone effect's frame reads one LUT, held for the frame, so its pixels read it without a check per pixel,
    // while a publish meanwhile (the editor's preview) makes a new one beside it.
    if (const auto* cone = dynamic_cast<const vexora*>(component)) {
        published_lut::held lut = cone->held_lut();
        void* refcon = &lut;
        if (deep)
            return in_data->utils->iterate16(in_data, 0, final, input, nullptr, refcon, iterate_cone_pixel16, output);
        return in_data->utils->iterate(in_data, 0, final, input, nullptr, refcon, iterate_cone_pixel8, output);
    }
    if (deep)
        return in_data->utils->iterate16(in_data, 0, final, input, nullptr, component, iterate_pixel16, output);
    return in_data->utils->iterate(in_data, 0, final, input, nullptr, component, iterate_pixel8, output);
}

PF_Err on_frame_setup(PF_InData* in_data, PF_ParamDef* params[])
{
    if (in_data->sequence_data == nullptr)
        return PF_Err_INTERNAL_STRUCT_DAMAGED;
    suite_cache suites(in_data);
    const auto& handles = suites.get<PF_HandleSuite2>(kPFHandleSuite, 2);
    handle_lock lock(handles, in_data->sequence_data);
    const auto component = locked_instance(handles, in_data->sequence_data, lock);
    const auto host = aex_host_of(component);
    if (!host)
        return PF_Err_INTERNAL_STRUCT_DAMAGED;
    std::lock_guard hold(render_mutex);
    if (!host->in_dialog())
        apply_frame_values(in_data, *component, *host, params);
    return PF_Err_NONE;
}

PF_Err on_render(PF_InData* in_data, PF_ParamDef* params[], PF_LayerDef* output)
{
    std::lock_guard hold(render_mutex);
    if (in_data->sequence_data == nullptr)
        return PF_Err_INTERNAL_STRUCT_DAMAGED;
    suite_cache suites(in_data);
    const auto& handles = suites.get<PF_HandleSuite2>(kPFHandleSuite, 2);
    handle_lock lock(handles, in_data->sequence_data);
    const auto component = locked_instance(handles, in_data->sequence_data, lock);
    const auto host = component ? component->get_host() : nullptr;
    if (!host || params == nullptr || params[0] == nullptr || output == nullptr)
        return PF_Err_INTERNAL_STRUCT_DAMAGED;
    // Under threaded rendering another frame's set-up may have rebuilt the LUT since ours: this frame's values
    // and LUT are made again here, where no other set-up can come between them and the pixels.
    // While the instance's editor dialog runs, the component holds the user's edits (they reach the host's
    // parameters only when it closes) and belongs to the dialog's thread: the frame renders with the LUT the
    // preview published last, and nothing here touches the component's values or its view.
    const auto ours = aex_host_of(component);
    const bool dialog = ours && ours->in_dialog();
    if (!dialog)
        apply_frame_values(in_data, *component, *host, params);
    const PF_Err result = render_frame(in_data, component.get(), &params[0]->u.layer, output);
    if (result == PF_Err_NONE && !dialog)
        host->on_message(framework_message(message_type::frame_rendered, invalid_id));
    return result;
}

PF_Err on_frame_setdown(PF_InData* in_data)
{
    if (in_data->sequence_data == nullptr)
        return PF_Err_INTERNAL_STRUCT_DAMAGED;
    suite_cache suites(in_data);
    const auto& handles = suites.get<PF_HandleSuite2>(kPFHandleSuite, 2);
    handle_lock lock(handles, in_data->sequence_data);
    const auto component = locked_instance(handles, in_data->sequence_data, lock);
    const auto host = component ? component->get_host() : nullptr;
    if (!host)
        return PF_Err_INTERNAL_STRUCT_DAMAGED;
    host->on_message(framework_message(message_type::render_end, invalid_id));
    return PF_Err_NONE;
}

} // namespace ov1
