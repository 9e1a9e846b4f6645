/*
 * Converts a look to and from its JSON preset form. Writing puts the settings object first and
 * then one object per point; reading does not depend on that order but tells elements apart by the
 * members they hold. The small readers at the top turn a missing or mistyped member into a plain
 * value, so a damaged document yields defaults instead of an error.
 */
#include "preset_document.h"

namespace {

using ov::json::kind;
using ov::json::value;

// `missing` stands in for an absent member, not for one of the wrong kind: without a radius the
// result is 21845, but a radius stored as the text "100" reads as 0.
int integer_member(const value& object, const char* name, int missing = 0)
{
    if (!object.contains(name))
        return missing;
    const value& v = object[name];
    return v.type() == kind::integer ? v.as_int() : 0;
}

bool boolean_member(const value& object, const char* name)
{
    if (!object.contains(name))
        return false;
    const value& v = object[name];
    return v.type() == kind::boolean && v.as_bool();
}

// Absent and false stay distinct: nullopt says the element does not mention the switch, while a
// member that is present but not a boolean gives false.
std::optional<bool> switch_member(const value& object, const char* name)
{
    if (!object.contains(name))
        return std::nullopt;
    return boolean_member(object, name);
}

preset_point read_point(const value& object)
{
    preset_point p;
    // The casts wrap rather than clamp: 65541 becomes 5 and −1 becomes 65535. The falloff wraps at
    // 256 in the same way, while the radius keeps its full integer.
    p.source_r = uint16_t(integer_member(object, "color_original_r"));
    p.source_g = uint16_t(integer_member(object, "color_original_g"));
    p.source_b = uint16_t(integer_member(object, "color_original_b"));
    p.target_r = uint16_t(integer_member(object, "color_modified_r"));
    p.target_g = uint16_t(integer_member(object, "color_modified_g"));
    p.target_b = uint16_t(integer_member(object, "color_modified_b"));
    p.falloff = uint8_t(integer_member(object, "falloff"));
    p.radius = integer_member(object, "radius", 21845);
    p.disabled = boolean_member(object, "disabled");
    p.auto_radius = boolean_member(object, "auto_radius");
    p.show_influence = boolean_member(object, "show_influence");
    p.selected = boolean_member(object, "selected");
    return p;
}

preset_faders read_faders(const value& object)
{
    // Filled by position: the order must follow the fields of preset_faders, and as all six are
    // int, a swap would still compile.
    return {integer_member(object, "slider_chroma"),          integer_member(object, "slider_luminance"),
            integer_member(object, "slider_contrast"),        integer_member(object, "boost_skintones_amount"),
            integer_member(object, "protect_skintones_amount"), integer_member(object, "skintone_hue_amount")};
}

} // namespace

ov::json::value preset_document(const look_settings& settings, const std::vector<preset_point>& points)
{
    ov::json::elements document;
    document.reserve(points.size() + 1);
    // read_preset_document recognises this object by "slider_chroma" and a point by
    // "color_original_r", so renaming either member here makes its elements read back without
    // faders or point.
    document.push_back(ov::json::make_object(
        "slider_chroma", settings.chroma, "slider_luminance", settings.luminance, "slider_contrast",
        settings.contrast, "slider_chroma_multiplier", settings.chroma_x8, "slider_contrast_multiplier",
        settings.contrast_x8, "slider_luminance_multiplier", settings.luminance_x8, "boost_skintones_amount",
        settings.boost, "protect_skintones_amount", settings.protect, "skintone_hue_amount", settings.hue));
    for (const preset_point& p : points)
        document.push_back(ov::json::make_object(
            "color_original_r", int(p.source_r), "color_original_g", int(p.source_g), "color_original_b",
            int(p.source_b), "color_modified_r", int(p.target_r), "color_modified_g", int(p.target_g),
            "color_modified_b", int(p.target_b), "falloff", int(p.falloff), "radius", int(p.radius), "disabled",
            p.disabled, "auto_radius", p.auto_radius, "show_influence", p.show_influence, "selected",
            p.selected));
    return value(std::move(document));
}

std::vector<preset_element> read_preset_document(const ov::json::value& document)
{
    std::vector<preset_element> result;
    if (document.type() != kind::array)
        return result;
    for (const value& element : document.as_array()) {
        if (element.type() != kind::object)
            continue;
        preset_element e;
        // The point marker is tested first, so an element holding both markers gives a point and
        // its faders are ignored. One with "slider_luminance" but no "slider_chroma" gives no
        // faders.
        if (element.contains("color_original_r"))
            e.point = read_point(element);
        else if (element.contains("slider_chroma"))
            e.faders = read_faders(element);
        // Read outside the choice above, so an element may carry a switch alone or beside a point.
        e.chroma_x8 = switch_member(element, "slider_chroma_multiplier");
        e.contrast_x8 = switch_member(element, "slider_contrast_multiplier");
        e.luminance_x8 = switch_member(element, "slider_luminance_multiplier");
        result.push_back(e);
    }
    return result;
}

// These arguments match text_form in the preset store, so both give the same text for a document.
std::string preset_text(const ov::json::value& document) { return document.to_json(true, 0, "%f"); }
