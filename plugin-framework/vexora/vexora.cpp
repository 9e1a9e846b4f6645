// The cone effect (vexora.h); the program's cone model of the same name is ov_toolkit/ov/vexora.cpp.

#include "vexora/vexora.h"

#include "vexora/lut3d.h"
#include "vexora/skin_tone.h"
#include "vexora/vexora_ui.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace ov1 {
namespace {

constexpr float grey = 127.0f / 255.0f;
// A point whose source and target both still hold this grey counts as unused in update_auto_radius
// and in the editor.
constexpr color4f default_color = {1.0f, grey, grey, grey};

std::string numbered(const char* prefix, int n)
{
    return prefix + std::to_string(n);
}

bool same_color(const color4f& x, const color4f& y)
{
    return x.a == y.a && x.r == y.r && x.g == y.g && x.b == y.b; // a NaN differs
}

// A stored state may widen a parameter's range (even to ±inf). The LUT passes divide and truncate to integers,
// so each amount is taken within the range the parameter is made with, and a NaN as its default.
float declared(cparameter_continuous_v1& parameter, float minimum, float maximum, float fallback)
{
    const float v = parameter.get();
    return std::isnan(v) ? fallback : std::clamp(v, minimum, maximum);
}

} // namespace

uint32_t vexora_hidden_boolean_param::get_flags()
{
    return parameter_flag_hidden;
}

uint32_t vexora_bypass_parameter::get_flags()
{
    return parameter_flag_hidden | parameter_flag_bypass;
}

vexora_mask_parameter::vexora_mask_parameter(std::weak_ptr<icomponent_v1> owner, std::string name)
    : cparameter_integral_v1(std::move(owner), std::move(name), 1, 3, 1)
{
}

bool vexora_mask_parameter::value_to_text(const parameter_value& record, std::string& text, int)
{
    if (!cparameter_integral_v1::value_to_text(record, text, 2))
        return false;
    static const char* const names[] = {"Smooth", "Steep", "Strong"};
    // Widened to 64 bits before subtracting, so that extreme values in a record cannot overflow an
    // int.
    const int64_t index = int64_t{record.value.integral} - record.minimum.integral;
    if (index < 0 || index > 2)
        return false;
    text = names[index];
    return true;
}

vexora::vexora()
{
    // The curves come first because build_cone_lut reads them. Publishing here gives process_pixel
    // a LUT before any message has arrived.
    make_falloff_curves(falloff_curves);
    auto built = std::make_unique<lut_lattice>();
    build_cone_lut(*built, {}, falloff_curves);
    lut.publish(*built);
    const skin_tables builtin = builtin_skin_tables();
    skin_hue_table_negative = builtin.hue_negative;
    skin_hue_table_positive = builtin.hue_positive;
}

vexora::~vexora() = default;

bool vexora::query_interface(const std::string& name, void** out)
{
    // The cast comes before the conversion to void*: with two base classes the lut_exporter part
    // can lie at another address than the object, and a caller reading the void* as a lut_exporter
    // needs that part's address.
    if (out != nullptr && hash_id(name) == lut_exporter_id) {
        *out = static_cast<lut_exporter*>(this);
        return true;
    }
    return ccomponent_v1::query_interface(name, out);
}

std::shared_ptr<iview_v1> vexora::create_view()
{
    view = std::make_shared<vexora_ui>(shared_from_this());
    return view;
}

