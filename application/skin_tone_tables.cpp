/*
 * Builds the lookup data of the skin-tone stages: the weights are copied during static
 * initialisation, the hue lattices loaded at the first request, and one bundle of references ties
 * them together.
 */
#include "skin_tone_tables.h"

#include "skin_tables.h"

#include <algorithm>

namespace {

skin_weight_table copy_of(const float (&table)[vexora_tables::skin_table_entries])
{
    static_assert(vexora_tables::skin_table_entries == ov::lut3d::entry_count);
    skin_weight_table out;
    std::copy(std::begin(table), std::end(table), out.begin());
    return out;
}

ov::lut3d load(const QString& resource)
{
    ov::lut3d lut;
    lut.load_3dl(resource);
    return lut;
}

} // namespace

const skin_weight_table skin_weights_a = copy_of(vexora_tables::skin_protect_weights);
const skin_weight_table skin_weights_b = copy_of(vexora_tables::skin_tone_weights);

const skin_tone_tables& program_skin_tone_tables()
{
    // The bundle refers to these statics, so both come first; if a load throws, the next call
    // tries again.
    static const ov::lut3d red = load(hue_red_resource);
    static const ov::lut3d yellow = load(hue_yellow_resource);
    static const skin_tone_tables tables{skin_weights_a, skin_weights_b, red, yellow};
    return tables;
}
