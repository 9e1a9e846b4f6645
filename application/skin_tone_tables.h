#pragma once

#include "ov/lut3d.h"

#include <QString>

#include <array>

/// Per-node weight of the skin-tone stages, n/255 in lattice order: 0 on a skin colour, 1 where the stages
/// change nothing.
using skin_weight_table = std::array<float, ov::lut3d::entry_count>;

/// The protect weights (used by Protect Skin Tones up to its middle) and the tone weights (Boost, Skin Tone Hue
/// and the upper half of Protect), copied from the generated tables when the program starts. Never change.
extern const skin_weight_table skin_weights_a;
extern const skin_weight_table skin_weights_b;

/// Resource paths of the two hue looks: green lowered (towards red) and raised (towards yellow).
inline const QString hue_red_resource = QStringLiteral(":/data/hue_red.3dl");
inline const QString hue_yellow_resource = QStringLiteral(":/data/hue_yellow.3dl");

/// What the skin-tone stages read: both weight tables and both hue looks (lattices only). The defaults are the
/// program's own; tests hand in others.
struct skin_tone_tables {
    const skin_weight_table& weights_a;
    const skin_weight_table& weights_b;
    const ov::lut3d& hue_red;
    const ov::lut3d& hue_yellow;
};

/// The program's tables: the generated weights and the two hue looks, read from the resources on first use.
/// Throws ov::exception when a resource cannot be read. GUI thread.
const skin_tone_tables& program_skin_tone_tables();
