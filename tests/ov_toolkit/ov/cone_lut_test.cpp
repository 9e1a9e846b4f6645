/*
 * Checks how a list of cone points bends a 17 × 17 × 17 colour lattice. Small builders turn plain
 * numbers into points, run the fill on a fresh table and read single nodes back. Nodes lie 4096
 * apart, with the last one at 65535, and each enabled point shifts nearby nodes by its target
 * minus its source, weighted by distance. Hand-computed cases cover the falloffs, radii, clamping
 * and influence display, and a Python script supplies whole tables for the rest.
 */
#include "ov/cone_lut.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

struct rgb {
    int r, g, b;
    bool operator==(const rgb&) const = default;
};

std::ostream& operator<<(std::ostream& os, const rgb& c) { return os << "(" << c.r << ", " << c.g << ", " << c.b << ")"; }

// Alpha is left out of the result, so tests that care about it read the lattice directly.
rgb at(const ov::lut3d& lut, int r, int g, int b)
{
    const ov::pixel_argb16& p = lut.lattice[ov::lut3d::index(r, g, b)];
    return {p.r, p.g, p.b};
}

// The pixel stores blue first, hence the reversed order. Alpha is 0 here, while filled nodes carry
// 65535.
ov::pixel_argb16 words(int r, int g, int b) { return {uint16_t(b), uint16_t(g), uint16_t(r), 0}; }

ov::cone_point point(rgb source, rgb target, int radius, int falloff = 0)
{
    ov::cone_point p;
    p.source = words(source.r, source.g, source.b);
    p.target = words(target.r, target.g, target.b);
    p.radius = radius;
    // The cast lets a test pass a number outside the named falloffs, such as 9.
    p.falloff = ov::falloff_type(falloff);
    return p;
}

ov::lut3d fill(const std::vector<ov::cone_point>& points, bool ignore_mask = false)
{
    ov::lut3d lut;
    ov::fill_cone_lut(lut, points.data(), points.size(), ignore_mask);
    return lut;
}

ov::lut3d identity()
{
    ov::lut3d lut;
    lut.set_identity();
    return lut;
}

} // namespace

TEST(cone_lut, without_enabled_points_the_result_is_the_identity_with_its_cells)
{
    ov::cone_point off = point({0, 0, 0}, {65535, 65535, 65535}, 100000);
    off.disabled = true;
    for (const auto& points : {std::vector<ov::cone_point>{}, std::vector<ov::cone_point>{off}}) {
        ov::lut3d lut;
        // Fills the lattice with junk first, so the test fails if the identity is merely assumed
        // and not written.
        lut.lattice.assign(lut.lattice.size(), {1, 2, 3, 4});
        ov::fill_cone_lut(lut, points.data(), points.size(), false);
        EXPECT_EQ(lut.lattice, identity().lattice);
        // The cells hold the identity's corners.
        EXPECT_EQ(lut.cells[0].corner[7], lut.lattice[ov::lut3d::index(1, 1, 1)]);
        // Seventeen nodes per axis make sixteen cells, so the last cell starts at node 15.
        EXPECT_EQ(lut.cells.back().corner[0], lut.lattice[ov::lut3d::index(15, 15, 15)]);
    }
}

// The weight is 1 − d / radius for linear, 1 or 0 for constant with the limit at half the radius,
// and 1 − sin⁴ for smooth. Linear at d = 10000 and radius 20000 gives 0.5, so green moves by
// 20000. The constant limit is an integer shift: 21845 >> 1 = 10922, and d must be strictly below
// it.
TEST(cone_lut, a_point_moves_its_own_source_exactly_and_weighs_nodes_by_falloff)
{
    // Node (0, 0, 0) lies at distance d from a source (d, 0, 0); the point shifts green by 40000·w.
    struct weight_case {
        const char* what;
        int falloff, radius, d;
        int green;
    } cases[] = {
        {"linear at half the radius", 0, 20000, 10000, 20000},
        {"constant just inside half of 21845", 1, 21845, 10921, 40000},
        {"constant at 21845 div 2", 1, 21845, 10922, 0},
        {"smooth at half the radius (1 − sin⁴ 45° = 0.75)", 2, 20000, 10000, 30000},
        {"linear beyond the radius", 0, 5000, 6000, 0},
        {"smooth beyond the radius", 2, 5000, 6000, 0},
        {"unknown falloff acts smooth", 9, 20000, 10000, 30000},
    };
    for (const auto& c : cases) {
        // Source and target share their red, so only green can move and the node's red must stay
        // 0.
        const ov::lut3d lut = fill({point({c.d, 0, 0}, {c.d, 40000, 0}, c.radius, c.falloff)});
        EXPECT_EQ(at(lut, 0, 0, 0), (rgb{0, c.green, 0})) << c.what;
    }

    // The source is exactly node (2, 1, 15), as 2 · 4096 = 8192 and 15 · 4096 = 61440. At distance
    // 0 the weight is 1 and the node takes the target's value.
    const ov::lut3d on_node = fill({point({8192, 4096, 61440}, {100, 200, 300}, 21845, 2)});
    EXPECT_EQ(at(on_node, 2, 1, 15), (rgb{100, 200, 300}));
    EXPECT_EQ(on_node.lattice[ov::lut3d::index(2, 1, 15)].a, 65535);
}

