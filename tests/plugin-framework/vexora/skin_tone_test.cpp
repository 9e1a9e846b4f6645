/*
 * Checks the global and skin-tone passes by running them over small colour lattices and comparing
 * nodes with values worked out by hand. A lattice has 17 steps per channel, so node n of a channel
 * stands for n/16. The passes change a lattice in place, so tests that need the earlier values
 * keep a copy or make a fresh identity. For the skin passes, a node's entry in the tone weights
 * decides what is expected: weight 0 takes the full skin result, weight 1 keeps what was there.
 */
#include "vexora/skin_tone.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace {

using ov1::color4f;
using ov1::lut_index;
using ov1::lut_lattice;

std::unique_ptr<lut_lattice> identity()
{
    auto lut = std::make_unique<lut_lattice>();
    ov1::lut_identity(*lut);
    return lut;
}

std::unique_ptr<lut_lattice> global(const ov1::global_settings& settings)
{
    auto lut = identity();
    ov1::apply_global_adjustments(*lut, settings);
    return lut;
}

ov1::global_settings settings(float contrast, float chroma, float luminance, bool x8 = false)
{
    ov1::global_settings s;
    s.contrast = contrast, s.chroma = chroma, s.luminance = luminance;
    s.contrast_x8 = s.chroma_x8 = s.luminance_x8 = x8;
    return s;
}

// Largest minus smallest channel, with alpha left out. Greys give exactly 0, which the boost test
// relies on to pick them out.
float chroma(const color4f& c) { return std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b}); }

// Stricter than comparing floats: alpha counts too, and 0 and -0 differ. It suits nodes a pass
// must leave untouched rather than recompute.
bool same_bits(const color4f& a, const color4f& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

} // namespace

TEST(skin_tone, the_global_pass_at_zero_brightens_by_256_over_255)
{
    const auto lut = global({});
    struct grey_case {
        int node;
        // Expected values are node/16 · 256/255, held at 1: node 8 gives 0.5 · 256/255 = 128/255,
        // node 1 gives 16/255 = 0.062745, and node 16 would give 256/255 but stops at 1.
        float expected;
    } cases[] = {{8, 128.0f / 255}, {1, 0.062745f}, {16, 1}, {0, 0}, {15, 240.0f / 255}};
    for (const grey_case& c : cases) {
        const color4f e = (*lut)[lut_index(c.node, c.node, c.node)];
        EXPECT_NEAR(e.r, c.expected, 2e-6f) << c.node;
        // Exact equality, because a grey must stay free of any tint, however small; the tolerance
        // above is for brightness alone.
        EXPECT_EQ(e.r, e.g) << c.node;
        EXPECT_EQ(e.r, e.b) << c.node;
        EXPECT_EQ(e.a, 1.0f);
    }
    // Hues stay: pure red stays pure red, a dark orange keeps its proportions.
    const color4f red = (*lut)[lut_index(16, 0, 0)];
    EXPECT_TRUE(red.r == 1 && red.g == 0 && red.b == 0);
    const color4f orange = (*lut)[lut_index(8, 4, 0)];
    EXPECT_NEAR(orange.g / orange.r, 0.5f, 0.005f);
    EXPECT_EQ(orange.b, 0.0f);
}

TEST(skin_tone, contrast_chroma_and_luminance_at_their_extremes)
{
    const float mid = 127.5f / 255;
    {
        // F = 0: everything mid grey.
        const auto flat = global(settings(-100, 0, 0, true));
        for (const color4f& e : *flat)
            ASSERT_TRUE(e.r == mid && e.g == mid && e.b == mid);
    }
    {
        // F = 129.5: nearly a threshold at mid grey.
        const auto hard = global(settings(100, 0, 0, true));
        // On a 0..255 scale, node 7 is at 112 after the brightening. (112 - 127.5) · 129.5 is far
        // below zero, so it is held at 0; node 9, at 144, goes past the top in the same way.
        EXPECT_EQ((*hard)[lut_index(7, 7, 7)].r, 0.0f);
        EXPECT_EQ((*hard)[lut_index(9, 9, 9)].r, 1.0f);
        // Node 8 sits at 128, just 0.5 above the pivot of 127.5, so it is the one grey node here
        // that lands in between: 0.5 · 129.5 + 127.5 = 192.25, or about 0.754.
        EXPECT_NEAR((*hard)[lut_index(8, 8, 8)].r, (0.5f * 129.5f + 127.5f) / 255, 1e-6f);
    }
    {
        const auto grey = global(settings(0, -100, 0));
        const color4f red = (*grey)[lut_index(16, 0, 0)];
        // Without chroma, red turns into the grey halfway between its largest and smallest
        // channel, (1 + 0) / 2, which the brightening then lifts to 128/255.
        EXPECT_NEAR(red.r, 128.0f / 255, 1e-6f);
        EXPECT_EQ(red.r, red.g);
        EXPECT_EQ(red.r, red.b);
        for (const color4f& e : *grey)
            ASSERT_TRUE(e.r == e.g && e.g == e.b);
    }
    // With x8, full luminance in either direction drives the whole lattice to white or black,
    // whatever the node's colour was.
    for (float sign : {1.0f, -1.0f}) {
        const auto lut = global(settings(0, 0, 100 * sign, true));
        for (const color4f& e : *lut)
            ASSERT_TRUE(e.r == e.g && e.g == e.b && e.r == (sign > 0 ? 1.0f : 0.0f)) << sign;
    }
    {
        // Without x8 the luminance moves by 12.5 % at most.
        const auto lighter = global(settings(0, 0, 100));
        // Node 8 is at 128 and 12.5 % of 256 is 32, so the result is 160/255.
        EXPECT_NEAR((*lighter)[lut_index(8, 8, 8)].r, (128.0f + 32) / 255, 1e-6f);
    }
}

