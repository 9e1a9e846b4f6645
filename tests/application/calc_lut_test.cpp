/*
 * Checks the stages that turn a cone lattice into a finished look, first on small cases with
 * hand-set expectations and then, node by node, against a separate Python program. Most tests take
 * one path: a working lattice, either the identity or a cone filled from sample points, goes
 * through calc_lut_stages with a look_settings, and the resulting lattice is compared exactly or
 * within a stated bound. The skin tests also read the weight tables to pick the nodes whose result
 * is predictable. The last test writes tables, settings and lattices to a binary file, runs the
 * reference on it and reads the expected lattices back in the same order.
 */
#include "calc_lut.h"

#include "skin_tables.h"

#include "ov/cone_lut.h"
#include "ov/color_conversion.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int entries = ov::lut3d::entry_count;

ov::lut3d identity()
{
    ov::lut3d lut;
    lut.set_identity();
    return lut;
}

// Takes red, green, blue, but the pixel's aggregate order is blue, green, red, alpha, so the
// arguments are swapped here. Alpha is 0.
ov::pixel_argb16 words(int r, int g, int b) { return {uint16_t(b), uint16_t(g), uint16_t(r), 0}; }

// A look that moves skin tones a lot: a strong point on an orange, a wide one on a blue, one marking its reach.
std::vector<ov::cone_point> skin_moving_points(bool show_influence)
{
    std::vector<ov::cone_point> points(3);
    points[0].source = words(52000, 36000, 26000);
    points[0].target = words(30000, 50000, 60000);
    points[0].radius = 30000;
    points[1].source = words(8000, 12000, 40000);
    points[1].target = words(20000, 9000, 30000);
    points[1].radius = 40000;
    points[1].falloff = ov::falloff_type::smooth;
    points[2].source = words(40000, 40000, 40000);
    points[2].target = words(45000, 40000, 35000);
    points[2].radius = 15000;
    points[2].show_influence = show_influence;
    return points;
}

// `final` selects the final-output fill; false gives the live view.
ov::lut3d cone(const std::vector<ov::cone_point>& points, bool final)
{
    ov::lut3d lut;
    ov::fill_cone_lut(lut, points.data(), points.size(), final);
    return lut;
}

// Takes the lattice by value because calc_lut_stages works in place; a caller can therefore
// compare the result with the lattice it passed in.
ov::lut3d stages(const look_settings& s, ov::lut3d working = identity())
{
    calc_lut_stages(working, s);
    return working;
}

// Alpha plays no part.
bool grey(const ov::pixel_argb16& p) { return p.r == p.g && p.g == p.b; }

} // namespace

TEST(calc_lut, program_tables_are_the_generated_ones)
{
    // Column 0 of the hue tables is not compared; columns 1 to 3 are red, green and blue. ASSERT
    // rather than EXPECT stops at the first bad node instead of reporting thousands.
    const skin_tone_tables& t = program_skin_tone_tables();
    for (int i = 0; i < entries; ++i) {
        ASSERT_EQ(t.weights_a[i], vexora_tables::skin_protect_weights[i]) << i;
        ASSERT_EQ(t.weights_b[i], vexora_tables::skin_tone_weights[i]) << i;
        // The looks' 10-bit values k read back as k/1024 of full scale.
        for (const auto& [lut, table] : {std::pair{&t.hue_red, vexora_tables::skin_hue_table_negative},
                                         std::pair{&t.hue_yellow, vexora_tables::skin_hue_table_positive}}) {
            const ov::pixel_argb16& e = lut->lattice[i];
            // Rounding v * 1024 recovers the whole number k before scaling, and the added 0.5
            // makes the cast round to nearest: v = 0.5 gives k = 512, then 32767.5 + 0.5 = 32768.
            auto word = [](float v) { return uint16_t(float(std::lround(v * 1024)) / 1024.0f * 65535.0f + 0.5f); };
            ASSERT_EQ(e.r, word(table[i][1])) << i;
            ASSERT_EQ(e.g, word(table[i][2])) << i;
            ASSERT_EQ(e.b, word(table[i][3])) << i;
            ASSERT_EQ(e.a, 65535) << i;
        }
    }
}

