/*
 * Carries the component's parameters between sessions and through recorded actions. For sessions,
 * the whole state travels as one opaque blob in Photoshop's descriptor registry. For actions, each
 * parameter that is not hidden is exchanged separately under a key derived from its id, the same
 * derivation the scripting terminology uses. Reading an action also settles whether the dialog is
 * to be shown. The host's descriptor handles are disposed of here once consumed, and the scripting
 * slot is then cleared or given the new handle.
 */
#include "saved_state.h"

#include "suite.h"
#include "framework/component.h"
#include "framework/parameter.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

namespace ov1 {

namespace {

// A state blob of this component is 2.5 KB: a registry entry claiming more than this is damaged.
constexpr int32_t max_saved_state_bytes = 1 << 20;

bool is_scripted(iparameter_v1& parameter)
{
    return (parameter.get_flags() & parameter_flag_hidden) == 0;
}

// Integral parameters of a range below 15 are exchanged as enumerations.
bool is_enumeration(const parameter_value& record)
{
    // Ranges of up to 15 values, such as 0 to 14, fit the single-character enumeration codes; 0 to
    // 15 goes as an integer. The subtraction is done in 64 bits so that extreme limits cannot
    // overflow.
    return int64_t(record.maximum.integral) - record.minimum.integral <= 14;
}

// Does nothing for a null handle or when the host offers no dispose routine, so callers need not
// test either.
void dispose(const filter_globals& globals, Handle handle)
{
    const HandleProcs* procs = globals.record->handleProcs;
    if (handle != nullptr && procs != nullptr && procs->disposeProc != nullptr)
        procs->disposeProc(handle);
}

// Truncates to an integer without limiting it to 0..255: 0.5 gives 127 and 2.0 gives 510. NaN and
// values outside the 32-bit range give 0. The reading side clamps.
int32_t channel_byte(float v)
{
    const float scaled = v * 255.0f;
    if (!(scaled > -2147483904.0f && scaled < 2147483648.0f))
        return 0;
    return int32_t(scaled);
}

// Reads a colour object's three integers into `record`; the host's first code, or 0.
OSErr read_colour(const filter_globals& globals, const ReadDescriptorProcs& procs, PIDescriptorHandle object,
                  parameter_value& record, bool& complete)
{
    static constexpr DescriptorKeyID keys[] = {colour_red_key, colour_green_key, colour_blue_key, 0};
    int32_t rgb[3] = {0, 0, 0};
    OSErr code = 0;
    complete = false;
    // Without a reader the code stays 0 and complete stays false, so the caller leaves the
    // parameter alone.
    if (PIReadDescriptor reader = procs.openReadDescriptorProc(object, keys)) {
        DescriptorKeyID key = 0;
        DescriptorTypeID type = 0;
        int32_t flags = 0;
        while (code == 0 && procs.getKeyProc(reader, &key, &type, &flags)) {
            for (int i = 0; i < 3; ++i)
                if (key == keys[i])
                    code = procs.getIntegerProc(reader, &rgb[i]);
        }
        // Noted before the close code is merged in, because a failed read must discard the colour
        // while a missing key reported by the close must not.
        const bool read_failed = code != 0;
        const OSErr closed = procs.closeReadDescriptorProc(reader);
        if (code == 0)
            code = closed;
        // A missing key counts as 0; a read that failed leaves the colour as it was.
        if (!read_failed && (closed == 0 || closed == ps_error_missing_key)) {
            // Integers outside the byte range are clamped, so 300 counts as 1.0 and -5 as 0. Alpha
            // is not part of the exchange and keeps its present value.
            const auto unit = [](int32_t v) { return float(std::clamp(v, 0, 255)) / 255.0f; };
            record.value.color = {record.value.color.a, unit(rgb[0]), unit(rgb[1]), unit(rgb[2])};
            complete = true;
        }
    }
    // This function takes over the object and disposes of it on success and failure alike; the
    // caller must not do so again.
    dispose(globals, object);
    return code;
}

// Reads the current item into `parameter`; the host's code, or 0.
OSErr read_item(const filter_globals& globals, const ReadDescriptorProcs& procs, PIReadDescriptor reader,
                iparameter_v1& parameter)
{
    // Starts from the current record so that the limits and whatever is not read stay as they are.
    parameter_value record = parameter.get_value();
    bool apply = false;
    OSErr code = 0;
    switch (parameter.get_kind()) {
    case parameter_kind::continuous: {
        double value = 0;
        code = procs.getFloatProc(reader, &value);
        // Values a float cannot hold leave the parameter as it was.
        if (code == 0 && std::isfinite(value) && std::fabs(value) <= FLT_MAX) {
            record.value.continuous = float(value);
            apply = true;
        }
        break;
    }
    case parameter_kind::integral:
        if (!is_enumeration(record)) {
            int32_t value = 0;
            code = procs.getIntegerProc(reader, &value);
            if (code == 0) {
                record.value.integral = value;
                apply = true;
            }
        } else {
            DescriptorEnumID value = 0;
            code = procs.getEnumeratedProc(reader, &value);
            // The code is an offset from the minimum: with a range of 1 to 3, offset 2 sets 3 and
            // offset 3 is ignored. An unrecognised code gives -1 and is ignored too.
            const int32_t offset = enumeration_offset(value);
            if (code == 0 && offset >= 0 && int64_t(record.minimum.integral) + offset <= record.maximum.integral) {
                record.value.integral = record.minimum.integral + offset;
                apply = true;
            }
        }
        break;
    case parameter_kind::boolean: {
        uint8_t value = 0;
        code = procs.getBooleanProc(reader, &value);
        if (code == 0) {
            record.value.boolean = value != 0 ? 1 : 0;
            apply = true;
        }
        break;
    }
    case parameter_kind::color: {
        DescriptorClassID object_class = 0;
        PIDescriptorHandle object = nullptr;
        code = procs.getObjectProc(reader, &object_class, &object);
        // read_colour disposes of the object itself, so only the failing branch has to do it here.
        if (code == 0 && object != nullptr)
            code = read_colour(globals, procs, object, record, apply);
        else if (object != nullptr)
            dispose(globals, object);
        break;
    }
    default:
        break;
    }
    // Reached by every kind, but a value that failed, was out of range or has an unhandled kind
    // never gets to the parameter.
    if (apply)
        parameter.set_value(record, true);
    return code;
}

// Asks for both procedure tables, even though each caller uses only one of them.
bool descriptors_offered(const FilterRecord& record)
{
    const PIDescriptorParameters* p = record.descriptorParameters;
    return p != nullptr && p->readDescriptorProcs != nullptr && p->writeDescriptorProcs != nullptr;
}

} // namespace

// Maps the last character of a "PRV" code to 0..14: 'PRV7' gives 7 and 'PRVC' gives 12. Another
// prefix or character, lower case included, gives -1.
int32_t enumeration_offset(OSType code)
{
    if ((code & 0xFFFFFF00u) != (four_cc("PRV0") & 0xFFFFFF00u))
        return -1;
    const char c = char(code & 0xFF);
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'E')
        return c - 'A' + 10;
    return -1;
}

