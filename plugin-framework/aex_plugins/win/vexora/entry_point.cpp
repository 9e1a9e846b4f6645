/*
 * Receives the host's commands and passes each to its handler, turning exceptions into error
 * codes. Global set-up reports version and flags, records the host kind and, in After Effects,
 * makes the colour-lattice worlds that the editor's preview transforms; global set-down disposes
 * of them and empties the instance registry. The component factories here serve set-up and the
 * about box, which each use a short-lived component.
 */
#include "aex_handlers.h"
#include "aex_host_interface.h"
#include "editor_dialog.h"
#include "pipl.h"
#include "suite_cache.h"
#include "framework/window.h"
#include "vexora/vexora.h"

#include <cstring>
#include <new>
#include <string>

namespace ov1 {

// Shared by the whole process. The first is filled once at global set-up; the second is
// overwritten by each preview_source that reaches its colour transform.
AEGP_WorldH lattice_worlds[2] = {nullptr, nullptr};

namespace {

std::string version_text(const version_info& v)
{
    return std::to_string(v.major) + "." + std::to_string(v.minor) + "." + std::to_string(v.patch) + "." +
           std::to_string(v.build);
}

// Failures leave a world null: the editor's preview then has no colour lattice.
void make_lattice_worlds(suite_cache& suites)
{
    // try_get gives null where get would throw, so a host without this suite still completes
    // global set-up.
    const auto* worlds_suite = suites.try_get<AEGP_WorldSuite3>(kAEGPWorldSuite, 3);
    if (worlds_suite == nullptr)
        return;
    const auto& worlds = *worlds_suite;
    // Each world is a single row of 18 * 18 * 18 = 5832 pixels, so a flat index reaches every
    // point and no row stride is involved.
    for (AEGP_WorldH& world : lattice_worlds)
        if (worlds.AEGP_New(0, AEGP_WorldType_32, lattice_points, 1, &world) != PF_Err_NONE)
            world = nullptr;
    PF_PixelFloat* pixels = nullptr;
    if (lattice_worlds[0] == nullptr || worlds.AEGP_GetBaseAddr32(lattice_worlds[0], &pixels) != PF_Err_NONE ||
        pixels == nullptr)
        return;
    std::memset(static_cast<void*>(pixels), 0, sizeof(PF_PixelFloat) * lattice_points);
    const float step = 1.0f / 255.0f;
    // Red varies slowest and blue fastest, and readers of the lattice depend on that order. For r
    // = 1, g = 2, b = 3 the index is (1 * 18 + 2) * 18 + 3 = 363 and the colour 15/255, 30/255,
    // 45/255 with alpha 1. The top level, 17, gives 255/255.
    for (int r = 0; r < lattice_levels; ++r)
        for (int g = 0; g < lattice_levels; ++g)
            for (int b = 0; b < lattice_levels; ++b)
                pixels[(r * lattice_levels + g) * lattice_levels + b] = {
                    1.0f, float(15 * r) * step, float(15 * g) * step, float(15 * b) * step};
}

} // namespace

// The component comes without a host object, which is enough for reading its version. Empty when
// creation fails.
std::shared_ptr<icomponent_v1> make_component()
{
    icomponent_v1* made = create_ccomponent();
    if (made == nullptr)
        return {};
    return std::shared_ptr<icomponent_v1>(made);
}

std::shared_ptr<icomponent_v1> make_attached_component()
{
    auto component = make_component();
    if (!component)
        return {};
    // The host object is built from the finished shared pointer, so attaching has to be a second
    // step after construction. Callers here detach it again before letting the component go.
    component->attach_host(std::make_shared<aex_host_interface>(component));
    return component;
}

PF_Err on_global_setup(PF_InData* in_data, PF_OutData* out_data)
{
    // Exists only to be asked for its version and is dropped on return; it is never registered as
    // an instance.
    const auto component = make_component();
    if (!component)
        return PF_Err_OUT_OF_MEMORY;
    const version_info v = component->get_version();
    out_data->my_version = pack_effect_version(v.major, v.minor, v.patch, v.build);
    out_data->out_flags = aex_out_flags;
    out_data->out_flags2 = aex_out_flags2;
    // The module's instance as the host reports it: the framework's windows are named after it.
    if (in_data->utils != nullptr && in_data->utils->get_platform_data != nullptr)
        in_data->utils->get_platform_data(in_data->effect_ref, PF_PlatData_INSTANCE, &module_instance);
    // Stays -1 for a host that is neither of the two below. Only After Effects gets the lattice
    // worlds.
    host_kind = -1;
    if (in_data->appl_id == PF_APPL_ID_AFTER_EFFECTS) {
        host_kind = host_type_after_effects;
        suite_cache suites(in_data);
        make_lattice_worlds(suites);
    } else if (in_data->appl_id == PF_APPL_ID_PREMIERE) {
        host_kind = host_type_premiere;
    }
    return PF_Err_NONE;
}

PF_Err on_global_setdown(PF_InData* in_data)
{
    if (lattice_worlds[0] != nullptr || lattice_worlds[1] != nullptr) {
        suite_cache suites(in_data);
        const auto* worlds = suites.try_get<AEGP_WorldSuite3>(kAEGPWorldSuite, 3);
        for (AEGP_WorldH& world : lattice_worlds) {
            if (world != nullptr && worlds != nullptr)
                worlds->AEGP_Dispose(world);
            // Cleared even when the suite is missing, so no stale handle survives into a later
            // set-up.
            world = nullptr;
        }
    }
    // Each call removes one entry, lowest id first, so the loop ends when the registry is empty.
    // The host object is detached before the loop's reference to the component is released.
    while (auto component = take_first_instance())
        component->detach_host();
    return PF_Err_NONE;
}

PF_Err on_about(PF_InData* in_data, PF_OutData* out_data)
{
    // The about box belongs to no instance, so it makes its own component, with a host object that
    // supplies the host's name and version.
    const auto component = make_attached_component();
    if (!component)
        return PF_Err_OUT_OF_MEMORY;
    const auto host = component->get_host();
    std::string text = component->get_name() + " v" + version_text(component->get_version()) + "\n\nHost name: " +
                       host->get_name() + "\nHost version: v" + version_text(host->get_version());
    // The host prints into its 256-byte message: never hand it more.
    if (text.size() > sizeof out_data->return_msg - 1)
        text.resize(sizeof out_data->return_msg - 1);
    // The text is complete by now, so nothing below needs the host object.
    component->detach_host();
    suite_cache suites(in_data);
    // Passed as an argument to "%s", so a percent sign in a host or plug-in name is printed and
    // not read as a format.
    suites.get<PF_ANSISuite1>(kPFANSISuite, 1).sprintf(out_data->return_msg, "%s", text.c_str());
    return PF_Err_NONE;
}

} // namespace ov1

