/*
 * Checks the 17 × 17 × 17 colour table, the fall-off curves it is built with and the trilinear
 * lookup that reads it. Points given on the 0..1 scale are brought to 0..65535 by point(); build()
 * then shifts each node by the points' displacements, weighted by a curve over the distance from
 * the source, and clamps the sum. The curves are made once by curves() and shared by all tests.
 * Results that should be untouched are compared bit for bit, computed ones mostly with a
 * tolerance.
 */
#include "vexora/cone_lut.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <random>

namespace {

using ov1::color4f;
using ov1::cone_point;
using ov1::lut_lattice;

const ov1::falloff_table& curves()
{
    // Made on the first call and kept for the whole test program, as filling three curves of 65536
    // entries for each table would be wasted work.
    static const auto table = [] {
        auto t = std::make_unique<ov1::falloff_table>();
        ov1::make_falloff_curves(*t);
        return t;
    }();
    return *table;
}

std::unique_ptr<lut_lattice> build(const std::vector<cone_point>& points)
{
    auto lut = std::make_unique<lut_lattice>();
    ov1::build_cone_lut(*lut, points, curves());
    return lut;
}

bool same_bits(const lut_lattice& a, const lut_lattice& b)
{
    // Compares the whole table byte by byte, which is stricter than ==: 0.0 and −0.0 count as
    // different.
    return std::memcmp(a.data(), b.data(), sizeof a) == 0;
}

// A point on the 0..1 scale, as the component hands it over (× 65535).
cone_point point(color4f source, color4f target, float radius = 73, int fall_off = 1)
{
    cone_point p;
    p.source = source * 65535.0f;
    p.target = target * 65535.0f;
    p.radius = radius;
    p.fall_off = fall_off;
    return p;
}

// Lies exactly on node (8, 8, 8), as 8 / 16 is 0.5, so that node is at distance 0 and gets the
// full weight. The step to warmer is +0.25 in red alone.
const color4f mid_grey = {1, 0.5f, 0.5f, 0.5f};
const color4f warmer = {1, 0.75f, 0.5f, 0.5f};

float node_distance(const cone_point& p, int r, int g, int b)
{
    // Nodes are 65535 / 16 = 4095.9375 apart on the scale of the points; node 8 is at 32767.5,
    // exactly the scaled 0.5.
    const float dr = r * 4095.9375f - p.source.r, dg = g * 4095.9375f - p.source.g, db = b * 4095.9375f - p.source.b;
    return std::sqrt(dr * dr + dg * dg + db * db);
}

} // namespace

TEST(cone_lut, no_points_and_the_identity_are_exactly_r_g_b_over_16)
{
    const auto built = build({});
    lut_lattice identity;
    ov1::lut_identity(identity);
    EXPECT_TRUE(same_bits(*built, identity));
    for (int r = 0; r < 17; ++r)
        for (int g = 0; g < 17; ++g)
            for (int b = 0; b < 17; ++b) {
                // Sixteenths are exact in a float, so == is the right comparison here.
                const color4f e = identity[ov1::lut_index(r, g, b)];
                ASSERT_TRUE(e.a == 1 && e.r == r / 16.0f && e.g == g / 16.0f && e.b == b / 16.0f)
                    << r << " " << g << " " << b;
            }
}

TEST(cone_lut, a_point_moves_its_source_fully_and_leaves_nodes_beyond_its_reach)
{
    const cone_point p = point(mid_grey, warmer);
    const auto lut = build({p});
    lut_lattice identity;
    ov1::lut_identity(identity);
    EXPECT_NEAR((*lut)[ov1::lut_index(8, 8, 8)].r, 0.75f, 1e-7f);
    EXPECT_EQ((*lut)[ov1::lut_index(8, 8, 8)].g, 0.5f);
    // Radius 73 reaches 21316 = (2 × 73)², and the 262144 of radius 256 fits the same rule. That
    // is about 5.2 node steps, a ball of roughly 590 of the 4913 nodes, so more than 4000 must
    // remain unchanged. The count also shows that the loop compared something.
    int unchanged = 0;
    for (int r = 0; r < 17; ++r)
        for (int g = 0; g < 17; ++g)
            for (int b = 0; b < 17; ++b)
                if (node_distance(p, r, g, b) >= 21316.0f) {
                    const int i = ov1::lut_index(r, g, b);
                    EXPECT_EQ(std::memcmp(&(*lut)[i], &identity[i], sizeof(color4f)), 0) << r << " " << g << " " << b;
                    ++unchanged;
                }
    EXPECT_GT(unchanged, 4000);
}