void vexora::create_parameters()
{
    // shared_from_this needs the component to be owned by a shared_ptr already, so this cannot run
    // from the constructor.
    const std::weak_ptr<icomponent_v1> self = shared_from_this();
    global_bypass = std::make_shared<vexora_bypass_parameter>(self, "Global Bypass", false);
    // The editor finds parameters by hashing these names, such as "Enabled 0", so a name changed
    // here must change there too.
    for (int n = 0; n < point_count; ++n) {
        enabled[n] = std::make_shared<cparameter_boolean_v1>(self, numbered("Enabled ", n), true);
        mask[n] = std::make_shared<vexora_hidden_boolean_param>(self, numbered("Mask ", n), false);
        source_color[n] = std::make_shared<cparameter_color_v1>(self, numbered("Source Color ", n), default_color);
        target_color[n] = std::make_shared<cparameter_color_v1>(self, numbered("Target Color ", n), default_color);
        auto_radius[n] = std::make_shared<cparameter_boolean_v1>(self, numbered("Auto Radius ", n), false);
        radius[n] = std::make_shared<cparameter_continuous_v1>(self, numbered("Radius ", n), 1.0f, 256.0f, 73.0f);
        fall_off[n] = std::make_shared<vexora_mask_parameter>(self, numbered("Fall Off ", n));
        parameters.insert(parameters.end(), {enabled[n], mask[n], source_color[n], target_color[n], auto_radius[n],
                                             radius[n], fall_off[n]});
    }
    // Made before the points but registered after them: 42 point parameters, this one, then two
    // skin, six global and one hue parameter make 52.
    parameters.push_back(global_bypass);
    protect_skin_tones = std::make_shared<cparameter_continuous_v1>(self, "Protect Skin Tones", 0.0f, 100.0f, 0.0f);
    boost_skin_tones = std::make_shared<cparameter_continuous_v1>(self, "Boost Skin Tones", -100.0f, 100.0f, 0.0f);
    parameters.insert(parameters.end(), {protect_skin_tones, boost_skin_tones});
    global_contrast = std::make_shared<cparameter_continuous_v1>(self, "Global Contrast", -100.0f, 100.0f, 0.0f);
    global_contrast_x8 = std::make_shared<cparameter_boolean_v1>(self, "Global Contrast x8", false);
    global_chroma = std::make_shared<cparameter_continuous_v1>(self, "Global Chroma", -100.0f, 100.0f, 0.0f);
    global_chroma_x8 = std::make_shared<cparameter_boolean_v1>(self, "Global Chroma x8", false);
    global_luminance = std::make_shared<cparameter_continuous_v1>(self, "Global Luminance", -100.0f, 100.0f, 0.0f);
    global_luminance_x8 = std::make_shared<cparameter_boolean_v1>(self, "Global Luminance x8", false);
    parameters.insert(parameters.end(), {global_contrast, global_contrast_x8, global_chroma, global_chroma_x8,
                                         global_luminance, global_luminance_x8});
    skin_tone_hue = std::make_shared<cparameter_continuous_v1>(self, "Skin Tone Hue", -100.0f, 100.0f, 0.0f);
    parameters.push_back(skin_tone_hue);
}

bool vexora::set_state(const std::vector<uint8_t>& blob, bool from_host)
{
    if (!ccomponent_v1::set_state(blob, from_host))
        return false;
    if (auto editor = std::dynamic_pointer_cast<vexora_ui>(get_view()); editor && editor->is_open())
        editor->refresh_cone();
    return true;
}

void vexora::on_message(framework_message message)
{
    switch (message.type) {
    case message_type::attached: {
        auto built = std::make_unique<lut_lattice>();
        build_cone_lut(*built, {}, falloff_curves);
        lut.publish(*built);
        break;
    }
    case message_type::value_changed_by_host:
    case message_type::value_changed_in_plugin: {
        // The parameters are made together, so a null bypass means that none of the pointers below
        // can be read yet.
        if (!global_bypass)
            break;
        const uint32_t id = message.value;
        bool radii_follow = false;
        for (int n = 0; n < point_count; ++n) {
            if (id == enabled[n]->get_id() || id == source_color[n]->get_id() || id == auto_radius[n]->get_id())
                radii_follow = true;
            // A target that matched the source's old colour moves along: if both were grey and the
            // source turns red, the target turns red and the point stays neutral. A target that
            // already differed is kept.
            if (id == source_color[n]->get_id() &&
                same_color(target_color[n]->get(), source_color[n]->get_previous_value().value.color)) {
                target_color[n]->set(source_color[n]->get(), false);
                // Leaves only the for loop; radii_follow is already true for a source change, so
                // the radii are still updated.
                break;
            }
        }
        if (radii_follow)
            update_auto_radius();
        break;
    }
    case message_type::render_begin:
        rebuild_lut();
        break;
    case message_type::frame_rendered:
        if (auto editor = std::dynamic_pointer_cast<vexora_ui>(get_view()); editor && editor->is_open())
            if (auto output = message.output.lock())
                editor->set_preview_image(*output);
        break;
    default:
        break;
    }
}

std::vector<cone_point> vexora::collect_points()
{
    std::vector<cone_point> points;
    for (int n = 0; n < point_count; ++n) {
        if (!enabled[n]->get())
            continue;
        const color4f source = source_color[n]->get(), target = target_color[n]->get();
        const bool masked = mask[n]->get();
        // Equal colours would move nothing, so the point is left out, unless its mask has to be
        // shown.
        if (same_color(source, target) && !masked)
            continue;
        cone_point p;
        // build_cone_lut gets colours on a 0 to 65535 scale, while the radius stays in its own 1
        // to 256 range.
        p.source = source * 65535.0f;
        // A masked point maps its area to magenta (full red and blue, no green) and keeps only the
        // target's alpha.
        p.target = masked ? color4f{target.a * 65535.0f, 65535.0f, 0.0f, 65535.0f} : target * 65535.0f;
        p.radius = declared(*radius[n], 1.0f, 256.0f, 73.0f);
        p.scale = 1.0f;
        p.fall_off = std::clamp(fall_off[n]->get(), 1, 3);
        points.push_back(p);
    }
    return points;
}