// Restores the component from the registry entry. Finding no entry is not an error: the component
// simply keeps its present state. Codes from the suites are narrowed to the host's 16-bit result.
int16_t read_saved_state(filter_globals& globals)
{
    SPBasicSuite* basic = globals.record->sSPBasic;
    if (basic == nullptr)
        return ps_error_host_insufficient;
    icomponent_v1* component = get_component();
    if (component == nullptr)
        return ps_error_property_undefined;
    acquired_suite<PSDescriptorRegistryProcs1> registry(basic, kPSDescriptorRegistrySuite, 1);
    if (!registry)
        return int16_t(registry.error);
    acquired_suite<PSActionDescriptorProcs5> descriptors(basic, kPSActionDescriptorSuite, 5);
    if (!descriptors)
        return int16_t(descriptors.error);
    PIActionDescriptor stored = nullptr;
    if (const SPErr e = registry->Get(saved_state_unique_id, &stored))
        return int16_t(e);
    if (stored == nullptr)
        return ps_no_error;
    // Frees the descriptor on each return below. It is declared after the suite holder, so it is
    // destroyed first, while the procedures it calls are still acquired.
    struct freed {
        const PSActionDescriptorProcs5* procs;
        PIActionDescriptor descriptor;
        ~freed() { procs->Free(descriptor); }
    } free_at_end{descriptors.operator->(), stored};

    int32_t length = 0;
    if (const SPErr e = descriptors->GetDataLength(stored, saved_state_key, &length))
        return int16_t(e);
    // Checked before allocating, since the length comes from stored data and a negative one would
    // turn into a huge size.
    if (length < 0 || length > max_saved_state_bytes)
        return ps_error_property_undefined;
    std::vector<uint8_t> blob(static_cast<size_t>(length));
    if (const SPErr e = descriptors->GetData(stored, saved_state_key, blob.data()))
        return int16_t(e);
    return component->set_state(blob, true) ? ps_no_error : ps_error_property_undefined;
}

