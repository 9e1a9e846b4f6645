#pragma once

#include "calc_lut.h"

#include "ov/json.h"

#include <cstdint>
#include <optional>
#include <vector>

/// What a preset keeps of one cone point. Colours are 16-bit red, green, blue.
struct preset_point {
    uint16_t source_r = 0, source_g = 0, source_b = 0;
    uint16_t target_r = 0, target_g = 0, target_b = 0;
    uint8_t falloff = 0;
    int32_t radius = 21845;
    bool disabled = false;
    bool auto_radius = false;
    bool show_influence = false;
    bool selected = false;

    friend bool operator==(const preset_point&, const preset_point&) = default;
};

/// The six fader positions of a settings element as stored (not clamped to the faders' ranges).
struct preset_faders {
    int chroma = 0, luminance = 0, contrast = 0;
    int boost = 0, protect = 0, hue = 0;

    friend bool operator==(const preset_faders&, const preset_faders&) = default;
};

/// One element of a preset document as it is applied: a point, the faders, any of the three x8 switches, or
/// nothing of these (such an element changes nothing).
struct preset_element {
    std::optional<preset_point> point;
    std::optional<preset_faders> faders;
    std::optional<bool> chroma_x8, contrast_x8, luminance_x8;
};

/// The preset document of a look: an array of the settings object (fader positions and x8 switches) followed
/// by one object per point in list order. Also the form of an undo entry.
ov::json::value preset_document(const look_settings& settings, const std::vector<preset_point>& points);

/// Reads a preset document, which may come from any file: a non-array gives no elements, elements that are
/// not objects are skipped, members that are missing or of another kind read as 0 or false (a missing radius
/// as 21845); colours keep the low 16 bits of their integers and the falloff the low 8.
std::vector<preset_element> read_preset_document(const ov::json::value& document);

/// The text form stored in files and the legacy settings value.
std::string preset_text(const ov::json::value& document);
