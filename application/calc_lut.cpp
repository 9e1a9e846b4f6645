/*
 * Shapes a colour lattice for the look, first with skin-tone changes and then with global ones.
 * calc_lut_stages gathers boost and hue as offsets from a shared identity lattice, adds them to
 * the working lattice, and under protection blends its nodes towards identity plus those offsets.
 * global_stage then works in place on the result, so protection does not hold it back. A skin
 * weight of 1 means no skin, 0 full skin.
 */
#include "calc_lut.h"

#include "ov/color_conversion.h"
#include "ov/hcl_to_rgb.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

constexpr int entries = ov::lut3d::entry_count;

const ov::lut3d& identity()
{
    static const ov::lut3d lut = [] {
        ov::lut3d l;
        l.set_identity();
        return l;
    }();
    return lut;
}

// The clamp comes before the cast because converting a float far outside 0..65535 to uint16_t is
// undefined.
uint16_t clamp_to_word(float v) { return uint16_t(std::clamp(v, 0.0f, 65535.0f)); }

// x·w + y·(1 − w): the first product in double, 1 − w and the second product in single precision, the sum
// truncated. Both products stay within 0..65535, so the sum needs no clamp.
uint16_t blend(uint16_t x, uint16_t y, float w)
{
    return uint16_t(double(x) * double(w) + double(float(y) * (1.0f - w)));
}

void blend_entry(ov::pixel_argb16& into, const ov::pixel_argb16& other, float w)
{
    into.b = blend(into.b, other.b, w);
    into.g = blend(into.g, other.g, w);
    into.r = blend(into.r, other.r, w);
    into.a = blend(into.a, other.a, w);
}

void global_stage(ov::lut3d& working, const look_settings& s)
{
    int a = s.chroma;
    // Only a raise is multiplied: −1000 per mille already takes chroma to 0, and −8000 would turn
    // it negative.
    if (a > 0 && s.chroma_x8)
        a *= 8;
    const int l = s.luminance * (s.luminance_x8 ? 8 : 1);
    // A contrast of 1000 gives 31000, or 255000 with x8, which stays below the 259000 where
    // contrast_factor would divide by zero.
    const float k = float(s.contrast) * (s.contrast_x8 ? 255.0f : 31.0f);
    if (a == 0 && l == 0 && k == 0)
        return;
    const float f = contrast_factor(k);
    // 32767 is the fixed point: it stays put for any factor, and a factor of 0 brings every
    // channel to it.
    auto stretch = [f](uint16_t v) { return clamp_to_word(float(int(v) - 32767) * f + 32767.0f); };
    for (ov::pixel_argb16& e : working.lattice) {
        int hue, chroma, lum;
        ov::rgb16_to_hcl(e.r, e.g, e.b, hue, chroma, lum);
        lum += l;
        chroma += chroma * a / 1000;
        ov::hcl_to_rgb16(hue, chroma, lum, e.r, e.g, e.b);
        e.r = stretch(e.r);
        e.g = stretch(e.g);
        e.b = stretch(e.b);
    }
}

} // namespace

float contrast_factor(float k) { return (k + 255000.0f) * 259000.0f / ((259000.0f - k) * 255000.0f); }

int boost_amount(int position)
{
    float g = float(position) / 100.0f;
    if (g < 0)
        g = float(0.4 * g);
    return int(g * 40.0f);
}

skin_weight_table protect_weights(float p, const skin_weight_table& a, const skin_weight_table& b)
{
    // The zeros stand for protection being off, not for a blend to apply: with them blend_entry
    // would discard the working lattice, so calc_lut_stages tests the same 0.0001 before using the
    // table.
    skin_weight_table w{};
    if (p < 0.0001f)
        return w;
    if (p <= 0.5f) {
        const float t = 2.0f * p;
        for (int i = 0; i < entries; ++i)
            w[i] = a[i] * t + (1.0f - t);
    } else {
        const float m = (p - 0.5f) * 2.0f;
        for (int i = 0; i < entries; ++i)
            w[i] = a[i] * (1.0f - m) + b[i] * m;
    }
    return w;
}

void boost_skintone_chroma(ov::lut3d& lut, int amount, skin_weight_table weights, int mode)
{
    if (mode != 1)
        return;
    for (int i = 0; i < entries; ++i) {
        ov::pixel_argb16& e = lut.lattice[i];
        // One percent is 1000 chroma units: amount 40 at weight 0.25 gives 30000, and a node of
        // chroma 4000, whose ramp is 0.5, rises by 15000 to 19000.
        const float s = (1.0f - weights[i]) * float(amount) * 1000.0f;
        int hue, chroma, lum;
        ov::rgb16_to_hcl(e.r, e.g, e.b, hue, chroma, lum);
        const float ramp = chroma <= 1000 ? 0.0f : chroma > 7000 ? 1.0f : float(chroma - 1000) / 6000.0f;
        chroma = std::clamp(chroma + int(ramp * s), 0, 100000);
        int r, g, b;
        ov::hcl_to_rgb16(hue, chroma, lum, r, g, b);
        e = {uint16_t(b), uint16_t(g), uint16_t(r), 65535};
    }
}

void add_lut_delta(ov::lut3d& lut, const ov::lut3d& other, float factor)
{
    const ov::lut3d& id = identity();
    auto add = [factor](uint16_t first, uint16_t o, uint16_t i) {
        return clamp_to_word(float(int(o) - int(i)) * factor + float(first));
    };
    for (int n = 0; n < entries; ++n) {
        ov::pixel_argb16& e = lut.lattice[n];
        const ov::pixel_argb16& o = other.lattice[n];
        const ov::pixel_argb16& i = id.lattice[n];
        e = {add(e.b, o.b, i.b), add(e.g, o.g, i.g), add(e.r, o.r, i.r), 65535};
    }
}

void calc_lut_stages(ov::lut3d& working, const look_settings& settings, const skin_tone_tables& tables)
{
    const float p = float(settings.protect) / 100.0f;
    const float g = float(settings.boost) / 100.0f;
    const float f = float(settings.hue) / 100.0f;
    const skin_weight_table w = protect_weights(p, tables.weights_a, tables.weights_b);

    // S collects the skin-tone deltas of boost and hue; T is the scratch of one stage.
    ov::lut3d s = identity();
    if (std::fabs(g) >= 0.0001f) {
        ov::lut3d t = identity();
        boost_skintone_chroma(t, boost_amount(settings.boost), tables.weights_b, 1);
        add_lut_delta(s, t, 1.0f);
    }
    if (std::fabs(f) >= 0.0001f) {
        ov::lut3d t = identity();
        // The sign picks the table and fabs(f) below scales its offset, so −50 goes halfway to
        // hue_red where weights_b is 0.
        const ov::lut3d& h = f < 0 ? tables.hue_red : tables.hue_yellow;
        for (int i = 0; i < entries; ++i)
            blend_entry(t.lattice[i], h.lattice[i], tables.weights_b[i]);
        add_lut_delta(s, t, std::fabs(f));
    }
    add_lut_delta(working, s, 1.0f);
    // s holds the identity plus boost and hue but nothing the lattice had before, so protected
    // nodes lose the earlier colour change and keep the skin adjustments. The addition above must
    // come first, or nodes of weight 1 would miss those adjustments.
    if (p >= 0.0001f)
        for (int i = 0; i < entries; ++i)
            blend_entry(working.lattice[i], s.lattice[i], w[i]);

    global_stage(working, settings);
}
