#pragma once

#include "vexora/cone_lut.h"

#include <cstdint>
#include <span>

namespace ov1 {

/// A table of one f32 per LUT node, in the LUT's node order.
using weight_table = std::span<const float, lut_entries>;

/// The four constant tables the skin-tone pass reads. Weights are n/255: 0 on a skin colour (full effect), 1 on
/// a colour the pass leaves alone. The hue tables are LUTs that change only G: the negative one lowers it
/// (towards magenta), the positive one raises it.
struct skin_tables {
    weight_table protect_weights;
    weight_table tone_weights;
    const lut_lattice& hue_negative;
    const lut_lattice& hue_positive;
};

/// The tables built into the plug-ins (one generator makes them for the program and the plug-ins); the hue
/// tables are copies made once.
skin_tables builtin_skin_tables();

/// The skin-tone pass: the boost (chroma of skin colours) and the hue shift are summed as displacements from the
/// identity, added to `lut` with clamping to [0, 1], then protection pulls skin colours back towards that
/// identity-plus-skin result. Amounts are the parameter values / 100: protect 0..1, boost and hue −1..1; each
/// below 0.001 in size does nothing. The caller keeps the amounts in range. Any thread.
void apply_skin_tone_adjustments(lut_lattice& lut, float protect, float boost, float hue, const skin_tables& tables);

/// destination += (source − identity) · weight on all four components; with `clamp` each then within [0, 1].
void lut_add_displacement(lut_lattice& destination, const lut_lattice& source, float weight, bool clamp);

/// Adds amount · (1 − weight) percentage points of chroma to every entry, faded in between 1 % and 7 % chroma,
/// through the HCL round trip (which brightens by 256/255, capped at 1).
void lut_boost_skin_tones(lut_lattice& lut, int32_t amount, weight_table weights);

/// output[i] = x · b[i] + (1 − x) · a[i]; `output` may be `a` or `b`.
void blend_weight_tables(weight_table a, std::span<float, lut_entries> output, weight_table b, float x);

/// The global settings as the parameters hold them: contrast, chroma and luminance −100..100, and their x8
/// switches.
struct global_settings {
    float contrast = 0;
    float chroma = 0;
    float luminance = 0;
    bool contrast_x8 = false;
    bool chroma_x8 = false;
    bool luminance_x8 = false;
};

/// The global pass over every entry: chroma scaled by 1 + chroma/100 (×8 only for a positive chroma with x8),
/// lightness raised by luminance/8 percent (×8 with x8), the HCL round trip, then contrast about mid grey. The
/// caller keeps the settings in range (the contrast factor divides by 259 − k, k = contrast/100 · 255 with x8).
/// Any thread.
void apply_global_adjustments(lut_lattice& lut, const global_settings& settings);

} // namespace ov1
