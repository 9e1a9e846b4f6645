/*
 * Keeps typed values with their default and range, and decides which new values get in. Free
 * functions clamp, check and compare records by kind. The shared base class holds a current and a
 * previous record; changes of value go through set_value, which clamps, validates and stores, then
 * informs the host and, for a real change, the view. The four typed classes fill in the starting
 * records and turn plain numbers, colours or normalised positions into full records for set_value.
 * Text conversion works on a record handed in by the caller and leaves the parameter itself
 * untouched.
 */
#include "framework/parameter.h"

#include "framework/component.h"
#include "framework/host.h"
#include "framework/view.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iomanip>
#include <iterator>
#include <limits>
#include <locale>
#include <sstream>

namespace {

bool within(float value, float minimum, float maximum)
{
    return minimum <= value && value <= maximum; // a NaN anywhere fails
}

// Floats are compared as !(a == b), so a NaN differs even from itself, while -0 equals 0. Only the
// bytes the kind uses count; a kind without a case compares all 16.
bool values_differ(parameter_kind kind, const parameter_data& a, const parameter_data& b)
{
    switch (kind) {
    case parameter_kind::continuous:
        return !(a.continuous == b.continuous);
    case parameter_kind::integral:
        return a.integral != b.integral;
    case parameter_kind::boolean:
        return a.boolean != b.boolean;
    case parameter_kind::color:
        return !(a.color.a == b.color.a) || !(a.color.r == b.color.r) || !(a.color.g == b.color.g) ||
               !(a.color.b == b.color.b);
    default:
        return std::memcmp(a.bytes, b.bytes, sizeof a.bytes) != 0;
    }
}

// Texts are read and written in the classic locale, whatever the host process has set.
template <typename Stream>
Stream classic_stream(const std::string& text = {})
{
    Stream stream(text);
    stream.imbue(std::locale::classic());
    return stream;
}

} // namespace

bool validate_parameter_value(parameter_kind kind, const parameter_value& record)
{
    if (record.kind != kind)
        return false;
    switch (kind) {
    case parameter_kind::continuous:
        return within(record.value.continuous, record.minimum.continuous, record.maximum.continuous);
    case parameter_kind::integral:
        return record.minimum.integral <= record.value.integral && record.value.integral <= record.maximum.integral;
    case parameter_kind::boolean:
        return true;
    case parameter_kind::color: {
        const ov1::color4f& c = record.value.color;
        return within(c.a, 0, 1) && within(c.r, 0, 1) && within(c.g, 0, 1) && within(c.b, 0, 1);
    }
    default:
        return false;
    }
}

// Colours pass through unchanged, so a component of 1.2 is not cut to 1 but refused by the later
// validation. A NaN fails both comparisons and stays for validation to refuse. With minimum 5 and
// maximum 2, a 3 becomes 5 and then 2, which validation refuses too.
void clamp_parameter_value(parameter_kind kind, parameter_value& record)
{
    if (record.kind != kind)
        return;
    if (kind == parameter_kind::continuous) {
        float& v = record.value.continuous;
        if (v < record.minimum.continuous)
            v = record.minimum.continuous;
        if (v > record.maximum.continuous)
            v = record.maximum.continuous;
    } else if (kind == parameter_kind::integral) {
        int32_t& v = record.value.integral;
        if (v < record.minimum.integral)
            v = record.minimum.integral;
        if (v > record.maximum.integral)
            v = record.maximum.integral;
    }
}

bool parameter_values_differ(const parameter_value& a, const parameter_value& b)
{
    return a.kind != b.kind || values_differ(a.kind, a.value, b.value);
}

