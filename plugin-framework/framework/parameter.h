#pragma once

#include "framework/color4f.h"
#include "framework/iobject.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

/// The kind of a parameter and of a parameter record; presets write it by name.
enum class parameter_kind : int32_t {
    none = -1, ///< a record that belongs to no parameter yet
    continuous = 0,
    integral = 1,
    boolean = 2,
    color = 3,
};

/// The 16 value bytes of a record: continuous uses `continuous` (f32), integral `integral` (i32), boolean byte 0
/// (0 or 1), colour all four floats; unused bytes are 0.
union parameter_data {
    float continuous;
    int32_t integral;
    uint8_t boolean;
    ov1::color4f color;
    uint8_t bytes[16];
};

/// A range bound: f32 for continuous, i32 for integral, 0 for the other kinds.
union parameter_bound {
    float continuous;
    int32_t integral;
    uint8_t bytes[4];
};

/// A parameter's typed value with its default and range: a plain 44-byte record, little-endian and without
/// padding, copied by value everywhere and stored as-is in the component state blob.
struct parameter_value {
    parameter_kind kind;
    parameter_data value;
    parameter_data default_value;
    parameter_bound minimum;
    parameter_bound maximum;
};

static_assert(sizeof(parameter_value) == 44);
static_assert(offsetof(parameter_value, kind) == 0 && offsetof(parameter_value, value) == 4 &&
              offsetof(parameter_value, default_value) == 20 && offsetof(parameter_value, minimum) == 36 &&
              offsetof(parameter_value, maximum) == 40);

/// A zero-filled record of kind `none`.
inline parameter_value empty_parameter_value()
{
    parameter_value record{};
    record.kind = parameter_kind::none;
    return record;
}

/// Whether `record` is acceptable to a parameter of `kind`: same kind and, within the record's own range,
/// minimum ≤ value ≤ maximum (continuous, integral; NaN fails), each colour component in [0, 1] (NaN fails);
/// booleans always pass; other kinds never do.
bool validate_parameter_value(parameter_kind kind, const parameter_value& record);

/// Clamps a continuous or integral record of `kind` into its own range (below minimum → minimum, then above
/// maximum → maximum); other records are left as they are.
void clamp_parameter_value(parameter_kind kind, parameter_value& record);

/// Whether two records hold different values: different kinds, or by kind different floats (NaN differs from
/// everything), integers, byte 0 or colour components; other kinds compare the 16 value bytes.
bool parameter_values_differ(const parameter_value& a, const parameter_value& b);