TEST(cone_lut, strong_fall_off_moves_the_inner_half_of_the_reach_fully_and_nothing_else)
{
    const cone_point p = point(mid_grey, warmer, 73, 3);
    const auto lut = build({p});
    const float half = 21316.0f / 2;
    int moved = 0;
    for (int r = 0; r < 17; ++r)
        for (int g = 0; g < 17; ++g)
            for (int b = 0; b < 17; ++b) {
                const float d = node_distance(p, r, g, b), shift = (*lut)[ov1::lut_index(r, g, b)].r - r / 16.0f;
                // Nodes within 0.1 % of the edge are left out, since rounding could put them on
                // either side. Inside, red is at most 10 / 16, so adding 0.25 stays below 1 and
                // the clamp does not shorten the shift.
                if (d < half * 0.999f) {
                    EXPECT_NEAR(shift, 0.25f, 1e-6f) << r << " " << g << " " << b;
                    ++moved;
                } else if (d > half * 1.001f) {
                    EXPECT_EQ(shift, 0.0f) << r << " " << g << " " << b;
                }
            }
    EXPECT_GT(moved, 0);
}

TEST(cone_lut, the_largest_radius_reaches_across_the_whole_cube)
{
    // At radius 256 the reach is 262144: the far corner of a source at black still has Smooth weight
    // 1 − 65535·√3/262144 ≈ 0.567.
    const float d = 65535.0f * std::sqrt(3.0f);
    // The distance scaled by 65535 / reach is the index into the curve: 113510 gives entry 28377.
    EXPECT_NEAR(curves()[0][static_cast<int>(d * (65535.0f / 262144.0f))], 1 - d / 262144, 1e-4);
    EXPECT_NEAR(curves()[0][static_cast<int>(d * (65535.0f / 262144.0f))], 0.567, 1e-3);

    // Row 0 has red 0 in the identity, so any red above 0 there was brought by the point.
    const auto lut = build({point({1, 0, 0, 0}, {1, 0.5f, 0, 0}, 256)});
    for (int g = 0; g < 17; ++g)
        for (int b = 0; b < 17; ++b)
            EXPECT_GT((*lut)[ov1::lut_index(0, g, b)].r, 0.0f) << g << " " << b;
    // Node (0, 16, 16) is 65535·√2 ≈ 92681 from black, which gives a weight of about 0.646 and a
    // red of about 0.323.
    const float w = 1 - 65535.0f * std::sqrt(2.0f) / 262144;
    EXPECT_NEAR((*lut)[ov1::lut_index(0, 16, 16)].r, 0.5f * w, 1e-4);
}

TEST(cone_lut, radius_and_fall_off_act_within_their_ranges)
{
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    struct clamp_case {
        float radius;
        int fall_off;
        float same_radius;
        int same_fall_off;
    } cases[] = {
        {0.5f, 1, 1, 1},   {-5, 1, 1, 1},       {nan, 1, 1, 1},     {300, 1, 256, 1},     {inf, 2, 256, 2},
        {73, 0, 73, 1},    {73, -7, 73, 1},     {73, 4, 73, 3},     {73, INT_MIN, 73, 1}, {73, INT_MAX, 73, 3},
    };
    // A value outside the range must give the same table, bit for bit, as the nearest limit:
    // radius 1 or 256, fall-off 1 or 3. A NaN radius counts as 1.
    for (const clamp_case& c : cases) {
        const auto a = build({point(mid_grey, warmer, c.radius, c.fall_off)});
        const auto b = build({point(mid_grey, warmer, c.same_radius, c.same_fall_off)});
        EXPECT_TRUE(same_bits(*a, *b)) << c.radius << " " << c.fall_off;
    }
}