TEST(skin_tone, global_chroma_scales_with_x8_only_upwards)
{
    // A colour of little chroma, far from the cone's limit: chroma × (1 + c).
    const int node = lut_index(9, 8, 8);
    // The base is measured after a global pass at zero, so the brightening is in both values and
    // cancels out in the ratio.
    const float base = chroma((*global({}))[node]);
    struct chroma_case {
        float chroma;
        bool x8;
        // Upwards, x8 multiplies the amount: 50 gives 1 + 0.5 · 8 = 5 and 20 gives 1 + 0.2 · 8 =
        // 2.6. Downwards it changes nothing: -50 gives 0.5 with or without it.
        float factor;
    } cases[] = {{50, true, 5}, {-50, true, 0.5f}, {50, false, 1.5f}, {-50, false, 0.5f}, {20, true, 2.6f}};
    for (const chroma_case& c : cases) {
        ov1::global_settings s;
        s.chroma = c.chroma;
        s.chroma_x8 = c.x8;
        EXPECT_NEAR(chroma((*global(s))[node]) / base, c.factor, 0.02f) << c.chroma << " x8 " << c.x8;
    }
}

TEST(skin_tone, small_amounts_leave_the_lut_and_boost_1_still_adds_the_round_trip)
{
    const auto tables = ov1::builtin_skin_tables();
    auto lut = identity();
    (*lut)[5] = {1, 0.3f, 0.9f, 0.2f}; // not an identity: the skin pass must keep it
    // Copied after node 5 was changed, so a pass that rebuilt the lattice from an identity would
    // show up as a difference.
    const lut_lattice before = *lut;
    ov1::apply_skin_tone_adjustments(*lut, 0.0009f, -0.0009f, 0.0009f, tables);
    EXPECT_EQ(std::memcmp(lut->data(), before.data(), sizeof before), 0);

    // Boost 1 → amount 0.01 · 40 = 0: no chroma change, but the boosted copy went there and back through HCL, and
    // that brightening is added.
    auto boosted = identity();
    ov1::apply_skin_tone_adjustments(*boosted, 0, 0.01f, 0, tables);
    EXPECT_NEAR((*boosted)[lut_index(8, 8, 8)].r, 128.0f / 255, 1e-6f);
    (*lut)[lut_index(8, 8, 8)] = {1, 0.25f, 0.5f, 0.5f};
    ov1::apply_skin_tone_adjustments(*lut, 0, 0.01f, 0, tables);
    // The pass adds the difference between the boosted copy and the identity, here 128/255 - 0.5,
    // to the 0.25 already stored; replacing the node would give 128/255.
    EXPECT_NEAR((*lut)[lut_index(8, 8, 8)].r, 0.25f + (128.0f / 255 - 0.5f), 1e-6f) << "added to what was there";
    auto round_trip = identity();
    ov1::lut_boost_skin_tones(*round_trip, 0, tables.tone_weights);
    EXPECT_NEAR((*round_trip)[lut_index(8, 8, 8)].r, 128.0f / 255, 1e-6f);
    EXPECT_NEAR(chroma((*round_trip)[lut_index(16, 8, 4)]), chroma((*identity())[lut_index(16, 8, 4)]), 0.005f);
}

TEST(skin_tone, boost_adds_chroma_where_the_weight_is_low_and_fades_in_above_one_percent)
{
    const auto tables = ov1::builtin_skin_tables();
    auto lut = identity();
    ov1::lut_boost_skin_tones(*lut, 40, tables.tone_weights);
    const auto plain = identity();
    // The same round trip with amount 0, so that subtracting it leaves the gain from the boost
    // without the brightening.
    ov1::lut_boost_skin_tones(*plain, 0, tables.tone_weights);
    int boosted = 0;
    for (int i = 0; i < ov1::lut_entries; ++i) {
        const float gain = chroma((*lut)[i]) - chroma((*plain)[i]);
        // Weight 1 shuts the boost out, and a grey has no chroma to enlarge, so both must gain
        // exactly nothing.
        if (tables.tone_weights[i] == 1.0f || chroma((*identity())[i]) == 0.0f)
            ASSERT_EQ(gain, 0.0f) << i;
        else
            ASSERT_GE(gain, 0.0f) << i;
        boosted += gain > 0.1f;
    }
    // The checks in the loop would also pass for a boost that did nothing; this one demands a
    // clear gain on several hundred nodes.
    EXPECT_GT(boosted, 300);
}

