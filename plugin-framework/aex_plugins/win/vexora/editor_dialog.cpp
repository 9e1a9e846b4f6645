/*
 * Runs the effect's editor as a modal dialog with a live preview. on_do_dialog finds the component
 * named by the instance's sequence data, builds a preview_source that takes an input and an output
 * world from the host, then alternates render_preview with the view's message handling until the
 * view closes. The component holds the user's edits meanwhile; afterwards they go to the host's
 * parameters and into the sequence data. While the preview_source exists, the aex_host_interface
 * points at it, and on_frame_setup and on_render then leave the component's values alone.
 */
#include "editor_dialog.h"

#include "aex_handlers.h"
#include "aex_host_interface.h"
#include "handle_lock.h"

#include "framework/image.h"
#include "framework/view.h"
#include "framework/window.h"

namespace ov1 {

preview_source::preview_source(PF_InData* in_data, aex_host_interface* host)
    : in_data(in_data), suites(in_data), host(host)
{
    // The destructor does not run for an object whose constructor threw, so whatever prepare() had
    // already taken has to be given back here.
    try {
        prepare();
    } catch (...) {
        // A missing suite ends the command; what was taken so far goes back first.
        tear_down();
        throw;
    }
}

void preview_source::prepare()
{
    // The effect reference is needed by both After Effects steps below: without it there is
    // neither a lattice nor a frame, and tear_down() has no reference to dispose of.
    const auto& interface = suites.get<AEGP_PFInterfaceSuite1>(kAEGPPFInterfaceSuite, 1);
    if (interface.AEGP_GetNewEffectForEffect != nullptr &&
        interface.AEGP_GetNewEffectForEffect(0, in_data->effect_ref, &effect) == PF_Err_NONE && effect != nullptr)
        has_effect = true;
    if (has_effect)
        prepare_lattice();
    // Premiere hands out the input by checking out parameter 0, the effect's input layer; After
    // Effects renders it through its AEGP suites instead. tear_down() branches on the same test,
    // so each resource goes back the way it came.
    if (in_data->appl_id == PF_APPL_ID_PREMIERE) {
        if (in_data->inter.checkout_param != nullptr)
            in_data->inter.checkout_param(in_data->effect_ref, 0, in_data->current_time, in_data->time_step,
                                          in_data->time_scale, &input_parameter);
        // The output copies the input's width, height and flags because render_preview refuses a
        // pair that differs in any of them.
        const PF_LayerDef& layer = input_parameter.u.layer;
        if (in_data->utils != nullptr && in_data->utils->new_world != nullptr)
            in_data->utils->new_world(in_data->effect_ref, layer.width, layer.height, layer.world_flags,
                                      &output_world);
    } else if (has_effect) {
        prepare_after_effects_frame();
    }
    // Comes last, so the host object never sees a half-built source. From here in_dialog() is
    // true.
    if (host != nullptr)
        host->set_preview_source(this);
}

void preview_source::prepare_lattice()
{
    // Both worlds are needed, source and destination. They exist only after a global set-up in
    // After Effects, so in Premiere this returns at once.
    if (lattice_worlds[0] == nullptr || lattice_worlds[1] == nullptr)
        return;
    const auto& items = suites.get<AEGP_ItemSuite13>(kAEGPItemSuite, 13);
    const auto& colours = suites.get<PF_ColorSettingsSuite3>(kPFColorSettingsSuite, 3);
    const auto& worlds = suites.get<AEGP_WorldSuite3>(kAEGPWorldSuite, 3);
    AEGP_ItemH item = nullptr;
    if (items.AEGP_GetActiveItem(&item) != PF_Err_NONE || item == nullptr)
        return;
    if (items.AEGP_GetItemMRUView(item, &view) != PF_Err_NONE || view == nullptr) {
        view = nullptr;
        return;
    }
    // Refills the second world for the view in use now; the worlds outlive a single dialog, so it
    // may still hold the colours of an earlier one.
    if (colours.PF_XformWorkingToViewColorSpace(view, lattice_worlds[0], lattice_worlds[1]) != PF_Err_NONE)
        return;
    bool transform = false;
    if (colours.PF_DoesViewHaveColorSpaceXform(view, &transform) != PF_Err_NONE)
        return;
    // Set only after both calls succeeded, so a failed transform leaves the flag false and the
    // lattice pointer null.
    has_view_transform = transform;
    PF_PixelFloat* pixels = nullptr;
    // Borrowed from lattice_worlds[1], which global set-down disposes of; tear_down() therefore
    // only forgets the pointer.
    if (worlds.AEGP_GetBaseAddr32(lattice_worlds[1], &pixels) == PF_Err_NONE)
        transformed_lattice = pixels;
}

void preview_source::prepare_after_effects_frame()
{
    const auto& options_suite = suites.get<AEGP_LayerRenderOptionsSuite2>(kAEGPLayerRenderOptionsSuite, 2);
    // Two versions of the same suite are used side by side: 8 renders the frame, 5 reads the
    // receipt's world here and checks the frame in again in tear_down().
    const auto& render = suites.get<AEGP_RenderSuite8>(kAEGPRenderSuite, 8);
    const auto& receipts = suites.get<AEGP_RenderSuite5>(kAEGPRenderSuite, 5);
    const auto& worlds = suites.get<AEGP_WorldSuite3>(kAEGPWorldSuite, 3);
    // Upstream of the effect means the frame before this effect is applied, so the preview does
    // not process its own result a second time.
    if (options_suite.AEGP_NewFromUpstreamOfEffect(0, effect, &render_options) != PF_Err_NONE) {
        render_options = nullptr;
        return;
    }
    if (render.AEGP_RenderAndCheckoutLayerFrame(render_options, nullptr, nullptr, &frame_receipt) != PF_Err_NONE) {
        frame_receipt = nullptr;
        return;
    }
    AEGP_WorldH input_world = nullptr;
    // The layer filled here refers to pixels that belong to the receipt, which is why the receipt
    // stays checked out for the whole dialog.
    if (receipts.AEGP_GetReceiptWorld(frame_receipt, &input_world) != PF_Err_NONE ||
        worlds.AEGP_FillOutPFEffectWorld(input_world, &input_parameter.u.layer) != PF_Err_NONE)
        return;
    int32_t type = 0, width = 0, height = 0;
    if (worlds.AEGP_GetType(input_world, &type) != PF_Err_NONE ||
        worlds.AEGP_GetSize(input_world, &width, &height) != PF_Err_NONE)
        return;
    // Same type and size as the input, so an 8-bit frame gets an 8-bit output and a 16-bit frame a
    // 16-bit one, as render_preview requires.
    if (worlds.AEGP_New(0, type, width, height, &output_world_handle) != PF_Err_NONE) {
        output_world_handle = nullptr;
        return;
    }
    worlds.AEGP_FillOutPFEffectWorld(output_world_handle, &output_world);
}

preview_source::~preview_source()
{
    tear_down();
}

void preview_source::tear_down()
{
    // The host object is told first, so it stops pointing at this source before the worlds and the
    // lattice pointer go away.
    if (host != nullptr)
        host->set_preview_source(nullptr);
    // Nothing here may throw: suites are only looked up.
    const auto* effects = suites.try_get<AEGP_EffectSuite>(kAEGPEffectSuite, 1);
    if (in_data->appl_id == PF_APPL_ID_PREMIERE) {
        if (output_world.data != nullptr && in_data->utils->dispose_world != nullptr)
            in_data->utils->dispose_world(in_data->effect_ref, &output_world);
        if (input_parameter.u.layer.data != nullptr && in_data->inter.checkin_param != nullptr)
            in_data->inter.checkin_param(in_data->effect_ref, &input_parameter);
    } else {
        // Given back in reverse order of taking: output world, frame receipt, render options, then
        // the effect reference below. Each handle is null if its step failed or was never reached.
        if (output_world_handle != nullptr)
            if (const auto* worlds = suites.try_get<AEGP_WorldSuite3>(kAEGPWorldSuite, 3))
                worlds->AEGP_Dispose(output_world_handle);
        if (frame_receipt != nullptr)
            if (const auto* receipts = suites.try_get<AEGP_RenderSuite5>(kAEGPRenderSuite, 5))
                receipts->AEGP_CheckinFrame(frame_receipt);
        if (render_options != nullptr)
            if (const auto* options = suites.try_get<AEGP_LayerRenderOptionsSuite2>(kAEGPLayerRenderOptionsSuite, 2))
                options->AEGP_Dispose(render_options);
    }
    if (has_effect && effects != nullptr)
        effects->AEGP_DisposeEffect(effect);
    // With the fields empty, a further call would find nothing left to release.
    has_effect = false;
    output_world_handle = nullptr;
    frame_receipt = nullptr;
    render_options = nullptr;
    input_parameter = PF_ParamDef{};
    output_world = PF_LayerDef{};
    transformed_lattice = nullptr;
    has_view_transform = false;
}

namespace {

// Describes a host world as a framework image without copying: the image points at the world's own
// pixels and is usable only as long as they are. The deep flag selects After Effects' 16-bit
// format, otherwise 8-bit ARGB is used.
std::shared_ptr<image> wrap(PF_EffectWorld& world)
{
    auto wrapped = std::make_shared<image>();
    wrapped->data = static_cast<uint8_t*>(world.data);
    wrapped->width = world.width;
    wrapped->height = world.height;
    wrapped->row_bytes = world.rowbytes;
    wrapped->format = (world.world_flags & PF_WorldFlag_DEEP) != 0 ? image_format_argb16_ae : image_format_argb8;
    return wrapped;
}

} // namespace

void render_preview(PF_InData* in_data, icomponent_v1& component, PF_EffectWorld* input, PF_EffectWorld* output)
{
    // The dialog loop calls this on every turn, so a turn in which nothing changed has to end
    // here, before any rendering.
    const auto host = component.get_host();
    if (!host || !host->is_dirty())
        return;
    // Sent ahead of the pixels because render_frame reads the LUT, which this message has rebuilt
    // from the component's current values.
    host->on_message(framework_message(message_type::render_begin, invalid_id));
    // A frame that could not be had (a failed checkout or world) gives an empty preview, not a crash.
    if (input->data == nullptr || output->data == nullptr || input->width != output->width ||
        input->height != output->height || input->world_flags != output->world_flags)
        return;
    render_frame(in_data, &component, input, output);
    const auto input_image = wrap(*input), output_image = wrap(*output);
    host->on_message(framework_message(message_type::frame_rendered, invalid_id, input_image, output_image));
    host->on_message(framework_message(message_type::render_end, invalid_id));
}

PF_Err on_do_dialog(PF_InData* in_data, PF_OutData* out_data, PF_ParamDef* params[])
{
    if (in_data->sequence_data == nullptr)
        return PF_Err_INTERNAL_STRUCT_DAMAGED;
    suite_cache suites(in_data);
    const auto& handles = suites.get<PF_HandleSuite2>(kPFHandleSuite, 2);
    handle_lock lock(handles, in_data->sequence_data);
    aex_sequence_header header{};
    if (!read_sequence_header(handles, in_data->sequence_data, lock.get(), header, false))
        return PF_Err_INTERNAL_STRUCT_DAMAGED;
    // This shared pointer keeps the component alive for the whole dialog, even if its registry
    // entry is replaced or removed meanwhile.
    const auto component = find_instance(&header);
    const auto host = aex_host_of(component);
    if (!host)
        return PF_Err_INTERNAL_STRUCT_DAMAGED;

    // Declared after the component and host, so it is destroyed before them and its raw host
    // pointer stays valid in tear_down(). It lives until the return, so in_dialog() also covers
    // the write-back below.
    preview_source source(in_data, host.get());
    const std::string title = component->get_vendor() + " - " + component->get_name();
    std::shared_ptr<iview_v1> view = component->create_view();
    void* owner = get_host_main_window(in_data);
    std::shared_ptr<window> editor_window;
    if (view) {
        editor_window = window_class::instance("ov_icon").create(view->get_preferred_size(), title, owner);
        view->open(editor_window);
        editor_window->begin_modal();
        // Asked for before the loop, since render_preview skips its work unless the host object is
        // dirty.
        host->request_update();
        // The loop does not wait: it is the host's own thread, and a turn without work costs one pump.
        while (view->is_open()) {
            render_preview(in_data, *component, &source.input_parameter.u.layer, &source.output_world);
            view->process_messages();
        }
        editor_window->end_modal();
        view->close();
    }
    // Without a view the dialog is skipped, but these closing steps still run. Parameters go
    // first: until now the edits existed only in the component.
    push_params_to_host(in_data, out_data, params);
    on_sequence_flatten(in_data, out_data);
    lock.unlock();
    out_data->out_flags |= PF_OutFlag_FORCE_RERENDER;
    editor_window.reset();
    view.reset();
    return PF_Err_NONE;
}

} // namespace ov1