int16_t write_saved_state(filter_globals& globals)
{
    icomponent_v1* component = get_component();
    if (component == nullptr)
        return ps_error_property_undefined;
    const std::vector<uint8_t> blob = component->get_state();
    SPBasicSuite* basic = globals.record->sSPBasic;
    if (basic == nullptr)
        return ps_error_host_insufficient;
    acquired_suite<PSDescriptorRegistryProcs1> registry(basic, kPSDescriptorRegistrySuite, 1);
    if (!registry)
        return int16_t(registry.error);
    acquired_suite<PSActionDescriptorProcs5> descriptors(basic, kPSActionDescriptorSuite, 5);
    if (!descriptors)
        return int16_t(descriptors.error);
    PIActionDescriptor made = nullptr;
    if (const SPErr e = descriptors->Make(&made))
        return int16_t(e);
    // Registration happens only when the data went in, and the first error is the one returned.
    // The local descriptor is freed in both cases.
    SPErr e = descriptors->PutData(made, saved_state_key, int32_t(blob.size()), blob.data());
    // The last argument marks the entry as persistent, so Photoshop keeps it after it quits.
    if (e == 0)
        e = registry->Register(saved_state_unique_id, made, true);
    descriptors->Free(made);
    return int16_t(e);
}

// Applies a recorded action's values to the component and settles the show-dialog flag. Without a
// component it returns before touching either.
int16_t read_script_parameters(filter_globals& globals)
{
    icomponent_v1* component = get_component();
    if (component == nullptr)
        return ps_error_property_undefined;
    // Only the scripted parameters are read: a descriptor from outside may carry the key of a hidden one (a mask
    // flag, the global bypass), which no recorded action ever holds.
    std::vector<DescriptorKeyID> keys;
    // Runs parallel to keys: the index of a key found there selects the parameter to set.
    std::vector<std::shared_ptr<iparameter_v1>> scripted;
    const int count = component->get_parameter_count();
    for (int i = 0; i < count; ++i)
        if (auto parameter = component->get_parameter(i); parameter && is_scripted(*parameter)) {
            keys.push_back(scripting_key(parameter->get_id()));
            scripted.push_back(std::move(parameter));
        }
    // The host expects a zero-terminated list. The terminator has no parameter, which is why the
    // search below stops one short of the end.
    keys.push_back(0);

    bool show = show_dialog_flag(globals);
    OSErr code = 0;
    FilterRecord& record = *globals.record;
    if (descriptors_offered(record)) {
        PIDescriptorParameters& scripting = *record.descriptorParameters;
        const ReadDescriptorProcs& procs = *scripting.readDescriptorProcs;
        if (PIReadDescriptor reader = procs.openReadDescriptorProc(scripting.descriptor, keys.data())) {
            DescriptorKeyID key = 0;
            DescriptorTypeID type = 0;
            int32_t flags = 0;
            while (code == 0 && procs.getKeyProc(reader, &key, &type, &flags)) {
                const auto found = std::find(keys.begin(), keys.end() - 1, key);
                // Keys the component does not know are skipped without an error.
                if (found != keys.end() - 1)
                    code = read_item(globals, procs, reader, *scripted[size_t(found - keys.begin())]);
            }
            const OSErr closed = procs.closeReadDescriptorProc(reader);
            if (code == 0)
                code = closed;
            // The descriptor is consumed once read; clearing the slot keeps the host from using a
            // disposed handle.
            dispose(globals, scripting.descriptor);
            scripting.descriptor = nullptr;
        }
        // A missing key only means the action holds fewer parameters, so the host is not told of
        // it, though the caller still receives the code.
        if (code != 0 && code != ps_error_missing_key)
            *globals.result = code;
        // The host's play setting overrides the stored flag whenever descriptors are offered, even
        // if no reader could be opened.
        show = scripting.playInfo == plugInDialogDisplay;
    }
    set_show_dialog_flag(globals, show);
    return code;
}