TEST(skin_tone, full_hue_shift_takes_skin_nodes_to_the_hue_table)
{
    const auto tables = ov1::builtin_skin_tables();
    for (float hue : {-1.0f, 1.0f}) {
        const lut_lattice& table = hue < 0 ? tables.hue_negative : tables.hue_positive;
        auto lut = identity();
        ov1::apply_skin_tone_adjustments(*lut, 0, 0, hue, tables);
        const auto id = identity();
        int skin = 0;
        for (int i = 0; i < ov1::lut_entries; ++i) {
            if (tables.tone_weights[i] == 0.0f) {
                ++skin;
                ASSERT_NEAR((*lut)[i].g, table[i].g, 1e-6f) << i;
                ASSERT_NEAR((*lut)[i].r, table[i].r, 1e-6f) << i;
            } else if (tables.tone_weights[i] == 1.0f) {
                ASSERT_TRUE(same_bits((*lut)[i], (*id)[i])) << i;
            }
        }
        // The count shows that the weight-0 branch really ran, and fails if the built-in weights
        // change.
        EXPECT_EQ(skin, 643);
    }
}

TEST(skin_tone, full_protection_gives_skin_nodes_back_their_skin_result)
{
    const auto tables = ov1::builtin_skin_tables();
    ov1::falloff_table curves;
    ov1::make_falloff_curves(curves);
    ov1::cone_point p;
    // Cone points take their colours in 0..65535 units, while lattice nodes are in 0..1.
    p.source = color4f{1, 0.85f, 0.6f, 0.45f} * 65535.0f;
    p.target = color4f{1, 0.3f, 0.9f, 0.45f} * 65535.0f;
    p.radius = 256;
    auto cone = std::make_unique<lut_lattice>();
    ov1::build_cone_lut(*cone, {p}, curves);
    auto lut = std::make_unique<lut_lattice>(*cone);
    ov1::apply_skin_tone_adjustments(*lut, 1, 0, 0, tables);
    const auto id = identity();
    int skin = 0;
    for (int i = 0; i < ov1::lut_entries; ++i) {
        if (tables.tone_weights[i] == 0.0f) {
            ++skin;
            // With boost and hue at 0 the skin result is the plain identity, so full protection
            // undoes the cone's move at weight-0 nodes.
            ASSERT_NEAR((*lut)[i].r, (*id)[i].r, 1e-6f) << i;
            ASSERT_NEAR((*lut)[i].g, (*id)[i].g, 1e-6f) << i;
        } else if (tables.tone_weights[i] == 1.0f) {
            ASSERT_TRUE(same_bits((*lut)[i], (*cone)[i])) << i;
        }
    }
    EXPECT_EQ(skin, 643);
}

TEST(skin_tone, displacements_and_blends)
{
    auto dest = identity();
    auto src = identity();
    (*src)[0] = {1, 0.5f, 0.25f, 1};
    (*src)[1] = {1, -0.25f, 0, 0.0625f};
    (*dest)[2] = {1, 0.9f, 0.2f, 0.125f};
    (*src)[2] = {1, 0.4f, 0, 0.125f};
    // Adds factor · (source - identity) to the destination. Node 0 has identity 0, so 0.5 becomes
    // 1 and 1 becomes 2; node 2 gets 0.9 + 2 · 0.4 = 1.7. With the last argument false, results
    // may leave 0..1.
    ov1::lut_add_displacement(*dest, *src, 2.0f, false);
    EXPECT_TRUE(same_bits((*dest)[0], {1, 1, 0.5f, 2}));
    EXPECT_TRUE(same_bits((*dest)[1], {1, -0.5f, 0, 0.0625f}));
    EXPECT_FLOAT_EQ((*dest)[2].r, 1.7f);
    // An identity as source displaces nothing, so what changes here is the limiting alone: 2 comes
    // down to 1 and -0.5 up to 0.
    ov1::lut_add_displacement(*dest, *identity(), 1.0f, true);
    EXPECT_TRUE(same_bits((*dest)[0], {1, 1, 0.5f, 1}));
    EXPECT_TRUE(same_bits((*dest)[1], {1, 0, 0, 0.0625f}));

    std::array<float, ov1::lut_entries> a, b;
    a.fill(1.0f);
    b.fill(0.2f);
    b[7] = 0.6f;
    // The result is 0.25 · b + 0.75 · a: 0.8 in general and 0.9 at entry 7. Writing over an input
    // must not disturb entries still to be read.
    ov1::blend_weight_tables(a, a, b, 0.25f); // into one of its own inputs
    EXPECT_FLOAT_EQ(a[0], 0.25f * 0.2f + 0.75f);
    EXPECT_FLOAT_EQ(a[7], 0.25f * 0.6f + 0.75f);
}
