#pragma once

#include "skin_tone_tables.h"

#include "ov/lut3d.h"

/// The global controls of the look as the calculation reads them: the six fader positions and the three x8
/// switches. Sampled on the GUI thread.
struct look_settings {
    int protect = 0;   ///< Protect Skin Tones, 0..100
    int boost = 0;     ///< Boost Skin Tones, −100..100
    int hue = 0;       ///< Skin Tone Hue, −100..100
    int chroma = 0;    ///< −1000..1000
    int luminance = 0; ///< −12500..12500
    int contrast = 0;  ///< −1000..1000
    bool chroma_x8 = false;
    bool luminance_x8 = false;
    bool contrast_x8 = false;
};

/// Layers the skin-tone stages (boost, hue, protect) and the global stage (chroma, luminance, contrast) over a
/// lattice the cone has just filled. Stages whose amounts are 0 do not run; with all at 0 the lattice is
/// untouched. Reads the lattices of the tables only. GUI thread (any thread for private LUTs).
void calc_lut_stages(ov::lut3d& working, const look_settings& settings,
                     const skin_tone_tables& tables = program_skin_tone_tables());

/// Per-node protect weights: all 0 below a protect value of 0.0001; up to 0.5 a blend of 1 towards table a
/// (table a at 0.5), above it from table a towards table b (table b at 1). Single precision.
skin_weight_table protect_weights(float protect, const skin_weight_table& a, const skin_weight_table& b);

/// The boost amount of a Boost Skin Tones position: trunc(g·40) in single precision with g = position/100,
/// a negative g first taken to 0.4·g. So +100 gives 40, −100 gives −16, ±1 gives 0.
int boost_amount(int position);

/// Raises (or for a negative amount lowers) the chroma of every lattice node by up to amount % where the skin
/// likeness 1 − weight is 1, ramped in over node chromas 1 %..7 %. Mode 1 is the only mode. Alpha becomes 65535.
void boost_skintone_chroma(ov::lut3d& lut, int amount, skin_weight_table weights, int mode = 1);

/// lut += (other − identity) · factor on B, G and R in single precision, truncated and clamped to 0..65535;
/// alpha becomes 65535.
void add_lut_delta(ov::lut3d& lut, const ov::lut3d& other, float factor);

/// The contrast factor of a contrast amount k (−255000..255000): (k + 255000)·259000 / ((259000 − k)·255000) in
/// single precision.
float contrast_factor(float k);