// Records the current values for the Actions panel by building a new descriptor and replacing the
// one in the host's slot. If the host offers no descriptors or no writer, nothing is recorded and
// that counts as success.
int16_t write_script_parameters(filter_globals& globals)
{
    icomponent_v1* component = get_component();
    if (component == nullptr)
        return ps_error_property_undefined;
    FilterRecord& record = *globals.record;
    if (!descriptors_offered(record))
        return ps_no_error;
    PIDescriptorParameters& scripting = *record.descriptorParameters;
    const WriteDescriptorProcs& procs = *scripting.writeDescriptorProcs;
    PIWriteDescriptor writer = procs.openWriteDescriptorProc();
    if (writer == nullptr)
        return ps_no_error;
    const int count = component->get_parameter_count();
    for (int i = 0; i < count; ++i) {
        const auto parameter = component->get_parameter(i);
        if (!parameter || !is_scripted(*parameter))
            continue;
        const DescriptorKeyID key = scripting_key(parameter->get_id());
        const parameter_value value = parameter->get_value();
        switch (value.kind) {
        case parameter_kind::continuous: {
            // The procedure takes the address of a double, so the float is widened into a local
            // first.
            const double widened = value.value.continuous;
            procs.putFloatProc(writer, key, &widened);
            break;
        }
        case parameter_kind::integral:
            if (!is_enumeration(value)) {
                procs.putIntegerProc(writer, key, value.value.integral);
            } else {
                // The distance from the minimum is what gets recorded: 3 in a range starting at 1
                // is written as offset 2. A value outside 0..14 is left out.
                const int64_t offset = int64_t(value.value.integral) - value.minimum.integral;
                if (offset >= 0 && offset <= 14)
                    procs.putEnumeratedProc(writer, key, key, enumeration_code(int32_t(offset)));
            }
            break;
        case parameter_kind::boolean:
            procs.putBooleanProc(writer, key, value.value.boolean != 0);
            break;
        case parameter_kind::color: {
            PIWriteDescriptor colour = procs.openWriteDescriptorProc();
            // Leaves only the switch, so the remaining parameters are still written.
            if (colour == nullptr)
                break;
            procs.putIntegerProc(colour, colour_red_key, channel_byte(value.value.color.r));
            procs.putIntegerProc(colour, colour_green_key, channel_byte(value.value.color.g));
            const OSErr last = procs.putIntegerProc(colour, colour_blue_key, channel_byte(value.value.color.b));
            PIDescriptorHandle object = nullptr;
            const OSErr closed = procs.closeWriteDescriptorProc(colour, &object);
            if (last == 0 && closed == 0 && object != nullptr)
                procs.putObjectProc(writer, key, colour_class, object);
            // Disposed of whether or not it was put into the outer descriptor; a null handle from
            // a failed close is harmless.
            dispose(globals, object);
            break;
        }
        default:
            break;
        }
    }
    // The old descriptor goes before the new one takes its slot. Should closing the writer yield
    // no handle, the slot stays null instead of pointing at the disposed one.
    dispose(globals, scripting.descriptor);
    scripting.descriptor = nullptr;
    PIDescriptorHandle made = nullptr;
    procs.closeWriteDescriptorProc(writer, &made);
    scripting.descriptor = made;
    // Tells Photoshop that playback may run without the dialog.
    scripting.recordInfo = plugInDialogOptional;
    return ps_no_error;
}

} // namespace ov1