TEST(calc_lut, all_amounts_at_zero_leave_the_cone_result_exactly)
{
    // Exact equality matters here: even a stage of amount 0 shifts some nodes through its HCL
    // round trip (see skin_stages), so zero settings must bypass the stages, not run them with
    // neutral values.
    EXPECT_EQ(stages({}).lattice, identity().lattice);
    const ov::lut3d moved = cone(skin_moving_points(false), false);
    EXPECT_EQ(stages({}, moved).lattice, moved.lattice);
}

// The pairs fit 40 % of a positive position and 16 % of a negative one, cut toward zero: 7 gives
// 2.8 and so 2, −7 gives −1.12 and so −1, and ±1 both give 0.
TEST(calc_lut, boost_amount_in_single_precision)
{
    // In double 35, 45, 65, 70, 90 and 95 would give one less.
    const std::pair<int, int> cases[] = {{7, 2},   {-7, -1}, {1, 0},   {-1, 0},  {35, 14},  {45, 18},
                                         {65, 26}, {70, 28}, {90, 36}, {95, 38}, {100, 40}, {-100, -16}};
    for (const auto& [position, amount] : cases)
        EXPECT_EQ(boost_amount(position), amount) << position;
}

// Compared without tolerance: the low end must be exactly 0, which flattens contrast entirely, and
// the middle exactly 1, which leaves it unchanged.
TEST(calc_lut, contrast_factor_at_its_ends)
{
    EXPECT_EQ(contrast_factor(-255000), 0.0f);
    EXPECT_EQ(contrast_factor(0), 1.0f);
    EXPECT_EQ(contrast_factor(255000), 129.5f);
}

TEST(calc_lut, protect_weights_reach_table_a_at_half_and_table_b_at_full)
{
    const skin_weight_table& a = skin_weights_a;
    const skin_weight_table& b = skin_weights_b;
    EXPECT_EQ(protect_weights(0.0f, a, b), skin_weight_table{});
    EXPECT_EQ(protect_weights(0.5f, a, b), a);
    EXPECT_EQ(protect_weights(1.0f, a, b), b);
    // Below one half the weights blend from 1 toward table a, so a quarter lies midway: a weight
    // of 0.2 in a becomes 0.2 * 0.5 + 0.5 = 0.6.
    const skin_weight_table quarter = protect_weights(0.25f, a, b);
    EXPECT_EQ(quarter[0], a[0] * 0.5f + 0.5f);
}

TEST(calc_lut, global_stage_edges)
{
    look_settings grey_out;
    // The lowest chroma must remove colour completely: the three channels have to be equal, not
    // just close.
    grey_out.chroma = -1000;
    for (const ov::pixel_argb16& p : stages(grey_out).lattice)
        ASSERT_TRUE(grey(p)) << p.r << " " << p.g << " " << p.b;

    // x8 never multiplies a negative chroma.
    look_settings minus, minus_x8;
    minus.chroma = minus_x8.chroma = -400;
    minus_x8.chroma_x8 = true;
    EXPECT_EQ(stages(minus).lattice, stages(minus_x8).lattice);
    // Copied from minus_x8 to inherit chroma_x8 = true; only the amount changes. 50 times 8 is
    // 400, so it must match plus_400, which has the flag off.
    look_settings plus_x8 = minus_x8;
    plus_x8.chroma = 50;
    look_settings plus_400;
    plus_400.chroma = 400;
    EXPECT_EQ(stages(plus_x8).lattice, stages(plus_400).lattice);

    look_settings white;
    white.luminance = 12500;
    white.luminance_x8 = true;
    // Alpha is part of the comparison, so the node must come out opaque as well as white.
    for (const ov::pixel_argb16& p : stages(white).lattice)
        ASSERT_EQ(p, (ov::pixel_argb16{65535, 65535, 65535, 65535}));

    // Contrast alone still takes every node through HCL and back: the result is off the plain formula by a few.
    look_settings contrast;
    contrast.contrast = 300;
    const ov::lut3d id = identity();
    const ov::lut3d c = stages(contrast);
    // The setting is scaled by 31 before it reaches contrast_factor, so 300 goes in as 9300.
    const float f = contrast_factor(300 * 31.0f);
    int off = 0, worst = 0;
    for (int i = 0; i < entries; ++i) {
        // The plain formula stretches green around the pivot 32767 and cuts to a whole number. The
        // clamp is needed because a factor above 1 pushes the ends out of range: green 0 gives
        // −32767 * f + 32767, which is negative and becomes 0.
        const int plain = std::clamp(int(float(id.lattice[i].g - 32767) * f + 32767.0f), 0, 65535);
        off += c.lattice[i].g != plain;
        worst = std::max(worst, std::abs(c.lattice[i].g - plain));
    }
    // A count of 0 would mean contrast had bypassed the HCL round trip; the bound of 8 below keeps
    // the deviation to rounding size.
    EXPECT_GT(off, 0);
    EXPECT_LE(worst, 8);
}