TEST(cone_lut, radius_zero_or_negative_counts_as_one)
{
    for (int radius : {0, -1, INT32_MIN}) {
        // Falloff constant: d < 1 >> 1 never holds, nothing moves.
        EXPECT_EQ(fill({point({4096, 4096, 4096}, {0, 0, 0}, radius, 1)}).lattice, identity().lattice);
        // The nearest other node is 4096 away, far outside a radius of one, so linear and smooth
        // touch just the source node.
        for (int falloff : {0, 2}) {
            const ov::lut3d lut = fill({point({4096, 4096, 4096}, {0, 0, 0}, radius, falloff)});
            EXPECT_EQ(at(lut, 1, 1, 1), (rgb{0, 0, 0}));
            ov::lut3d expected = identity();
            expected.lattice[ov::lut3d::index(1, 1, 1)] = {0, 0, 0, 65535};
            EXPECT_EQ(lut.lattice, expected.lattice) << "only the exact node moves";
        }
    }
}

TEST(cone_lut, contributions_add_up_unclamped_and_clamp_once_at_the_end)
{
    const rgb white{65535, 65535, 65535}, black{0, 0, 0};
    // Two pulls of −65535 take white to −65535; a third push of +65535 lands at 0. Clamping after each step
    // would give 65535 instead.
    const ov::lut3d lut = fill({point(white, black, 1000), point(white, black, 1000), point(black, white, 300000, 1)});
    // The first two points sit on this node with weight 1. The third starts at black, 65535 · √3 =
    // 113509 away, still inside half of its radius 300000, so its constant falloff also gives 1.
    EXPECT_EQ(at(lut, 16, 16, 16), black);
}

TEST(cone_lut, show_influence_pushes_towards_magenta_unless_the_mask_is_ignored)
{
    // The source lies on node 8, since 8 · 4096 = 32768, so the weight is 1. Influence adds 65536
    // to red and blue and takes it from green, which clamps to pure magenta. With the mask ignored
    // the ordinary shift to the target applies.
    ov::cone_point p = point({32768, 32768, 32768}, {40000, 20000, 10000}, 21845);
    p.show_influence = true;
    EXPECT_EQ(at(fill({p}), 8, 8, 8), (rgb{65535, 0, 65535}));
    EXPECT_EQ(at(fill({p}, true), 8, 8, 8), (rgb{40000, 20000, 10000}));
    // Node 7 lies 4096·√3 = 7094 (truncated) from the source: w = 1 − 7094/8000.
    p.radius = 8000;
    // The weight is about 0.113, a push of 7421.95: red and blue become 36093 and green 21250
    // after truncation.
    const float w = 1.0f - 7094.0f / 8000.0f;
    EXPECT_EQ(at(fill({p}), 7, 7, 7),
              (rgb{int(28672.0f + 65536.0f * w), int(28672.0f - 65536.0f * w), int(28672.0f + 65536.0f * w)}));
}

// The golden tables come from an independent numpy evaluation of the same point sets.
TEST(cone_lut, matches_the_independent_reference_on_every_node)
{
    const std::string out = vexora_test::make_temp_dir("golden") + "/golden.txt";
    // The script writes its tables to the path given as its last argument; nothing below makes
    // sense unless it exits with 0.
    ASSERT_EQ(vexora_test::run_program({vexora_test::python(),
                                        vexora_test::source_dir() + "/tests/ov_toolkit/ov/cone_lut_reference.py", out}),
              0);
    std::ifstream in(out);
    std::string word, name;
    int cases = 0;
    // A block holds the word "case", a name, the mask flag and a point count, then one line of a
    // word and ten numbers per point, then one colour for each of the 4913 nodes.
    while (in >> word) {
        ASSERT_EQ(word, "case");
        int ignore_mask, count;
        in >> name >> ignore_mask >> count;
        std::vector<ov::cone_point> points;
        for (int i = 0; i < count; ++i) {
            int sr, sg, sb, tr, tg, tb, radius, falloff, show, disabled;
            in >> word >> sr >> sg >> sb >> tr >> tg >> tb >> radius >> falloff >> show >> disabled;
            ov::cone_point p = point({sr, sg, sb}, {tr, tg, tb}, radius, falloff);
            p.show_influence = show != 0;
            p.disabled = disabled != 0;
            points.push_back(p);
        }
        const ov::lut3d lut = fill(points, ignore_mask != 0);
        int mismatches = 0;
        // The file carries no node indices, so the script must write its colours in the order in
        // which this function visits the nodes.
        ov::for_each_lattice_node(17, [&](int r, int g, int b, size_t) {
            rgb expected;
            in >> expected.r >> expected.g >> expected.b;
            const rgb actual = at(lut, r, g, b);
            // The counter rises only on a difference, and just the first five are printed, so a
            // broken table does not flood the log.
            if (actual != expected && ++mismatches <= 5)
                ADD_FAILURE() << name << " node (" << r << ", " << g << ", " << b << "): " << actual << " != " << expected;
        });
        EXPECT_EQ(mismatches, 0) << name;
        ++cases;
    }
    // An empty file would skip the loop and pass without this count.
    EXPECT_EQ(cases, 5);
}