using namespace ov1;

// As the function is noexcept, an exception that escaped would end the host's process, so the try
// block encloses the whole dispatch.
extern "C" OV1_EXPORT PF_Err EntryPointFunc(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data,
                                            PF_ParamDef* params[], PF_LayerDef* output, void* extra) noexcept
{
    try {
        switch (cmd) {
        case PF_Cmd_ABOUT:
            return on_about(in_data, out_data);
        case PF_Cmd_GLOBAL_SETUP:
            return on_global_setup(in_data, out_data);
        case PF_Cmd_GLOBAL_SETDOWN:
            return on_global_setdown(in_data);
        case PF_Cmd_PARAMS_SETUP:
            return on_params_setup(in_data, out_data);
        case PF_Cmd_SEQUENCE_SETUP:
            return on_sequence_setup(in_data, out_data);
        case PF_Cmd_SEQUENCE_RESETUP:
            return on_sequence_resetup(in_data, out_data);
        case PF_Cmd_SEQUENCE_FLATTEN:
            return on_sequence_flatten(in_data, out_data);
        case PF_Cmd_SEQUENCE_SETDOWN:
            return on_sequence_setdown(in_data, out_data);
        case PF_Cmd_DO_DIALOG:
            return on_do_dialog(in_data, out_data, params);
        case PF_Cmd_FRAME_SETUP:
            return on_frame_setup(in_data, params);
        case PF_Cmd_RENDER:
            return on_render(in_data, params, output);
        case PF_Cmd_FRAME_SETDOWN:
            return on_frame_setdown(in_data);
        case PF_Cmd_USER_CHANGED_PARAM:
            return on_user_changed_param(in_data, out_data, params,
                                         static_cast<const PF_UserChangedParamExtra*>(extra));
        case PF_Cmd_UPDATE_PARAMS_UI:
            return on_update_params_ui(in_data, out_data, params);
        // Commands without a handler report success.
        default:
            return PF_Err_NONE;
        }
    } catch (PF_Err error) {
        // A handler can throw a PF_Err to end its command; the host receives that same code.
        return error;
    } catch (const std::bad_alloc&) {
        return PF_Err_OUT_OF_MEMORY;
    } catch (...) {
        // Nothing may unwind into the host.
        return PF_Err_INTERNAL_STRUCT_DAMAGED;
    }
}