namespace ov1 {

class icomponent_v1;
class ihost_v1;

/// Parameter flags (get_flags).
enum parameter_flags : uint32_t {
    parameter_flag_hidden = 1, ///< not shown among the host's own controls
    parameter_flag_bypass = 2, ///< its boolean value switches the whole effect off
};

/// A named, typed value a component owns. Always owned by a std::shared_ptr (set_value hands the view a shared
/// pointer to the parameter). No lock of its own: the host adapters serialise access.
class iparameter_v1 : public iobject, public std::enable_shared_from_this<iparameter_v1> {
public:
    virtual std::string get_name() = 0;
    /// hash_id of the name.
    virtual uint32_t get_id() = 0;
    virtual parameter_kind get_kind() = 0;
    /// A change posts message 4 (enabled_changed) to the host; a disabled parameter ignores every record.
    virtual void set_enabled(bool enabled) = 0;
    virtual bool is_enabled() = 0;
    virtual parameter_value get_value() = 0;
    /// Takes a record (clamped when of the parameter's kind) unless disabled or invalid; see cparameter_v1.
    virtual void set_value(parameter_value record, bool from_host) = 0;
    virtual parameter_value get_previous_value() = 0;
    /// Whether the last accepted record changed the value.
    virtual bool has_changed() = 0;
    /// Sets the value to the default (from_host false) and marks the parameter as at its default.
    virtual void reset() = 0;
    /// True from construction and reset until an accepted record with a value other than its default.
    virtual bool is_default() = 0;
    /// Whether the current value equals the current default.
    virtual bool equals_default() = 0;
    /// Formats a valid record of the parameter's kind (continuous: `precision` significant digits as printf's %g)
    /// in the classic locale. False, `text` untouched, for an invalid record; false and "invalid" when formatting
    /// fails.
    virtual bool value_to_text(const parameter_value& record, std::string& text, int precision) = 0;
    /// Reads `text` into the value of `record`, which must already be a valid record of the parameter's kind
    /// (callers pass get_value()); classic locale; continuous and integral values are clamped into the record's
    /// range. False when the record is invalid or the text does not read; the record is then to be discarded.
    virtual bool text_to_value(std::string text, parameter_value& record) = 0;
    /// parameter_flags bits; 0 here.
    virtual uint32_t get_flags() = 0;
};

/// The default parameter. Every accepted record posts message 2 (from the host) or 3 to the host, if it still
/// lives, and a real change is passed to the owner's view, if any, before set_value returns. A record may carry
/// a wider minimum and maximum than the parameter was made with: it then becomes the parameter's range (stored
/// states rely on this), so users of a value limit it to what they can handle.
class cparameter_v1 : public iparameter_v1 {
public:
    bool query_interface(const std::string& name, void** out) override;
    std::string get_name() override;
    uint32_t get_id() override;
    parameter_kind get_kind() override;
    void set_enabled(bool enabled) override;
    bool is_enabled() override;
    parameter_value get_value() override;
    void set_value(parameter_value record, bool from_host) override;
    parameter_value get_previous_value() override;
    bool has_changed() override;
    void reset() override;
    bool is_default() override;
    bool equals_default() override;
    bool value_to_text(const parameter_value& record, std::string& text, int precision) override;
    bool text_to_value(std::string text, parameter_value& record) override;
    uint32_t get_flags() override;

protected:
    /// Made only by the four kinds: a zero record of `kind`, the name and its id, and a weak reference to the
    /// owner's host at this moment (none when the owner is gone or has no host: such a parameter never posts).
    cparameter_v1(std::weak_ptr<icomponent_v1> owner, std::string name, parameter_kind kind);

    std::weak_ptr<icomponent_v1> owner;
    parameter_value current;
    parameter_value previous;
    std::string name;
    uint32_t id;
    std::weak_ptr<ihost_v1> host;
    bool enabled = true;
    bool at_default = true;
};

/// A float parameter with a range. Normalised values map minimum..maximum to 0..1 (0 when they are equal).
class cparameter_continuous_v1 : public cparameter_v1 {
public:
    /// `default_value` is kept as given; the value starts at it clamped into minimum..maximum.
    cparameter_continuous_v1(std::weak_ptr<icomponent_v1> owner, std::string name, float minimum, float maximum,
                             float default_value);
    float get();
    void set(float value, bool from_host);
    float get_normalized();
    void set_normalized(float x, bool from_host);
};

/// A 32-bit integer parameter with a range. Normalised values map minimum..maximum to 0..1 (0 when they are
/// equal); set_normalized truncates toward zero and ignores a NaN.
class cparameter_integral_v1 : public cparameter_v1 {
public:
    cparameter_integral_v1(std::weak_ptr<icomponent_v1> owner, std::string name, int minimum, int maximum,
                           int default_value);
    int get();
    void set(int value, bool from_host);
    float get_normalized();
    void set_normalized(float x, bool from_host);
};

/// An on/off parameter (byte 0 of the value). Normalised: 1 for true; set_normalized(x) sets x > 0.5.
class cparameter_boolean_v1 : public cparameter_v1 {
public:
    cparameter_boolean_v1(std::weak_ptr<icomponent_v1> owner, std::string name, bool default_value);
    bool get();
    void set(bool value, bool from_host);
    float get_normalized();
    void set_normalized(float x, bool from_host);
};

/// A colour parameter (A, R, G, B each in 0..1).
class cparameter_color_v1 : public cparameter_v1 {
public:
    cparameter_color_v1(std::weak_ptr<icomponent_v1> owner, std::string name, const color4f& default_value);
    color4f get();
    void set(const color4f& value, bool from_host);
};

} // namespace ov1