TEST(calc_lut, skin_stages)
{
    const skin_tone_tables& tables = program_skin_tone_tables();
    const ov::lut3d id = identity();
    const ov::lut3d moved = cone(skin_moving_points(false), false);

    // Protect 100 without boost or hue: skin nodes keep their identity colour whatever the points do, nodes of
    // weight 1 keep the cone's change.
    look_settings protect;
    // Full protection uses table b alone, as the protect_weights test shows at 1.0, which is why
    // the nodes below are sorted by weights_b. Weights between 0 and 1 are left to the reference
    // test.
    protect.protect = 100;
    const ov::lut3d protected_look = stages(protect, moved);
    int skin = 0, kept = 0;
    for (int i = 0; i < entries; ++i) {
        if (tables.weights_b[i] == 0) {
            ++skin;
            EXPECT_EQ(protected_look.lattice[i], id.lattice[i]) << i;
        } else if (tables.weights_b[i] == 1) {
            // Counts weight-1 nodes that the cone really moved. Without it the equality below
            // could hold merely because the points never touched those nodes.
            kept += moved.lattice[i] != id.lattice[i];
            EXPECT_EQ(protected_look.lattice[i], moved.lattice[i]) << i;
        }
    }
    // Pins the number of zero-weight nodes in the program's table b; it has to be updated whenever
    // that table changes.
    EXPECT_EQ(skin, 643);
    EXPECT_GT(kept, 0);

    // Protect 100 with Boost 100: skin nodes show only the boost.
    look_settings boost;
    boost.boost = 100;
    const ov::lut3d boosted = stages(boost);
    // `protect` still has its amount of 100, so this look combines both. It starts from the cone
    // lattice while `boosted` starts from the identity; equal skin nodes show that the cone's
    // change is gone before the boost counts.
    protect.boost = 100;
    const ov::lut3d protected_boost = stages(protect, moved);
    for (int i = 0; i < entries; ++i) {
        if (tables.weights_b[i] == 0) {
            EXPECT_EQ(protected_boost.lattice[i], boosted.lattice[i]) << i;
        }
    }

    // Boost ±1 gives amount 0, yet the stage runs: the HCL round trip moves some nodes by up to 2.
    for (int position : {1, -1}) {
        look_settings tiny;
        tiny.boost = position;
        const ov::lut3d t = stages(tiny);
        int moved_nodes = 0;
        for (int i = 0; i < entries; ++i) {
            const ov::pixel_argb16 &x = t.lattice[i], &y = id.lattice[i];
            moved_nodes += x != y;
            // The limit is on the sum over three channels, 2 for each. The 16-bit words promote to
            // int, so the differences may go negative before abs.
            EXPECT_LE(std::abs(x.r - y.r) + std::abs(x.g - y.g) + std::abs(x.b - y.b), 6) << i;
        }
        EXPECT_GT(moved_nodes, 0) << position;
    }

    // Hue −1 and +1 read different tables, 0 neither: hand in tables that tell them apart.
    ov::lut3d red = id, yellow = id;
    for (ov::pixel_argb16& p : red.lattice)
        p.g = 0;
    for (ov::pixel_argb16& p : yellow.lattice)
        p.g = 65535;
    // Keeps the program's weights and swaps only the hue looks; the order is weights a, weights b,
    // the look for negative positions, the look for positive ones.
    const skin_tone_tables marked{tables.weights_a, tables.weights_b, red, yellow};
    const int skin_node = ov::lut3d::index(12, 8, 6);
    // A precondition for the expected values: the node has to be fully skin for the marked green
    // to come through unmixed at ±100.
    ASSERT_EQ(tables.weights_b[skin_node], 0);
    // Position 0 expects 32768, the node's own identity green.
    for (const auto& [position, green] : {std::pair{-100, 0}, std::pair{100, 65535}, std::pair{0, 32768}}) {
        look_settings hue;
        hue.hue = position;
        ov::lut3d working = id;
        calc_lut_stages(working, hue, marked);
        EXPECT_EQ(working.lattice[skin_node].g, green) << position;
    }
}

