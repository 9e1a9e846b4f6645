#include "vexora/skin_tone.h"

#include "skin_tables.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <memory>

namespace ov1 {
namespace {

static_assert(vexora_tables::skin_table_entries == lut_entries);

// Hue in radians, chroma and lightness in percent.
struct hcl {
    double h;
    double c;
    double l;
};

// r, g, b on the 0..255 scale. The divisor of every hue formula is max − min, so a grey skips them.
hcl to_hcl(double r, double g, double b)
{
    double hi, lo, hue = 0;
    if (b > r) {
        if (g > b) {
            hi = g;
            lo = r;
            if (hi != lo)
                hue = (b - r) * 60000.0 / (g - r) + 120000.0;
        } else {
            hi = b;
            lo = g > r ? r : g;
            if (hi != lo)
                hue = (r - g) * 60000.0 / (hi - lo) + 240000.0;
        }
    } else if (g > r) {
        hi = g;
        lo = b;
        if (hi != lo)
            hue = (b - r) * 60000.0 / (g - b) + 120000.0;
    } else {
        hi = r;
        if (g > b) {
            lo = b;
            if (hi != lo)
                hue = (g - b) * 60000.0 / (r - b);
        } else {
            lo = g;
            if (hi != lo)
                hue = (g - b) * 60000.0 / (r - g) + 360000.0;
        }
    }
    return {hue * 1.7453292519943296e-05, (hi - lo) * 0.39215686274509803, (hi + lo) * 0.19607843137254902};
}

int64_t thousandths(double percent)
{
    const int64_t v = static_cast<int64_t>(percent * 1000.0);
    return v < 0 ? 0 : (v > 100000 ? 100000 : v);
}

// Back to 0..255 in 64-bit thousandths. The scale 256000/100000 (not 255000) brightens every channel by 256/255
// before the cap at 255; looks made with the effect rely on it.
std::array<double, 3> to_rgb(const hcl& colour)
{
    int64_t hue = static_cast<int64_t>(colour.h * 180000.0 / 3.141592653589793);
    int64_t c = thousandths(colour.c);
    const int64_t l = thousandths(colour.l);
    const int64_t limit = 100000 - 2 * std::llabs(l - 50000);
    if (c > limit)
        c = limit;
    const int64_t half = c / 2;
    hue %= 360000;
    if (hue < 0)
        hue += 360000;
    int64_t hi = l + half, lo = l - half;
    const int64_t sector = hue / 60000, f = hue - 60000 * sector;
    int64_t mid = (sector % 2 == 0 ? f * hi + (60000 - f) * lo : f * lo + (60000 - f) * hi) / 60000;
    hi = hi * 256000 / 100000;
    lo = lo * 256000 / 100000;
    mid = mid * 256000 / 100000;
    int64_t r, g, b;
    if (hue <= 60000) {
        r = hi, g = mid, b = lo;
    } else if (hue <= 120000) {
        r = mid, g = hi, b = lo;
    } else if (hue <= 180000) {
        r = lo, g = hi, b = mid;
    } else if (hue <= 240000) {
        r = lo, g = mid, b = hi;
    } else if (hue <= 300000) {
        r = mid, g = lo, b = hi;
    } else {
        r = hi, g = lo, b = mid;
    }
    const auto channel = [](int64_t x) { return std::min(255.0, static_cast<double>(x) * 0.001); };
    return {channel(r), channel(g), channel(b)};
}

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
        const float d = static_cast<float>(amount) * (1.0f - weights[i]);
        color4f& e = lut[i];
        hcl colour = to_hcl(static_cast<double>(e.r * 255.0f), static_cast<double>(e.g * 255.0f),
                            static_cast<double>(e.b * 255.0f));
        const double t = colour.c;
        float ramp = 0.0f;
        if (t > 7.0)
            ramp = 1.0f;
        else if (t > 1.0)
            ramp = (static_cast<float>(t) - 1.0f) / 6.0f;
        double c = t + static_cast<double>(ramp * d);
        colour.c = c <= 0.0 ? 0.0 : (c > 100.0 ? 100.0 : c);
        const auto rgb = to_rgb(colour);
        e = {e.a * 255.0f / 255.0f, static_cast<float>(rgb[0] / 255.0), static_cast<float>(rgb[1] / 255.0),
             static_cast<float>(rgb[2] / 255.0)};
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
        lut_boost_skin_tones(*boosted, static_cast<int32_t>(boost * 40.0f), tables.tone_weights);
        lut_add_displacement(*skin, *boosted, 1.0f, true);
    }
    if (std::fabs(hue) >= least) {
        const lut_lattice& shifted = hue < 0.0f ? tables.hue_negative : tables.hue_positive;
        const auto moved = identity_copy();
        pull_towards(*moved, shifted, tables.tone_weights);
        lut_add_displacement(*skin, *moved, std::fabs(hue), true);
    }
    lut_add_displacement(lut, *skin, 1.0f, true);
    if (protect >= least) {
        std::array<float, lut_entries> weights;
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
    if (settings.chroma_x8 && chroma > 0.0f)
        chroma *= 8.0f;
    float lightness = settings.luminance * 0.125f;
    if (settings.luminance_x8)
        lightness *= 8.0f;
    const float factor = (k + 255.0f) * 259.0f / ((259.0f - k) * 255.0f);
    for (color4f& e : lut) {
        hcl colour = to_hcl(static_cast<double>(e.r) * 255.0, static_cast<double>(e.g) * 255.0,
                            static_cast<double>(e.b) * 255.0);
        colour.c = colour.c + static_cast<double>(chroma) * colour.c;
        colour.l = colour.l + static_cast<double>(lightness);
        const auto rgb = to_rgb(colour);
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