// Built into a scratch LUT and published whole: renders on other threads keep reading the previous one meanwhile.
void vexora::rebuild_lut()
{
    auto built = std::make_unique<lut_lattice>();
    if (!global_bypass) { // no host attached yet: nothing to read
        build_cone_lut(*built, {}, falloff_curves);
        lut.publish(*built);
        return;
    }
    // With bypass on, the empty list yields the same LUT as in the constructor, and both passes
    // below are skipped.
    build_cone_lut(*built, global_bypass->get() ? std::vector<cone_point>() : collect_points(), falloff_curves);
    if (!global_bypass->get()) {
        const skin_tables builtin = builtin_skin_tables();
        // The weights come from the built-in tables, the hue lattices from this component's own
        // copies.
        const skin_tables tables{builtin.protect_weights, builtin.tone_weights, skin_hue_table_negative,
                                 skin_hue_table_positive};
        // The pass expects 0 to 1 and -1 to 1, hence the division of the percent values.
        apply_skin_tone_adjustments(*built, declared(*protect_skin_tones, 0.0f, 100.0f, 0.0f) / 100.0f,
                                    declared(*boost_skin_tones, -100.0f, 100.0f, 0.0f) / 100.0f,
                                    declared(*skin_tone_hue, -100.0f, 100.0f, 0.0f) / 100.0f, tables);
        global_settings settings;
        settings.contrast = declared(*global_contrast, -100.0f, 100.0f, 0.0f);
        settings.chroma = declared(*global_chroma, -100.0f, 100.0f, 0.0f);
        settings.luminance = declared(*global_luminance, -100.0f, 100.0f, 0.0f);
        settings.contrast_x8 = global_contrast_x8->get();
        settings.chroma_x8 = global_chroma_x8->get();
        settings.luminance_x8 = global_luminance_x8->get();
        apply_global_adjustments(*built, settings);
    }
    lut.publish(*built);
}

// Gives each active point with auto radius on a radius from the squared RGB distance d to its
// nearest active neighbour: half the square root of 256 times the distance. Sources 100 levels
// apart in red give d = 10000 and a radius of 80. The colours alone decide what is active; a
// disabled point still counts as a neighbour.
void vexora::update_auto_radius()
{
    std::array<bool, point_count> active;
    for (int j = 0; j < point_count; ++j)
        active[j] = !(source_color[j]->equals_default() && target_color[j]->equals_default());
    for (int i = 0; i < point_count; ++i) {
        if (!active[i] || !auto_radius[i]->get())
            continue;
        const color4f si = source_color[i]->get();
        float d = FLT_MAX;
        for (int j = 0; j < point_count; ++j) {
            if (j == i || !active[j])
                continue;
            const color4f sj = source_color[j]->get();
            const float dr = 255.0f * si.r - 255.0f * sj.r, dg = 255.0f * si.g - 255.0f * sj.g,
                        db = 255.0f * si.b - 255.0f * sj.b;
            d = std::min(d, dr * dr + dg * dg + db * db);
        }
        // The lower bound of 1 gives coinciding sources a radius of 8. With no neighbour d stays
        // at FLT_MAX and the result far exceeds 256, which collect_points limits to 256 at the
        // latest.
        radius[i]->set(0.5f * std::sqrt(256.0f * std::sqrt(std::max(d, 1.0f))), false);
    }
}

bool vexora::export_lut(lut3d* target)
{
    if (target == nullptr)
        return false;
    // The copy is completed in a local and moved to *target last, so an allocation that throws
    // leaves *target unchanged.
    lut3d exported(lut_edge);
    auto current = std::make_unique<lut_lattice>();
    lut.copy_to(*current);
    std::copy(current->begin(), current->end(), exported.entries.begin());
    *target = std::move(exported);
    return true;
}

} // namespace ov1

extern "C" OV1_EXPORT ov1::icomponent_v1* create_ccomponent() noexcept
{
    // An exception must not leave this function: it is noexcept, so the program would end.
    try {
        return new ov1::vexora();
    } catch (...) {
        return nullptr;
    }
}