TEST(cone_lut, displacements_of_points_add_up_and_only_the_sum_is_clamped)
{
    const cone_point small = point(mid_grey, {1, 0.625f, 0.5f, 0.5f});
    EXPECT_NEAR((*build({small}))[ov1::lut_index(8, 8, 8)].r, 0.625f, 1e-7f);
    // The same point twice shifts twice: 0.5 + 0.125 + 0.125 = 0.75.
    EXPECT_NEAR((*build({small, small}))[ov1::lut_index(8, 8, 8)].r, 0.75f, 1e-7f);
    const cone_point big = point(mid_grey, {1, 1, 0.5f, 0.5f});
    // The sum would be 0.5 + 0.5 + 0.5 = 1.5 and is held at 1.
    EXPECT_EQ((*build({big, big}))[ov1::lut_index(8, 8, 8)].r, 1.0f);
    // Down and back up: the sum stays at the identity where both weigh 1, though the first alone goes below 0.
    const cone_point down = point({1, 0.25f, 0.25f, 0.25f}, {1, -0.75f, 0.25f, 0.25f});
    const cone_point up = point({1, 0.25f, 0.25f, 0.25f}, {1, 1.25f, 0.25f, 0.25f});
    EXPECT_EQ((*build({down}))[ov1::lut_index(4, 4, 4)].r, 0.0f);
    // 0.25 − 1 + 1 = 0.25. Clamping after each point would go to 0 first and end at 1.
    EXPECT_NEAR((*build({down, up}))[ov1::lut_index(4, 4, 4)].r, 0.25f, 1e-7f);
}

TEST(cone_lut, lookup_interpolates_inside_and_holds_the_edges_outside)
{
    // The fixed seed gives the same table on each run. Its random entries, alpha included, reveal
    // swapped axes or an alpha taken from the table instead of the pixel.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> unit(0, 1);
    lut_lattice lut;
    for (color4f& e : lut)
        e = {unit(random), unit(random), unit(random), unit(random)};

    // On a node the entry comes back as it is (fraction 0), with the pixel's own alpha.
    for (int r = 0; r < 17; r += 4)
        for (int g = 0; g < 17; g += 3)
            for (int b = 0; b < 17; b += 5) {
                const color4f e = lut[ov1::lut_index(r, g, b)];
                const color4f out = ov1::lut_lookup_trilinear(lut, {0.3f, r / 16.0f, g / 16.0f, b / 16.0f});
                EXPECT_TRUE(out.a == 0.3f && out.r == e.r && out.g == e.g && out.b == e.b) << r << " " << g << " " << b;
            }
    // Half way along blue between two nodes: their mean.
    const color4f lo = lut[ov1::lut_index(3, 5, 7)], hi = lut[ov1::lut_index(3, 5, 8)];
    const color4f mid = ov1::lut_lookup_trilinear(lut, {1, 3 / 16.0f, 5 / 16.0f, 7.5f / 16.0f});
    EXPECT_FLOAT_EQ(mid.r, (lo.r + hi.r) / 2);
    EXPECT_FLOAT_EQ(mid.b, (lo.b + hi.b) / 2);

    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    // Each pixel must read like its neighbour in the pair: channels above 1 as 1, channels below 0
    // and NaN as 0. Alpha is passed through.
    struct outside_case {
        color4f pixel, same_as;
    } cases[] = {
        {{0.3f, 1, 1, 1}, {0.3f, 1, 1, 1}},
        {{1, 1.0000305f, 2, inf}, {1, 1, 1, 1}},
        {{1, -0.5f, -inf, nan}, {1, 0, 0, 0}},
        {{0.5f, nan, 0.25f, 1e30f}, {0.5f, 0, 0.25f, 1}},
    };
    for (const outside_case& c : cases) {
        const color4f a = ov1::lut_lookup_trilinear(lut, c.pixel), b = ov1::lut_lookup_trilinear(lut, c.same_as);
        EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0) << c.pixel.r << " " << c.pixel.g << " " << c.pixel.b;
    }
    // At 1 the position is node 16, the last one; there is no node 17 to blend with, so the entry
    // itself has to come back.
    const color4f corner = ov1::lut_lookup_trilinear(lut, {0.3f, 1, 1, 1});
    const color4f node = lut[ov1::lut_index(16, 16, 16)];
    EXPECT_TRUE(corner.a == 0.3f && corner.r == node.r && corner.g == node.g && corner.b == node.b);
}

TEST(cone_lut, every_fall_off_curve_runs_from_one_to_zero_without_rising)
{
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(curves()[c][0], 1.0f) << c;
        EXPECT_EQ(curves()[c][65535], 0.0f) << c;
        // Equal neighbours are allowed, as the third curve is flat on both sides of its step.
        // ASSERT stops at the first rise instead of reporting thousands.
        for (int j = 1; j < 65536; ++j)
            ASSERT_LE(curves()[c][j], curves()[c][j - 1]) << c << " at " << j;
    }
    EXPECT_EQ(curves()[2][32767], 1.0f); // 32767/65535 < 0.5
    // 32768 / 65535 is just over 0.5, so the step from 1 to 0 lies between these two entries.
    EXPECT_EQ(curves()[2][32768], 0.0f);
}