namespace ov1 {

// The argument is moved from before the id is made, so the hash reads the member; name must stay
// declared before id to be initialised first. Only current receives the kind here, so the derived
// constructors copy it into previous.
cparameter_v1::cparameter_v1(std::weak_ptr<icomponent_v1> owner, std::string name, parameter_kind kind)
    : owner(std::move(owner)), current(empty_parameter_value()), previous(empty_parameter_value()),
      name(std::move(name)), id(hash_id(this->name))
{
    current.kind = kind;
    if (auto component = this->owner.lock())
        host = component->get_host();
}

bool cparameter_v1::query_interface(const std::string& asked, void** out)
{
    return answer_interface(asked, cparameter_v1_id, static_cast<cparameter_v1*>(this), out);
}

std::string cparameter_v1::get_name()
{
    return name;
}

uint32_t cparameter_v1::get_id()
{
    return id;
}

parameter_kind cparameter_v1::get_kind()
{
    return current.kind;
}

void cparameter_v1::set_enabled(bool on)
{
    if (on == enabled)
        return;
    // Stored before the message goes out, so a host asking during on_message sees the new state.
    enabled = on;
    if (auto h = host.lock())
        h->on_message(framework_message(message_type::enabled_changed, id));
}

bool cparameter_v1::is_enabled()
{
    return enabled;
}

parameter_value cparameter_v1::get_value()
{
    return current;
}

void cparameter_v1::set_value(parameter_value record, bool from_host)
{
    // Clamping first pulls an out-of-range number in instead of refusing it: with range 0 to 10,
    // 14 is stored as 10. The range is the one the record brings, not the one held so far.
    clamp_parameter_value(current.kind, record);
    if (!enabled || !validate_parameter_value(current.kind, record))
        return;
    // An accepted record moves the pair on even when its value is equal: after 1, 2, 2 both hold 2
    // and has_changed answers false.
    previous = current;
    current = record;
    // The flag is only cleared here, never set: with default 5, a 7 followed by a 5 leaves
    // is_default false while equals_default is true.
    if (values_differ(current.kind, current.value, current.default_value))
        at_default = false;
    if (auto h = host.lock())
        h->on_message(framework_message(
            from_host ? message_type::value_changed_by_host : message_type::value_changed_in_plugin, id));
    if (!parameter_values_differ(previous, current))
        return;
    auto component = owner.lock();
    // For a parameter not held by a shared_ptr this yields null, where shared_from_this would
    // throw.
    auto self = weak_from_this().lock();
    if (!component || !self)
        return;
    if (auto v = component->get_view())
        v->on_parameter_changed(self, from_host);
}

parameter_value cparameter_v1::get_previous_value()
{
    return previous;
}

bool cparameter_v1::has_changed()
{
    return parameter_values_differ(previous, current);
}

void cparameter_v1::reset()
{
    parameter_value record = current;
    record.value = record.default_value;
    set_value(record, false);
    // Must follow set_value, which may clear the flag: with range 0 to 1 and default 2, the value
    // is clamped to 1 and so differs from the default.
    at_default = true;
}

bool cparameter_v1::is_default()
{
    return at_default;
}

bool cparameter_v1::equals_default()
{
    return !values_differ(current.kind, current.value, current.default_value);
}

bool cparameter_v1::value_to_text(const parameter_value& record, std::string& text, int precision)
{
    if (!validate_parameter_value(current.kind, record))
        return false;
    parameter_value clamped = record;
    clamp_parameter_value(current.kind, clamped);
    auto stream = classic_stream<std::ostringstream>();
    switch (current.kind) {
    case parameter_kind::continuous:
        stream << std::setprecision(precision) << clamped.value.continuous;
        break;
    case parameter_kind::integral:
        stream << clamped.value.integral;
        break;
    case parameter_kind::boolean:
        stream << (clamped.value.boolean ? "true" : "false");
        break;
    default: {
        const color4f& c = clamped.value.color;
        stream << '#' << std::hex << std::setfill('0');
        // The width lasts for one output, so it is set again per channel; hex and the fill
        // persist. Channels are truncated: 0.5 gives 127.5, then 127, written 7f.
        for (float component : {c.a, c.r, c.g, c.b})
            stream << std::setw(2) << static_cast<int>(component * 255.0f);
        break;
    }
    }
    if (!stream) {
        text = "invalid";
        return false;
    }
    text = stream.str();
    return true;
}

bool cparameter_v1::text_to_value(std::string text, parameter_value& record)
{
    // The record supplies the range for the clamp at the end, so it has to be valid before its
    // value is replaced.
    if (!validate_parameter_value(current.kind, record))
        return false;
    switch (current.kind) {
    case parameter_kind::continuous: {
        auto stream = classic_stream<std::istringstream>(text);
        float value = 0;
        if (!(stream >> value))
            return false;
        record.value.continuous = value;
        break;
    }
    case parameter_kind::integral: {
        auto stream = classic_stream<std::istringstream>(text);
        int32_t value = 0;
        // A number beyond 32 bits fails here and is not clamped, while 3.7 reads as 3 because
        // reading stops at the point.
        if (!(stream >> value))
            return false;
        record.value.integral = value;
        break;
    }
    case parameter_kind::boolean: {
        auto stream = classic_stream<std::istringstream>(text);
        bool value = false;
        // Takes the words true and false; 1 does not read.
        if (!(stream >> std::boolalpha >> value))
            return false;
        record.value.boolean = value ? 1 : 0;
        break;
    }
    default: {
        std::string digits;
        std::copy_if(text.begin(), text.end(), std::back_inserter(digits), [](char c) {
            return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        });
        auto stream = classic_stream<std::istringstream>(digits);
        // The filter has dropped the leading # by now. The top byte is alpha: #ff804020 gives
        // alpha 255/255, red 128/255, green 64/255 and blue 32/255. A number beyond 32 bits fails
        // the read.
        uint32_t t = 0;
        if (!(stream >> std::hex >> t))
            return false;
        record.value.color = {static_cast<float>(t >> 24) / 255.0f, static_cast<float>((t >> 16) & 255) / 255.0f,
                              static_cast<float>((t >> 8) & 255) / 255.0f, static_cast<float>(t & 255) / 255.0f};
        break;
    }
    }
    clamp_parameter_value(current.kind, record);
    return true;
}

uint32_t cparameter_v1::get_flags()
{
    return 0;
}

// ---- the four kinds ---------------------------------------------------------------------------------------------

cparameter_continuous_v1::cparameter_continuous_v1(std::weak_ptr<icomponent_v1> owner, std::string name,
                                                   float minimum, float maximum, float default_value)
    : cparameter_v1(std::move(owner), std::move(name), parameter_kind::continuous)
{
    current.value.continuous = default_value;
    current.default_value.continuous = default_value;
    current.minimum.continuous = minimum;
    current.maximum.continuous = maximum;
    // Only the value is clamped: with range 0 to 1 and default 2 it starts at 1, and
    // equals_default is false from the start.
    clamp_parameter_value(parameter_kind::continuous, current);
    // Copied last, so that has_changed starts out false; the kind none left in previous would
    // count as a change.
    previous = current;
}

float cparameter_continuous_v1::get()
{
    return current.value.continuous;
}

void cparameter_continuous_v1::set(float value, bool from_host)
{
    // set_value replaces the whole record, so the new value travels in a copy that carries the
    // kind, default and range along.
    parameter_value record = get_value();
    record.value.continuous = value;
    set_value(record, from_host);
}

float cparameter_continuous_v1::get_normalized()
{
    const float span = current.maximum.continuous - current.minimum.continuous;
    if (span == 0)
        return 0;
    return (current.value.continuous - current.minimum.continuous) / span;
}

// The inverse of get_normalized: with range -10 to 30, 0.25 gives 40 * 0.25 - 10 = 0. A position
// of 1.5 gives 50, which set_value clamps to 30.
void cparameter_continuous_v1::set_normalized(float x, bool from_host)
{
    set((current.maximum.continuous - current.minimum.continuous) * x + current.minimum.continuous, from_host);
}

cparameter_integral_v1::cparameter_integral_v1(std::weak_ptr<icomponent_v1> owner, std::string name, int minimum,
                                               int maximum, int default_value)
    : cparameter_v1(std::move(owner), std::move(name), parameter_kind::integral)
{
    current.value.integral = default_value;
    current.default_value.integral = default_value;
    current.minimum.integral = minimum;
    current.maximum.integral = maximum;
    clamp_parameter_value(parameter_kind::integral, current);
    previous = current;
}

int cparameter_integral_v1::get()
{
    return current.value.integral;
}

void cparameter_integral_v1::set(int value, bool from_host)
{
    parameter_value record = get_value();
    record.value.integral = value;
    set_value(record, from_host);
}

// Differences in 64 bits: a stored record may span the whole 32-bit range.
float cparameter_integral_v1::get_normalized()
{
    const int64_t span = int64_t{current.maximum.integral} - current.minimum.integral;
    if (span == 0)
        return 0;
    return static_cast<float>(int64_t{current.value.integral} - current.minimum.integral) / static_cast<float>(span);
}

void cparameter_integral_v1::set_normalized(float x, bool from_host)
{
    const int64_t span = int64_t{current.maximum.integral} - current.minimum.integral;
    const float value = static_cast<float>(span) * x + static_cast<float>(current.minimum.integral);
    // A NaN would fail both limit checks below and reach the undefined conversion.
    if (std::isnan(value))
        return;
    // Converting a float beyond the int range is undefined: saturate, and let set_value clamp into the range.
    int truncated;
    // The limits are uneven because the largest int has no exact float, the nearest being
    // 2147483648, whereas -2147483648 is exact and converts.
    if (value >= 2147483648.0f)
        truncated = std::numeric_limits<int>::max();
    else if (value < -2147483648.0f)
        truncated = std::numeric_limits<int>::min();
    else
        truncated = static_cast<int>(value);
    set(truncated, from_host);
}

cparameter_boolean_v1::cparameter_boolean_v1(std::weak_ptr<icomponent_v1> owner, std::string name,
                                             bool default_value)
    : cparameter_v1(std::move(owner), std::move(name), parameter_kind::boolean)
{
    current.value.boolean = default_value ? 1 : 0;
    current.default_value.boolean = current.value.boolean;
    previous = current;
}

bool cparameter_boolean_v1::get()
{
    return current.value.boolean != 0;
}

void cparameter_boolean_v1::set(bool value, bool from_host)
{
    parameter_value record = get_value();
    record.value.boolean = value ? 1 : 0;
    set_value(record, from_host);
}

float cparameter_boolean_v1::get_normalized()
{
    return get() ? 1.0f : 0.0f;
}

// Exactly 0.5 gives false, and so does a NaN, since the comparison fails.
void cparameter_boolean_v1::set_normalized(float x, bool from_host)
{
    set(x > 0.5f, from_host);
}

cparameter_color_v1::cparameter_color_v1(std::weak_ptr<icomponent_v1> owner, std::string name,
                                         const color4f& default_value)
    : cparameter_v1(std::move(owner), std::move(name), parameter_kind::color)
{
    current.value.color = default_value;
    current.default_value.color = default_value;
    previous = current;
}

color4f cparameter_color_v1::get()
{
    return current.value.color;
}

void cparameter_color_v1::set(const color4f& value, bool from_host)
{
    // One component outside 0 to 1, or a NaN, makes set_value drop the whole colour, valid
    // channels included.
    parameter_value record = get_value();
    record.value.color = value;
    set_value(record, from_host);
}

} // namespace ov1
