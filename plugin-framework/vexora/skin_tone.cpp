/*
 * Changes a colour LUT in place in two passes: one for skin tones and one for global contrast,
 * chroma and lightness. The skin pass works on displacements: boost and hue shift each start from
 * a fresh identity lattice, their differences from the identity collect in one lattice, and that
 * is added to the caller's LUT before protection blends back towards it. The global pass takes
 * each entry through HCL and applies contrast in RGB afterwards. Nothing is kept between calls
 * except the hue tables, which are converted once.
 */
#include "vexora/skin_tone.h"

#include "skin_tables.h"
#include "vexora/controls/hcl_helper.h"

#include <array>
#include <cmath>
#include <memory>

namespace ov1 {
namespace {

// The loops below index the tables and the lattice with one counter, so both must have the same
// node count.
static_assert(vexora_tables::skin_table_entries == lut_entries);

std::unique_ptr<lut_lattice> identity_copy()
{
    auto lut = std::make_unique<lut_lattice>();
    lut_identity(*lut);
    return lut;
}

float unit(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

// LUT[i] += (to[i] − LUT[i]) · (1 − weights[i]) on all four components.
void pull_towards(lut_lattice& lut, const lut_lattice& to, weight_table weights)
{
    for (int i = 0; i < lut_entries; ++i)
        lut[i] = lut[i] + (to[i] - lut[i]) * (1.0f - weights[i]);
}

lut_lattice hue_table(const float (&table)[lut_entries][4])
{
    lut_lattice lut;
    for (int i = 0; i < lut_entries; ++i)
        lut[i] = {table[i][0], table[i][1], table[i][2], table[i][3]};
    return lut;
}

} // namespace

skin_tables builtin_skin_tables()
{
    // Static because skin_tables only holds references to these lattices; with locals they would
    // dangle after the return.
    static const lut_lattice negative = hue_table(vexora_tables::skin_hue_table_negative);
    static const lut_lattice positive = hue_table(vexora_tables::skin_hue_table_positive);
    return {weight_table(vexora_tables::skin_protect_weights), weight_table(vexora_tables::skin_tone_weights),
            negative, positive};
}

void lut_add_displacement(lut_lattice& destination, const lut_lattice& source, float weight, bool clamp)
{
    const auto identity = identity_copy();
    for (int i = 0; i < lut_entries; ++i) {
        color4f v = destination[i] + (source[i] - (*identity)[i]) * weight;
        if (clamp)
            v = {unit(v.a), unit(v.r), unit(v.g), unit(v.b)};
        destination[i] = v;
    }
}

void lut_boost_skin_tones(lut_lattice& lut, int32_t amount, weight_table weights)
{
    for (int i = 0; i < lut_entries; ++i) {
        // Weight 0 gives the full amount and weight 1 none: amount 40 at weight 0.25 adds up to 30
        // points.
        const float d = static_cast<float>(amount) * (1.0f - weights[i]);
        color4f& e = lut[i];
        double h, t, l;
        HCLHelper::rgb_to_hcl(static_cast<double>(e.r * 255.0f), static_cast<double>(e.g * 255.0f),
                              static_cast<double>(e.b * 255.0f), h, t, l);
        // Near grey the hue is poorly defined, so the boost fades in: chroma 1 gives 0, chroma 4
        // gives 0.5 and anything above 7 gives 1.
        float ramp = 0.0f;
        if (t > 7.0)
            ramp = 1.0f;
        else if (t > 1.0)
            ramp = (static_cast<float>(t) - 1.0f) / 6.0f;
        const double c = t + static_cast<double>(ramp * d);
        double r, g, b;
        HCLHelper::hcl_to_rgb(h, c <= 0.0 ? 0.0 : (c > 100.0 ? 100.0 : c), l, r, g, b);
        e = {e.a * 255.0f / 255.0f, static_cast<float>(r / 255.0), static_cast<float>(g / 255.0),
             static_cast<float>(b / 255.0)};
    }
}

void blend_weight_tables(weight_table a, std::span<float, lut_entries> output, weight_table b, float x)
{
    std::array<float, lut_entries> blended;
    for (int i = 0; i < lut_entries; ++i)
        blended[i] = x * b[i] + (1.0f - x) * a[i];
    std::copy(blended.begin(), blended.end(), output.begin());
}

void apply_skin_tone_adjustments(lut_lattice& lut, float protect, float boost, float hue, const skin_tables& tables)
{
    constexpr float least = 0.001f;
    const auto skin = identity_copy();
    if (std::fabs(boost) >= least) {
        const auto boosted = identity_copy();
        // The cast drops the fraction: boost 0.5 gives 20 points, and 0.51 gives 20.4 and so also
        // 20.
        lut_boost_skin_tones(*boosted, static_cast<int32_t>(boost * 40.0f), tables.tone_weights);
        lut_add_displacement(*skin, *boosted, 1.0f, true);
    }
    if (std::fabs(hue) >= least) {
        // The sign of hue only picks the table; its size becomes the displacement weight below.
        const lut_lattice& shifted = hue < 0.0f ? tables.hue_negative : tables.hue_positive;
        const auto moved = identity_copy();
        pull_towards(*moved, shifted, tables.tone_weights);
        lut_add_displacement(*skin, *moved, std::fabs(hue), true);
    }
    lut_add_displacement(lut, *skin, 1.0f, true);
    if (protect >= least) {
        std::array<float, lut_entries> weights;
        // Two linear halves that meet at 0.5: protect 0.25 mixes ones and protect_weights equally,
        // 0.5 gives protect_weights, 0.75 mixes both tables equally and 1 gives tone_weights. A
        // weight of 1 leaves the entry of lut alone.
        if (protect <= 0.5f) {
            std::array<float, lut_entries> ones;
            ones.fill(1.0f);
            blend_weight_tables(ones, weights, tables.protect_weights, 2.0f * protect);
        } else {
            blend_weight_tables(tables.protect_weights, weights, tables.tone_weights, 2.0f * (protect - 0.5f));
        }
        pull_towards(lut, *skin, weights);
    }
}

void apply_global_adjustments(lut_lattice& lut, const global_settings& settings)
{
    const float k = settings.contrast / 100.0f * (settings.contrast_x8 ? 255.0f : 31.875f);
    float chroma = settings.chroma / 100.0f;
    // A chroma of -1 already takes out all colour, so only increases are multiplied.
    if (settings.chroma_x8 && chroma > 0.0f)
        chroma *= 8.0f;
    float lightness = settings.luminance * 0.125f;
    if (settings.luminance_x8)
        lightness *= 8.0f;
    // Contrast 0 gives factor 1, k = 255 gives 129.5, and k = -255 gives 0, which turns every
    // entry mid grey. k must stay below 259.
    const float factor = (k + 255.0f) * 259.0f / ((259.0f - k) * 255.0f);
    for (color4f& e : lut) {
        double h, c, l;
        HCLHelper::rgb_to_hcl(static_cast<double>(e.r) * 255.0, static_cast<double>(e.g) * 255.0,
                              static_cast<double>(e.b) * 255.0, h, c, l);
        double rgb[3];
        HCLHelper::hcl_to_rgb(h, c + static_cast<double>(chroma) * c, l + static_cast<double>(lightness), rgb[0],
                              rgb[1], rgb[2]);
        float out[3];
        for (int ch = 0; ch < 3; ++ch) {
            double v = (rgb[ch] - 127.5) * static_cast<double>(factor) + 127.5;
            v = v <= 0.0 ? 0.0 : (v > 255.0 ? 255.0 : v);
            // The division happens in single precision here (in the boost it is done in double).
            out[ch] = static_cast<float>(v) / 255.0f;
        }
        e = {e.a, out[0], out[1], out[2]};
    }
}

} // namespace ov1
