#pragma once

// The cone effect both plug-ins carry: its parameters, its LUT built from the six cone points and the skin-tone
// and global passes, and its editor. The program's cone model of the same name, the editor's picture item, is
// ov_toolkit/ov/vexora.h.

#include "framework/component.h"
#include "framework/export.h"
#include "framework/parameter.h"
#include "vexora/cone_lut.h"
#include "vexora/published_lut.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace ov1 {

class lut3d;

/// The interface a component offers its LUT through; query_interface answers it for "lut_exporter".
class lut_exporter : public iobject {
public:
    /// Replaces *target (edge, entries and title) by an edge-17 LUT holding a copy of the component's LUT, with an
    /// empty title; false, doing nothing, for a null target.
    virtual bool export_lut(lut3d* target) = 0;
};

/// The id query_interface compares with: hash_id("lut_exporter").
inline constexpr uint32_t lut_exporter_id = hash_id("lut_exporter");

/// A boolean parameter hidden from the host's own controls (flags 1).
class vexora_hidden_boolean_param : public cparameter_boolean_v1 {
public:
    using cparameter_boolean_v1::cparameter_boolean_v1;
    uint32_t get_flags() override;
};

/// The effect's bypass switch: hidden, and the parameter the bypass operations look for (flags 3).
class vexora_bypass_parameter : public vexora_hidden_boolean_param {
public:
    using vexora_hidden_boolean_param::vexora_hidden_boolean_param;
    uint32_t get_flags() override;
};

/// The Fall Off parameter of a point: integral 1..3, default 1, shown as "Smooth", "Steep", "Strong".
class vexora_mask_parameter : public cparameter_integral_v1 {
public:
    vexora_mask_parameter(std::weak_ptr<icomponent_v1> owner, std::string name);
    /// The base text (precision 2), replaced by the curve's name for values 1..3 of the record's own range
    /// (value − minimum 0, 1, 2); false for an invalid record or any other value.
    bool value_to_text(const parameter_value& record, std::string& text, int precision) override;
};

/// The cone effect of both plug-ins: 52 parameters (six cone points of seven, "Global Bypass", nine skin-tone and
/// global settings) become, at every render begin (message 5), a 17³ LUT that process_pixel maps pixels
/// through. Made by create_ccomponent and always owned by a std::shared_ptr. Messages arrive on the thread
/// that changed a parameter or started a render; process_pixel may run on several threads at once, also while
/// another thread handles message 5: each pixel sees the LUT before or after that rebuild, whole.
class vexora final : public ccomponent_v1, public lut_exporter {
public:
    static constexpr int point_count = 6;

    /// The identity LUT, the fall-off curves and the skin hue tables; no parameters until a host is attached.
    vexora();
    ~vexora() override;

    /// "lut_exporter" gives the lut_exporter side (also when asked through that side); other names as the
    /// component base answers them.
    bool query_interface(const std::string& name, void** out) override;
    /// Makes a new editor view owned by the component (replacing any earlier one) and returns it.
    std::shared_ptr<iview_v1> create_view() override;
    /// Makes and registers the 52 parameters in their fixed order.
    void create_parameters() override;
    /// The base's set_state; on success an open editor view shows the restored cone colours.
    bool set_state(const std::vector<uint8_t>& blob, bool from_host) override;
    /// 0: identity LUT. 2, 3: a point's target follows its source while they were equal; automatic radii follow
    /// enabled, source and auto-radius changes. 5: rebuilds the LUT from every current value. 6: the output image
    /// goes to an open editor view.
    void on_message(framework_message message) override;
    /// The input mapped through the LUT (R, G, B interpolated, A copied); x and y are not used.
    void process_pixel(int, int, const color4f& input, color4f& output) override { output = lut.lookup(input); }
    /// The LUT as it is now, held unchanged for a loop over many pixels: its lookup gives process_pixel's output.
    /// Any thread.
    published_lut::held held_lut() const { return lut.hold(); }
    bool export_lut(lut3d* target) override;

private:
    std::vector<cone_point> collect_points();
    void rebuild_lut();
    void update_auto_radius();

    std::shared_ptr<vexora_bypass_parameter> global_bypass;
    std::array<std::shared_ptr<cparameter_boolean_v1>, point_count> enabled;
    std::array<std::shared_ptr<vexora_hidden_boolean_param>, point_count> mask;
    std::array<std::shared_ptr<cparameter_color_v1>, point_count> source_color;
    std::array<std::shared_ptr<cparameter_color_v1>, point_count> target_color;
    std::array<std::shared_ptr<cparameter_continuous_v1>, point_count> radius;
    std::array<std::shared_ptr<vexora_mask_parameter>, point_count> fall_off;
    std::shared_ptr<cparameter_continuous_v1> protect_skin_tones;
    std::shared_ptr<cparameter_continuous_v1> boost_skin_tones;
    std::shared_ptr<cparameter_continuous_v1> skin_tone_hue;
    std::shared_ptr<cparameter_continuous_v1> global_contrast;
    std::shared_ptr<cparameter_boolean_v1> global_contrast_x8;
    std::shared_ptr<cparameter_continuous_v1> global_chroma;
    std::shared_ptr<cparameter_boolean_v1> global_chroma_x8;
    std::shared_ptr<cparameter_continuous_v1> global_luminance;
    std::shared_ptr<cparameter_boolean_v1> global_luminance_x8;
    std::array<std::shared_ptr<cparameter_boolean_v1>, point_count> auto_radius;

    published_lut lut;
    falloff_table falloff_curves;
    lut_lattice skin_hue_table_negative;
    lut_lattice skin_hue_table_positive;
};

} // namespace ov1

/// The plug-ins' component factory: a new ov1::vexora for the caller to adopt into a std::shared_ptr, or null
/// when memory runs out. Never throws.
extern "C" OV1_EXPORT ov1::icomponent_v1* create_ccomponent() noexcept;