namespace {

// One run of the reference comparison. The two numbers index the `sets` and `workings` arrays of
// the test below.
struct reference_case {
    look_settings settings;
    int table_set;   // 0: the program's tables, 1: other conforming tables
    int working;     // 0: identity, 1: cone with points (live view), 2: the same points, final output
};

// Writes raw memory in the machine's own byte order and layout; the Python reader depends on both.
void put(std::ofstream& out, const void* data, size_t bytes) { out.write(static_cast<const char*>(data), std::streamsize(bytes)); }

void put_int(std::ofstream& out, int32_t v) { put(out, &v, sizeof v); }

// Nodes go out in lattice order, each as its 16-bit words in memory order: blue, green, red,
// alpha.
void put_lattice(std::ofstream& out, const ov::lut3d& lut)
{
    put(out, lut.lattice.data(), lut.lattice.size() * sizeof(ov::pixel_argb16));
}

} // namespace

// Every stage alone and combined, with both signs, at their ends and with x8, over the identity and over a cone
// look (live and final), on the program's tables and on random conforming ones, against the numpy reference.
TEST(calc_lut, matches_the_independent_reference_on_every_node)
{
    // Random conforming tables: weights in steps of 1/255 (a quarter of them 0 or 1), hue looks of any values.
    std::mt19937 random(15);
    // The generator has a fixed seed and mt19937's sequence is set by the standard, so a failing
    // case number refers to the same data on each run. Adding or reordering draws changes the
    // tables.
    skin_weight_table a, b;
    ov::lut3d red, yellow;
    for (int i = 0; i < entries; ++i) {
        auto weight = [&] {
            // Of the 340 values, 0 to 40 give weight 0 and 295 to 339 give weight 1, together 86
            // or about a quarter; in between, n = 100 gives 60/255.
            const int n = int(random() % 340);
            return float(n < 40 ? 0 : n > 295 ? 255 : n - 40) / 255.0f;
        };
        a[i] = weight();
        b[i] = weight();
        for (ov::lut3d* lut : {&red, &yellow})
            lut->lattice[i] = {uint16_t(random()), uint16_t(random()), uint16_t(random()), 65535};
    }
    const skin_tone_tables other{a, b, red, yellow};
    const skin_tone_tables* sets[] = {&program_skin_tone_tables(), &other};
    const ov::lut3d workings[] = {identity(), cone(skin_moving_points(true), false),
                                  cone(skin_moving_points(true), true)};

    // Starts from default settings, so each case built with it differs from a neutral look only in
    // the fields its change sets.
    auto with = [](auto change) {
        look_settings s;
        change(s);
        return s;
    };
    std::vector<reference_case> cases;
    // 50 and 51 sit at and just past the half, where the weights pass from the blend toward table
    // a to the blend toward table b.
    for (int w = 0; w < 3; ++w)
        for (int protect : {1, 30, 50, 51, 100})
            cases.push_back({with([&](look_settings& s) { s.protect = protect; }), 0, w});
    for (int boost : {1, -1, 7, -7, 35, 100, -100})
        cases.push_back({with([&](look_settings& s) { s.boost = boost; }), 0, 0});
    for (int hue : {1, -1, 40, -60, 100, -100})
        cases.push_back({with([&](look_settings& s) { s.hue = hue; }), 0, 0});
    // Only the first element names std::pair; it fixes the list's type, and the bare braces after
    // it could not be deduced alone.
    for (std::pair<int, bool> c :
         {std::pair{1, false}, {-1, false}, {500, false}, {-1000, false}, {1000, true}, {-500, true}})
        cases.push_back({with([&](look_settings& s) { s.chroma = c.first, s.chroma_x8 = c.second; }), 0, 1});
    for (std::pair<int, bool> l : {std::pair{100, false}, {-12500, false}, {12500, true}, {3000, true}, {-1, false}})
        cases.push_back({with([&](look_settings& s) { s.luminance = l.first, s.luminance_x8 = l.second; }), 0, 1});
    for (std::pair<int, bool> c :
         {std::pair{1, false}, {-1000, false}, {1000, false}, {1000, true}, {-1000, true}, {37, true}})
        cases.push_back({with([&](look_settings& s) { s.contrast = c.first, s.contrast_x8 = c.second; }), 0, 1});
    // Rows are positional: protect, boost, hue, chroma, luminance, contrast, then the three x8
    // flags. Reordering the members of look_settings would silently change these cases. The −0 in
    // the second row is plain integer 0, so that look runs without protection.
    const look_settings everything[] = {
        {100, 100, 100, 1000, 12500, 1000, true, true, true},
        {-0, -100, -100, -1000, -12500, -1000, true, true, true},
        {65, 35, -35, 230, -4000, 150, false, false, false},
        {20, -45, 70, -120, 900, -80, true, false, true},
        {51, 1, -1, 1, 1, 1, false, true, false},
    };
    for (int set = 0; set < 2; ++set)
        for (int w = 0; w < 3; ++w)
            for (const look_settings& s : everything)
                cases.push_back({s, set, w});
    // Full protection with boost and hue at both ends, on the random tables, so that the skin
    // stages meet many fractional weights without the global stages on top.
    for (int boost : {-100, 100})
        for (int hue : {-100, 100})
            cases.push_back({{100, boost, hue, 0, 0, 0, false, false, false}, 1, 1});

    const std::string dir = vexora_test::make_temp_dir("calc_lut");
    {
        // The enclosing block matters: leaving it closes the stream and flushes the file before
        // the reference program opens it.
        std::ofstream in(dir + "/in.bin", std::ios::binary);
        // File layout: the number of table sets, then for each set weights a, weights b and the
        // two hue lattices; then the number of cases and the cases themselves.
        put_int(in, 2);
        for (const skin_tone_tables* t : sets) {
            put(in, t->weights_a.data(), sizeof(float) * entries);
            put(in, t->weights_b.data(), sizeof(float) * entries);
            put_lattice(in, t->hue_red);
            put_lattice(in, t->hue_yellow);
        }
        put_int(in, int32_t(cases.size()));
        for (const reference_case& c : cases) {
            const look_settings& s = c.settings;
            // Nine 32-bit integers in a fixed order, flags as 0 or 1. The reader takes them by
            // position, so a new setting has to be added on both sides.
            for (int v : {s.protect, s.boost, s.hue, s.chroma, s.luminance, s.contrast, int(s.chroma_x8),
                          int(s.luminance_x8), int(s.contrast_x8)})
                put_int(in, v);
            put_int(in, c.table_set);
            // The whole working lattice is stored with each case, so the reference needs no cone
            // code of its own.
            put_lattice(in, workings[c.working]);
        }
    }
    // A failed run ends the test here, before a missing or partial output file is read.
    ASSERT_EQ(vexora_test::run_program({vexora_test::python(),
                                        vexora_test::source_dir() + "/tests/application/calc_lut_reference.py",
                                        dir + "/in.bin", dir + "/out.bin"}),
              0);
    std::ifstream out(dir + "/out.bin", std::ios::binary);
    for (size_t n = 0; n < cases.size(); ++n) {
        const reference_case& c = cases[n];
        ov::lut3d expected;
        // The output has no header: one lattice per case, in the order the cases were written. A
        // short read sets the stream's fail state, which the next line catches.
        out.read(reinterpret_cast<char*>(expected.lattice.data()), sizeof(ov::pixel_argb16) * entries);
        ASSERT_TRUE(out) << "reference output ends before case " << n;
        ov::lut3d actual = workings[c.working];
        calc_lut_stages(actual, c.settings, *sets[c.table_set]);
        int mismatches = 0;
        for (int i = 0; i < entries; ++i) {
            const ov::pixel_argb16 &x = actual.lattice[i], &y = expected.lattice[i];
            // Each differing node is counted but only the first three of a case are printed: with
            // five, three are listed and the check after the loop reports 5.
            if (x != y && ++mismatches <= 3)
                ADD_FAILURE() << "case " << n << " node " << i << ": " << x.r << " " << x.g << " " << x.b << " "
                              << x.a << " != " << y.r << " " << y.g << " " << y.b << " " << y.a;
        }
        // EXPECT lets the later cases run, so one failure still shows which other settings are
        // affected.
        EXPECT_EQ(mismatches, 0) << "case " << n;
    }
}
