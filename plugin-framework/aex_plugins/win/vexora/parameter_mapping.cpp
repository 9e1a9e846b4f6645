/*
 * Maps the component's parameters onto the host's and carries values both ways. Set-up reads a
 * short-lived component and declares its parameters to the host. Later handlers find the live
 * component through the header in the sequence data, so a sequence must have been set up first. A
 * value edited in the host goes to the parameter found by the hash of its name, and the parameters
 * that the host interface then lists as changed are written back to the host's definitions and
 * streams. Slot 0 of the host's list is the input layer, so component index i is host index i + 1.
 */
#include "aex_handlers.h"
#include "aex_host_interface.h"
#include "suite_cache.h"

#include "framework/hash_id.h"
#include "framework/parameter.h"

#include <sys/random.h>

#include <cstring>
#include <string>

namespace ov1 {
namespace {

// In Premiere, set-up leaves out the options button and the custom UI events, and visibility goes
// through parameter UI flags instead of dynamic streams.
bool is_premiere(const PF_InData* in_data)
{
    return in_data->appl_id == PF_APPL_ID_PREMIERE;
}

// Finds the live component by the header at the start of the sequence data. The result is empty
// without a handle, with a block too small for a header or when no instance is found, so callers
// must test it.
std::shared_ptr<icomponent_v1> instance_of(const PF_InData* in_data)
{
    if (in_data->sequence_data == nullptr || *in_data->sequence_data == nullptr)
        return {};
    suite_cache suites(in_data);
    const auto& handles = suites.get<PF_HandleSuite2>(kPFHandleSuite, 2);
    // Must come before the copy, which reads a whole header whatever the block's real size is.
    if (handles.host_get_handle_size(in_data->sequence_data) < sizeof(aex_sequence_header))
        return {};
    aex_sequence_header header{};
    std::memcpy(&header, *in_data->sequence_data, sizeof header);
    return find_instance(&header);
}

// The options button's name, through a suite acquired and released on its own so that a failure can be told:
// the text goes to the user and the set-up goes on.
void name_options_button(PF_InData* in_data, PF_OutData* out_data)
{
    // strncpy leaves no terminator when the text fills the field, so the last byte is set by hand.
    // Without the flag the host would not show return_msg.
    const auto report = [&](const char* text) {
        out_data->out_flags |= PF_OutFlag_DISPLAY_ERROR_MESSAGE;
        std::strncpy(out_data->return_msg, text, sizeof out_data->return_msg - 1);
        out_data->return_msg[sizeof out_data->return_msg - 1] = '\0';
    };
    SPBasicSuite* basic = in_data->pica_basicP;
    const void* suite = nullptr;
    if (basic == nullptr || basic->AcquireSuite(kPFEffectUISuite, 1, &suite) != 0 || suite == nullptr) {
        report("Couldn't load Effect UI suite.");
        return;
    }
    static_cast<const PF_EffectUISuite1*>(suite)->PF_SetOptionsButtonName(in_data->effect_ref, "Open GUI");
    if (basic->ReleaseSuite(kPFEffectUISuite, 1) != 0)
        report("Couldn't unload Effect UI suite.");
}

// A parameter's name into the host's field, through the host's own copy; never more than the field holds.
void copy_name(PF_InData* in_data, PF_ParamDef& definition, const std::string& name)
{
    // Zero-filled and copied one byte short of the field, so a terminator remains even when a long
    // name is cut.
    char bounded[sizeof definition.name] = {};
    std::memcpy(bounded, name.data(), std::min(name.size(), sizeof bounded - 1));
    // The plain copy is the fallback for a host without a utility table or without this entry in
    // it.
    if (in_data->utils != nullptr && in_data->utils->ansi.strcpy != nullptr)
        in_data->utils->ansi.strcpy(definition.name, bounded);
    else
        std::memcpy(definition.name, bounded, sizeof bounded);
}

int32_t to_byte_value(float channel)
{
    return static_cast<int32_t>(channel * 255.0f);
}

// Set-up passes false, which makes a default colour opaque; pushing a value passes true, so that
// the alpha takes part in the comparison with the host's pixel.
PF_Pixel8 to_pixel(const color4f& c, bool with_alpha)
{
    return {static_cast<uint8_t>(with_alpha ? to_byte_value(c.a) : 255), static_cast<uint8_t>(to_byte_value(c.r)),
            static_cast<uint8_t>(to_byte_value(c.g)), static_cast<uint8_t>(to_byte_value(c.b))};
}

// Both ends count, so 0..3 gives 4. The 32-bit difference cannot overflow because the caller has
// already limited the span with is_popup.
int32_t choice_count(const parameter_value& v)
{
    return v.maximum.integral - v.minimum.integral + 1;
}

// A range of at most 15 values becomes a popup: 1..15 does, 0..15 has 16 and becomes a slider. The
// count is taken in 64 bits because the full int32 range has 2^32 values.
bool is_popup(const parameter_value& v)
{
    const int64_t count = int64_t(v.maximum.integral) - v.minimum.integral + 1;
    return (count < 0 ? -count : count) <= 15;
}

// The choices' texts joined by '|'.
std::string popup_names(iparameter_v1& parameter, const parameter_value& record)
{
    std::string names;
    // The counter is 64 bits wide so that the loop also ends when the maximum is the largest
    // int32.
    for (int64_t j = record.minimum.integral; j <= record.maximum.integral; ++j) {
        // The text is asked for on a copy of the record carrying j, so the parameter keeps its own
        // value while the choices are listed.
        parameter_value choice = record;
        choice.value.integral = int32_t(j);
        std::string text;
        if (parameter.value_to_text(choice, text, 2)) {
            names += text;
            if (!text.empty() && j != record.maximum.integral)
                names += '|';
        }
    }
    return names;
}

// A value 1..256 for a checkbox that is on; the host's stream keeps any non-zero number.
double checkbox_stream_value()
{
    uint8_t byte = 0;
    // Repeated until one byte arrives, since getrandom can fail, for example when a signal
    // interrupts it. Adding 1 below keeps out 0, which would read as off.
    while (getrandom(&byte, 1, 0) != 1) {
    }
    return double(byte) + 1.0;
}

} // namespace

// Declares the parameters in component order, which fixes their host indices for the other
// handlers. The component is needed only during this call; the instance that renders is made at
// sequence set-up.
PF_Err on_params_setup(PF_InData* in_data, PF_OutData* out_data)
{
    const auto component = make_attached_component();
    if (!component || !component->get_host())
        return PF_Err_OUT_OF_MEMORY;
    const int count = component->get_parameter_count();
    if (!is_premiere(in_data))
        name_options_button(in_data, out_data);

    for (int i = 0; i < count; ++i) {
        const auto parameter = component->get_parameter(i);
        if (!parameter)
            continue;
        const parameter_value record = parameter->get_value();
        PF_ParamDef definition;
        // Clears the union and the padding too, so that fields the switch below does not set reach
        // the host as zero.
        std::memset(&definition, 0, sizeof definition);
        std::string names; // alive until the host has copied the definition
        switch (record.kind) {
        case parameter_kind::continuous: {
            PF_FloatSliderDef& d = definition.u.float_slider;
            definition.param_type = PF_Param_FLOAT_SLIDER;
            d.valid_min = d.slider_min = record.minimum.continuous;
            d.valid_max = d.slider_max = record.maximum.continuous;
            d.value = record.default_value.continuous;
            d.default_value = record.default_value.continuous;
            // Decimals shown: a range of 0..100 gets one, a range of 0..1 gets two.
            d.precision = record.maximum.continuous - record.minimum.continuous >= 100 ? 1 : 2;
            d.curve_tolerance = 0.05f;
            break;
        }
        case parameter_kind::integral:
            if (is_popup(record)) {
                PF_PopupDef& d = definition.u.popup;
                definition.param_type = PF_Param_POPUP;
                names = popup_names(*parameter, record);
                d.choice_count = int16_t(choice_count(record));
                // Host popups count from 1, whatever the parameter's minimum: with minimum 3 and
                // default 5 the host's choice is 5 - 3 + 1 = 3.
                d.default_value = int16_t(record.default_value.integral - record.minimum.integral + 1);
                d.value = record.default_value.integral - record.minimum.integral + 1;
                d.names = names.c_str();
            } else {
                PF_SliderDef& d = definition.u.slider;
                definition.param_type = PF_Param_SLIDER;
                d.valid_min = d.slider_min = record.minimum.integral;
                d.valid_max = d.slider_max = record.maximum.integral;
                d.value = d.default_value = record.default_value.integral;
                d.value_text = "";
                d.value_description = "";
            }
            break;
        case parameter_kind::boolean:
            definition.param_type = PF_Param_CHECKBOX;
            definition.u.checkbox.label = "On";
            definition.u.checkbox.value = record.default_value.boolean ? 1 : 0;
            definition.u.checkbox.default_value = record.default_value.boolean ? 1 : 0;
            break;
        case parameter_kind::color:
            definition.param_type = PF_Param_COLOR;
            definition.u.color.value = definition.u.color.default_value =
                to_pixel(record.default_value.color, false);
            break;
        default:
            continue;
        }
        definition.id = i;
        copy_name(in_data, definition, parameter->get_name());
        // Supervision makes the host report each edit of the parameter, which is what brings
        // control to on_user_changed_param.
        definition.flags = PF_ParamFlag_SUPERVISE;
        // A hidden parameter is still added, only without a control, so the indices of those after
        // it do not shift.
        definition.ui_flags = (parameter->get_flags() & parameter_flag_hidden) != 0 ? uint32_t(PF_PUI_NO_ECW_UI) : 0u;
        // Index -1 appends, so the order of these calls decides the host's numbering.
        if (const PF_Err error = in_data->inter.add_param(in_data->effect_ref, -1, &definition))
            return error;
    }

    if (!is_premiere(in_data)) {
        PF_CustomUIInfo events{};
        events.events = PF_CustomEFlag_COMP | PF_CustomEFlag_LAYER | PF_CustomEFlag_EFFECT;
        in_data->inter.register_ui(in_data->effect_ref, &events);
    }
    // The extra one is the input layer, which the host adds itself.
    out_data->num_params = count + 1;
    // Undoes the attachment made by make_attached_component before the temporary component goes
    // out of scope.
    component->detach_host();
    return PF_Err_NONE;
}

// Host to component, for one parameter. The host's type selects the union member to read and the
// component type to cast to; when the cast fails nothing is set and no error is returned.
PF_Err apply_host_param(PF_InData* in_data, const PF_ParamDef& definition)
{
    const auto component = instance_of(in_data);
    if (!component)
        return PF_Err_INTERNAL_STRUCT_DAMAGED;
    // The host's name field may lack its terminator.
    const std::string name(definition.name, strnlen(definition.name, sizeof definition.name));
    // The name is the key here, not definition.id. A name the component does not know is passed
    // over without an error.
    const auto parameter = component->get_parameter_by_id(hash_id(name));
    if (!parameter)
        return PF_Err_NONE;
    switch (definition.param_type) {
    case PF_Param_SLIDER:
    case PF_Param_FIX_SLIDER:
        if (auto p = std::dynamic_pointer_cast<cparameter_integral_v1>(parameter))
            p->set(definition.param_type == PF_Param_SLIDER ? definition.u.slider.value
                                                            : definition.u.fixed_slider.value,
                   true);
        break;
    case PF_Param_CHECKBOX:
        if (auto p = std::dynamic_pointer_cast<cparameter_boolean_v1>(parameter))
            p->set(definition.u.checkbox.value != 0, true);
        break;
    case PF_Param_COLOR:
        if (auto p = std::dynamic_pointer_cast<cparameter_color_v1>(parameter)) {
            const PF_Pixel8& c = definition.u.color.value;
            // Alpha comes first, as in the host's pixel. A byte of 128 becomes about 0.502;
            // push_params_to_host uses the same division to tell whether bytes carry a colour
            // exactly.
            p->set({float(c.alpha) / 255.0f, float(c.red) / 255.0f, float(c.green) / 255.0f,
                    float(c.blue) / 255.0f},
                   true);
        }
        break;
    case PF_Param_POPUP:
        // The reverse of the popup mapping at set-up: choice 3 with minimum 3 gives 3 + 3 - 1 = 5.
        // The sum is formed in 64 bits so that it cannot overflow before it is narrowed.
        if (auto p = std::dynamic_pointer_cast<cparameter_integral_v1>(parameter))
            p->set(int32_t(int64_t(definition.u.popup.value) + p->get_value().minimum.integral - 1), true);
        break;
    case PF_Param_FLOAT_SLIDER:
        if (auto p = std::dynamic_pointer_cast<cparameter_continuous_v1>(parameter))
            p->set(static_cast<float>(definition.u.float_slider.value), true);
        break;
    default:
        break;
    }
    return PF_Err_NONE;
}

// Component to host, for the parameters the host interface reports as changed. The definitions in
// params are updated first, then the streams if the host offers them; without streams the
// definitions alone carry the values.
PF_Err push_params_to_host(PF_InData* in_data, PF_OutData*, PF_ParamDef* params[])
{
    const auto component = instance_of(in_data);
    const auto host = aex_host_of(component);
    if (!host)
        return PF_Err_NONE;
    suite_cache suites(in_data);
    AEGP_EffectRefH effect = nullptr;
    const auto& interface = suites.get<AEGP_PFInterfaceSuite1>(kAEGPPFInterfaceSuite, 1);
    const AEGP_StreamSuite* stream_suite = nullptr;
    const AEGP_EffectSuite* effect_suite = nullptr;
    if (interface.AEGP_GetNewEffectForEffect != nullptr) {
        // Acquired before the effect reference, so that a missing suite leaves nothing to dispose.
        stream_suite = &suites.get<AEGP_StreamSuite>(kAEGPStreamSuite, 9);
        effect_suite = &suites.get<AEGP_EffectSuite>(kAEGPEffectSuite, 1);
    }
    // True only when an effect reference was obtained, so it also decides whether there is one to
    // dispose at the end.
    const bool streams = interface.AEGP_GetNewEffectForEffect != nullptr &&
                         interface.AEGP_GetNewEffectForEffect(0, in_data->effect_ref, &effect) == PF_Err_NONE;
    PF_Err result = PF_Err_NONE;

    // Runs until -1 and relies on each call moving past the index it has handed out.
    for (int i = host->next_changed_parameter(); i != -1; i = host->next_changed_parameter()) {
        const auto parameter = component->get_parameter(i);
        PF_ParamDef* definition = params != nullptr ? params[i + 1] : nullptr;
        if (!parameter || definition == nullptr)
            continue;
        const parameter_value value = parameter->get_value();
        AEGP_StreamRefH stream = nullptr;
        bool have_stream = false;
        // From here to the disposal at the end of the loop body there must be no early exit, or
        // the stream reference would leak.
        if (streams)
            have_stream = stream_suite->AEGP_GetNewEffectStreamByIndex(0, effect, i + 1, &stream) == PF_Err_NONE &&
                          stream != nullptr;

        // Stays true while the host already holds the value. Only store clears it, and only then
        // are the stream, the change flag and the update request touched, so a value that just
        // came from the host is not echoed back.
        bool same = true;
        bool write_stream = true;
        AEGP_StreamValue2 stream_value{};
        stream_value.stream = stream;
        const auto store = [&](auto update) {
            same = false;
            update();
        };
        switch (definition->param_type) {
        case PF_Param_SLIDER:
        case PF_Param_FIX_SLIDER: {
            int32_t& held = definition->param_type == PF_Param_SLIDER ? definition->u.slider.value
                                                                      : definition->u.fixed_slider.value;
            if (held != value.value.integral)
                store([&] { held = value.value.integral; });
            stream_value.val.one_d = value.value.integral;
            break;
        }
        case PF_Param_CHECKBOX: {
            const bool on = value.value.boolean != 0;
            if (on != (definition->u.checkbox.value != 0))
                store([&] { definition->u.checkbox.value = on ? 1 : 0; });
            stream_value.val.one_d = on ? checkbox_stream_value() : 0.0;
            break;
        }
        case PF_Param_COLOR: {
            const color4f& c = value.value.color;
            // For a channel of 0.5 the byte is 127, which reads back as about 0.498, so the stream
            // is needed; 1.0 becomes 255 and reads back exactly.
            const PF_Pixel8 pixel = to_pixel(c, true);
            PF_Pixel8& held = definition->u.color.value;
            if (std::memcmp(&pixel, &held, sizeof pixel) != 0)
                store([&] { held = pixel; });
            // The stream needs the colour only when the definition's bytes cannot carry it exactly.
            write_stream = c.a != float(pixel.alpha) / 255.0f || c.r != float(pixel.red) / 255.0f ||
                           c.g != float(pixel.green) / 255.0f || c.b != float(pixel.blue) / 255.0f;
            stream_value.val.color = {c.a, c.r, c.g, c.b};
            break;
        }
        case PF_Param_POPUP: {
            // Same 1-based numbering as at set-up: value 5 with minimum 3 is choice 3.
            const int32_t choice = int32_t(int64_t(value.value.integral) - value.minimum.integral + 1);
            if (definition->u.popup.value != choice)
                store([&] { definition->u.popup.value = choice; });
            stream_value.val.one_d = choice;
            break;
        }
        case PF_Param_FLOAT_SLIDER:
            // Compared as doubles, so a host value of 0.1 differs from the float nearest 0.1 and
            // is replaced by it.
            if (double(value.value.continuous) != definition->u.float_slider.value)
                store([&] { definition->u.float_slider.value = value.value.continuous; });
            stream_value.val.one_d = value.value.continuous;
            break;
        default:
            break;
        }
        if (!same) {
            if (have_stream && write_stream)
                result = stream_suite->AEGP_SetStreamValue(0, stream, &stream_value);
            // Marks the definition as altered, so that the host takes the new value over from it.
            definition->change_flags = PF_ChangeFlag_CHANGED_VALUE;
            host->request_update();
        }
        if (have_stream)
            stream_suite->AEGP_DisposeStream(stream);
    }
    // The same condition guarantees that effect_suite was set above.
    if (streams)
        effect_suite->AEGP_DisposeEffect(effect);
    return result;
}

// The edited value goes into the component first, then the push sends out whatever changed as a
// consequence. The index already counts the input layer, so it is used without adding 1.
PF_Err on_user_changed_param(PF_InData* in_data, PF_OutData* out_data, PF_ParamDef* params[],
                             const PF_UserChangedParamExtra* extra)
{
    if (extra == nullptr || params == nullptr || extra->param_index < 0)
        return PF_Err_NONE;
    if (const PF_ParamDef* definition = params[extra->param_index])
        apply_host_param(in_data, *definition);
    push_params_to_host(in_data, out_data, params);
    return PF_Err_NONE;
}

// Brings the visibility of the host's controls in line with the host interface, one parameter at a
// time, by one of two routes depending on the host application.
PF_Err on_update_params_ui(PF_InData* in_data, PF_OutData* out_data, PF_ParamDef* params[])
{
    out_data->out_flags |= PF_OutFlag_REFRESH_UI;
    const auto host = aex_host_of(instance_of(in_data));
    if (!host)
        return PF_Err_NONE;
    suite_cache suites(in_data);
    PF_Err result = PF_Err_NONE;
    const int count = host->visibility_count();
    for (int i = 0; i < count; ++i) {
        const bool visible = host->is_visible(i);
        if (is_premiere(in_data)) {
            PF_ParamDef* definition = params != nullptr ? params[i + 1] : nullptr;
            if (definition == nullptr)
                continue;
            // Only the invisible bit is set or cleared; the other UI flags, such as the one for
            // hidden parameters given at set-up, stay as they are.
            const uint32_t flags =
                visible ? definition->ui_flags & ~uint32_t(PF_PUI_INVISIBLE) : definition->ui_flags | PF_PUI_INVISIBLE;
            if (flags != definition->ui_flags)
                definition->ui_flags = flags;
            result = suites.get<PF_ParamUtilsSuite3>(kPFParamUtilsSuite, 3)
                         .PF_UpdateParamUI(in_data->effect_ref, i + 1, definition);
            continue;
        }
        // Reached only outside Premiere, so these suites are not requested there.
        const auto& interface = suites.get<AEGP_PFInterfaceSuite1>(kAEGPPFInterfaceSuite, 1);
        // Every suite first, so that a missing one leaves no reference to dispose.
        const auto& streams = suites.get<AEGP_StreamSuite>(kAEGPStreamSuite, 7);
        const auto& dynamic = suites.get<AEGP_DynamicStreamSuite5>(kAEGPDynamicStreamSuite, 5);
        const auto& effects = suites.get<AEGP_EffectSuite>(kAEGPEffectSuite, 2);
        AEGP_EffectRefH effect = nullptr;
        if (interface.AEGP_GetNewEffectForEffect == nullptr) {
            result = PF_Err_BAD_CALLBACK_PARAM;
            continue;
        }
        if (const PF_Err error = interface.AEGP_GetNewEffectForEffect(0, in_data->effect_ref, &effect)) {
            result = error;
            continue;
        }
        AEGP_StreamRefH stream = nullptr;
        // A stream the host cannot give is neither flagged nor disposed.
        if (streams.AEGP_GetNewEffectStreamByIndex(0, effect, i + 1, &stream) == PF_Err_NONE && stream != nullptr) {
            // The flag means hidden, hence the negation. The false before it keeps the change out
            // of the host's undo history.
            dynamic.AEGP_SetDynamicStreamFlag(stream, AEGP_DynStreamFlag_HIDDEN, false, !visible);
            streams.AEGP_DisposeStream(stream);
        }
        // Each pass takes its own effect reference, so each pass has to give it back.
        result = effects.AEGP_DisposeEffect(effect);
    }
    return result;
}

} // namespace ov1
