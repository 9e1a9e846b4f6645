// The effect's LUT at a render begin and its pixel lookup, against an independent numpy reference
// (vexora_reference.py), bit for bit: the component on the built-in tables, and the passes alone on other
// conforming tables.
#include "vexora/cone_lut.h"
#include "vexora/skin_tone.h"

#include "plugin-framework/vexora/vexora_fixture.h"
#include "support/test_environment.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <random>
#include <vector>

namespace {

using ov1::color4f;

constexpr float grey = 127.0f / 255.0f;
// Channels are listed alpha first, here and in the other colour literals.
constexpr color4f default_color = {1, grey, grey, grey};
const float inf = std::numeric_limits<float>::infinity();

// An untouched point has the parameters' own defaults. The flags are int32_t rather than bool so
// that they take four bytes in the file handed to the reference.
struct point_spec {
    int32_t enabled = 1;
    int32_t mask = 0;
    color4f source = default_color;
    color4f target = default_color;
    float radius = 73;
    int32_t fall_off = 1;
};

// One row of input for both sides. Amounts are in the parameters' units, such as -100..100, and
// are divided by 100 only where the skin pass is called directly.
struct case_spec {
    const char* what = "";
    int32_t set = 0; // 0: the component on its own tables; otherwise the passes alone on table set `set`
    point_spec points[6];
    int32_t bypass = 0;
    float protect = 0, boost = 0, contrast = 0;
    int32_t contrast_x8 = 0;
    float chroma = 0;
    int32_t chroma_x8 = 0;
    float luminance = 0;
    int32_t luminance_x8 = 0;
    float hue = 0;
};

// Table sets: the built-in tables, then two random ones that keep the tables' form (weights n/255; hue tables
// changing only G, as k/1024, never falling as g grows, 1 stored as 1023/1024).
struct table_set {
    std::vector<float> protect, tone;
    ov1::lut_lattice negative, positive;
};

// Copies the built-in tables into the same form as the random ones, so that the reference reads
// them from the file like any other set.
table_set builtin_set()
{
    const ov1::skin_tables t = ov1::builtin_skin_tables();
    return {{t.protect_weights.begin(), t.protect_weights.end()},
            {t.tone_weights.begin(), t.tone_weights.end()},
            t.hue_negative,
            t.hue_positive};
}

// The seed fixes the engine, but the standard library may map its numbers to ranges in its own
// way. That does no harm: the finished tables go into the file, so both sides work on the same
// ones.
table_set random_set(unsigned seed)
{
    std::mt19937 random(seed);
    table_set set;
    for (int i = 0; i < ov1::lut_entries; ++i) {
        // The range runs past 0..255 on both sides, so that clamping gives a good share of weights
        // of exactly 0 and exactly 1, where the passes treat a node specially.
        const int n = std::uniform_int_distribution<int>(-80, 300)(random);
        // The tone weight is drawn around the unclamped protect weight, so the two stay related
        // but seldom equal: n = 100 gives a tone weight between 80 and 105.
        const int m = std::clamp(n + std::uniform_int_distribution<int>(-20, 5)(random), 0, 255);
        set.protect.push_back(float(std::clamp(n, 0, 255)) / 255.0f);
        set.tone.push_back(float(m) / 255.0f);
    }
    const auto level = [](int i) { return i == 16 ? 1023 / 1024.0f : i / 16.0f; };
    for (int sign : {-1, 1}) {
        ov1::lut_lattice& table = sign < 0 ? set.negative : set.positive;
        for (int r = 0; r < 17; ++r)
            for (int b = 0; b < 17; ++b) {
                int k = 0;
                for (int g = 0; g < 17; ++g) {
                    // Shifts are in units of 1/1024, where one lattice step is 64, so a node can
                    // move by up to two and a half steps, down for the negative table and up for
                    // the positive one.
                    const int shift = sign * std::uniform_int_distribution<int>(0, 160)(random);
                    // Taking the larger of k and the new value keeps green from falling along g.
                    // In the negative table, if g = 2 gave 120 and g = 3 with shift 100 gives 192
                    // - 100 = 92, then 120 is kept.
                    k = std::clamp(std::max(k, g * 64 + shift), 0, 1023);
                    table[ov1::lut_index(r, g, b)] = {1, level(r), float(k) / 1024.0f, level(b)};
                }
            }
    }
    return set;
}

// Appends the raw bytes of a value with no padding, tag or length between values. The Python
// script has to read the same types in the same order, so a change to what is put here needs one
// there. Use it for plain data only, since pointers would be written as addresses.
class binary_writer {
public:
    template <typename T>
    void put(const T& v)
    {
        const auto* p = reinterpret_cast<const char*>(&v);
        bytes.insert(bytes.end(), p, p + sizeof v);
    }
    std::string bytes;
};

case_spec named(const char* what)
{
    case_spec c;
    c.what = what;
    return c;
}

// Builds the list of inputs. Most cases change one thing from a common base with a single
// skin-coloured point, so that a mismatch names the pass at fault; a few combine everything to
// test how the passes feed each other.
std::vector<case_spec> reference_cases()
{
    std::vector<case_spec> cases;
    const color4f skin = {1, 0.85f, 0.6f, 0.45f}, redder = {1, 0.95f, 0.45f, 0.4f};
    const auto with_point = [&](const char* what, point_spec p) {
        case_spec c = named(what);
        c.points[0] = p;
        return c;
    };
    cases.push_back(named("defaults"));
    for (int f : {1, 2, 3})
        cases.push_back(with_point("fall off", {1, 0, skin, redder, 73, f}));
    // Covers both ends of the declared range 1..256 and values beyond them: 0.25 is below it,
    // while 300, infinity and 1e38 are above.
    for (float r : {0.25f, 1.0f, 40.5f, 256.0f, 300.0f, inf, 1e38f})
        cases.push_back(with_point("radius", {1, 0, skin, redder, r, 2}));
    for (int f : {-4, 0, 4, 1000})
        cases.push_back(with_point("fall off outside 1..3", {1, 0, skin, redder, 90, f}));
    cases.push_back(with_point("masked, source = target", {1, 1, skin, skin, 120, 1}));
    cases.push_back(with_point("masked", {1, 1, skin, redder, 60, 3}));
    cases.push_back(with_point("disabled and masked", {0, 1, skin, redder, 120, 1}));
    cases.push_back(with_point("source = target", {1, 0, skin, skin, 120, 1}));
    {
        case_spec c = with_point("two equal points", {1, 0, skin, redder, 100, 1});
        // Two points with the same source sit at distance zero from each other, a case where
        // weighting by distance could divide by zero.
        c.points[3] = c.points[0];
        cases.push_back(c);
    }
    case_spec everything = named("six points and every amount");
    const color4f sources[6] = {skin, {1, 0.1f, 0.2f, 0.9f}, {1, 0.2f, 0.8f, 0.3f},
                                {1, 0.9f, 0.9f, 0.1f}, {1, 0.05f, 0.05f, 0.05f}, {1, 1, 1, 1}};
    const color4f targets[6] = {redder, {1, 0.3f, 0.1f, 0.7f}, {1, 0.1f, 0.9f, 0.5f},
                                {1, 0.7f, 1.0f, 0.0f}, {1, 0.2f, 0.1f, 0.0f}, {1, 0.8f, 0.9f, 1}};
    // Point 4 alone is masked, the radii run from 20 to 245 in steps of 45, and the fall-offs go
    // 1, 2, 3, 1, 2, 3.
    for (int n = 0; n < 6; ++n)
        everything.points[n] = {1, n == 4, sources[n], targets[n], 20.0f + 45 * n, 1 + n % 3};
    everything.protect = 35, everything.boost = -60, everything.hue = 45;
    everything.contrast = 30, everything.chroma = 25, everything.luminance = -15;
    cases.push_back(everything);
    {
        case_spec c = everything;
        c.what = "bypass";
        c.bypass = 1;
        cases.push_back(c);
    }
    // Starts from the base point, so that the amount under test acts on a LUT the cone has already
    // bent, then lets the caller change one or two fields.
    const auto amounts = [&](const char* what, auto set) {
        case_spec c = with_point(what, {1, 0, skin, redder, 80, 2});
        set(c);
        cases.push_back(c);
    };
    // 0.05 becomes an amount of 0.0005, small enough for the skin pass to leave the LUT alone;
    // 0.09 for the hue below plays the same part.
    for (float v : {0.05f, 30.0f, 50.0f, 70.0f, 100.0f})
        amounts("protect", [&](case_spec& c) { c.protect = v; });
    // Boost 1 is the special value here: its chroma change is nil, yet the round trip through HCL
    // still brightens the result.
    for (float v : {-100.0f, -50.0f, 1.0f, 50.0f, 100.0f})
        amounts("boost", [&](case_spec& c) { c.boost = v; });
    for (float v : {-100.0f, -40.0f, 0.09f, 40.0f, 100.0f})
        amounts("hue", [&](case_spec& c) { c.hue = v; });
    for (int x8 : {0, 1})
        for (float v : {-100.0f, -50.0f, 50.0f, 100.0f}) {
            amounts("contrast", [&](case_spec& c) { c.contrast = v, c.contrast_x8 = x8; });
            amounts("chroma", [&](case_spec& c) { c.chroma = v, c.chroma_x8 = x8; });
            amounts("luminance", [&](case_spec& c) { c.luminance = v, c.luminance_x8 = x8; });
        }
    // Values a widened stored range lets through: taken within the declared ranges.
    amounts("contrast 812.5 x8", [&](case_spec& c) { c.contrast = 812.5f, c.contrast_x8 = 1; });
    amounts("beyond every range", [&](case_spec& c) {
        c.protect = 1e38f, c.boost = -inf, c.hue = 3e9f, c.chroma = inf, c.chroma_x8 = 1, c.luminance = -1e30f;
    });
    for (int set : {1, 2}) {
        case_spec c = named("other tables");
        c.set = set;
        // The passes run alone on these sets start from a cone without points, so the points are
        // disabled to give the reference the same input.
        for (point_spec& p : c.points)
            p.enabled = 0;
        c.protect = 60, c.boost = -70, c.hue = 80, c.contrast = 30, c.chroma = 40, c.chroma_x8 = 1, c.luminance = -20;
        cases.push_back(c);
        // Fields not named here keep their values from the case just stored: chroma x8 stays on
        // and the luminance stays at -20.
        c.protect = 40, c.boost = 90, c.hue = -90, c.contrast = -60, c.contrast_x8 = 1, c.chroma = -30;
        cases.push_back(c);
    }
    return cases;
}

// Sends a case through the parameters, as a host would. Numbers go in with widened ranges so that
// values outside the declared limits arrive unchanged and the effect itself has to limit them.
void apply(vexora_test::effect& e, const case_spec& c)
{
    for (int n = 0; n < 6; ++n) {
        const std::string num = std::to_string(n);
        const point_spec& p = c.points[n];
        e.set_bool("Enabled " + num, p.enabled);
        e.set_bool("Mask " + num, p.mask);
        e.set_color("Source Color " + num, p.source); // before the target: a target equal to it would follow
        e.set_color("Target Color " + num, p.target);
        e.set_wide("Radius " + num, p.radius);
        e.set_wide_integral("Fall Off " + num, p.fall_off);
    }
    e.set_bool("Global Bypass", c.bypass);
    e.set_wide("Protect Skin Tones", c.protect);
    e.set_wide("Boost Skin Tones", c.boost);
    e.set_wide("Global Contrast", c.contrast);
    e.set_bool("Global Contrast x8", c.contrast_x8);
    e.set_wide("Global Chroma", c.chroma);
    e.set_bool("Global Chroma x8", c.chroma_x8);
    e.set_wide("Global Luminance", c.luminance);
    e.set_bool("Global Luminance x8", c.luminance_x8);
    e.set_wide("Skin Tone Hue", c.hue);
}

// Gives 11 · 11 · 11 = 1331 combinations of the chosen levels and 1500 random colours, 2831 pixels
// in all. Alpha is random throughout, since it has to pass through untouched whatever the colour.
std::vector<color4f> test_frame()
{
    // Channels the hosts deliver (0, 1, and 1.0000305 = 32768/32767 from a 16-bit white), some in between, and
    // some a caller might pass outside [0, 1].
    const float levels[] = {0, 1, 1.0000305f, 0.5f, 1.0f / 3, 0.999f, 1e-7f, 0.0625f, -0.25f, 2,
                            std::numeric_limits<float>::quiet_NaN()};
    std::vector<color4f> frame;
    std::mt19937 random(3);
    std::uniform_real_distribution<float> unit(0, 1);
    for (float r : levels)
        for (float g : levels)
            for (float b : levels)
                frame.push_back({unit(random), r, g, b});
    for (int i = 0; i < 1500; ++i)
        frame.push_back({unit(random), unit(random), unit(random), unit(random)});
    return frame;
}

} // namespace

// Writes tables, cases and pixels to one file, has the script compute LUTs and mapped pixels from
// it, then does the same work here and compares the bytes. Equality to the last bit means that
// even a reordered sum in the C++ code can fail this test.
TEST(vexora_reference, render_begin_luts_and_pixels_equal_the_independent_reference_bit_for_bit)
{
    const std::vector<table_set> sets = {builtin_set(), random_set(11), random_set(12)};
    const std::vector<case_spec> cases = reference_cases();
    const std::vector<color4f> frame = test_frame();

    // The layout is three lists, each led by an int32 count: table sets, cases, pixels. A case's
    // name is left out, as it serves the failure messages alone.
    binary_writer in;
    in.put(int32_t(sets.size()));
    for (const table_set& s : sets) {
        in.bytes.append(reinterpret_cast<const char*>(s.protect.data()), s.protect.size() * 4);
        in.bytes.append(reinterpret_cast<const char*>(s.tone.data()), s.tone.size() * 4);
        in.put(s.negative);
        in.put(s.positive);
    }
    in.put(int32_t(cases.size()));
    for (const case_spec& c : cases) {
        in.put(c.set);
        for (const point_spec& p : c.points) {
            in.put(p.enabled), in.put(p.mask), in.put(p.source), in.put(p.target), in.put(p.radius);
            in.put(p.fall_off);
        }
        in.put(c.bypass), in.put(c.protect), in.put(c.boost), in.put(c.contrast), in.put(c.contrast_x8);
        in.put(c.chroma), in.put(c.chroma_x8), in.put(c.luminance), in.put(c.luminance_x8), in.put(c.hue);
    }
    in.put(int32_t(frame.size()));
    for (const color4f& p : frame)
        in.put(p);

    const std::string dir = vexora_test::make_temp_dir("reference");
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the script opens the file.
    std::ofstream(dir + "/in.bin", std::ios::binary) << in.bytes;
    const std::string script = vexora_test::source_dir() + "/tests/plugin-framework/vexora/vexora_reference.py";
    ASSERT_EQ(vexora_test::run_program({vexora_test::python(), script, dir + "/in.bin", dir + "/out.bin"}), 0);
    const std::string out = vexora_test::read_file(dir + "/out.bin");
    const size_t lut_bytes = sizeof(ov1::lut_lattice), frame_bytes = frame.size() * sizeof(color4f);
    // The output has no header: first the LUTs of all cases, then the mapped frames of all cases.
    // A wrong size would shift every offset below, so the test stops here.
    ASSERT_EQ(out.size(), cases.size() * (lut_bytes + frame_bytes));

    for (size_t n = 0; n < cases.size(); ++n) {
        const case_spec& c = cases[n];
        ov1::lut_lattice ours;
        std::vector<color4f> mapped(frame.size());
        if (c.set == 0) {
            // A new effect for each case, so that no parameter or LUT carries over from the one
            // before.
            vexora_test::effect e;
            apply(e, c);
            e.render_begin();
            ours = e.lut();
            for (size_t i = 0; i < frame.size(); ++i)
                mapped[i] = e.pixel(frame[i]);
        } else {
            const table_set& s = sets[c.set];
            ov1::falloff_table curves;
            ov1::make_falloff_curves(curves);
            // The list of points is empty. The cone, skin and global passes must run in this
            // order, because each works on the lattice the previous one left.
            ov1::build_cone_lut(ours, {}, curves);
            const ov1::skin_tables tables{ov1::weight_table(s.protect.data(), ov1::lut_entries),
                                          ov1::weight_table(s.tone.data(), ov1::lut_entries), s.negative, s.positive};
            ov1::apply_skin_tone_adjustments(ours, c.protect / 100.0f, c.boost / 100.0f, c.hue / 100.0f, tables);
            ov1::global_settings settings;
            settings.contrast = c.contrast, settings.chroma = c.chroma, settings.luminance = c.luminance;
            settings.contrast_x8 = c.contrast_x8, settings.chroma_x8 = c.chroma_x8;
            settings.luminance_x8 = c.luminance_x8;
            ov1::apply_global_adjustments(ours, settings);
            for (size_t i = 0; i < frame.size(); ++i)
                mapped[i] = ov1::lut_lookup_trilinear(ours, frame[i]);
        }
        const char* expected_lut = out.data() + n * lut_bytes;
        int wrong = 0;
        for (int i = 0; i < ov1::lut_entries; ++i) {
            // Copied out because the bytes in the string need not be aligned for a color4f.
            color4f want;
            std::memcpy(&want, expected_lut + i * sizeof want, sizeof want);
            // Counts all differing nodes but prints the first three, since one wrong formula may
            // alter thousands.
            if (std::memcmp(&want, &ours[i], sizeof want) != 0 && ++wrong <= 3)
                ADD_FAILURE() << c.what << " (case " << n << ") node " << i << ": ours " << ours[i].a << " "
                              << ours[i].r << " " << ours[i].g << " " << ours[i].b << ", reference " << want.a << " "
                              << want.r << " " << want.g << " " << want.b;
        }
        EXPECT_EQ(wrong, 0) << c.what << " (case " << n << ")";
        // Agreement with the reference would not reveal a mistake made on both sides, so the
        // result is also held to finite values in 0..1.
        for (const color4f& e : ours)
            ASSERT_TRUE(std::isfinite(e.r) && e.r >= 0 && e.r <= 1 && std::isfinite(e.g) && e.g >= 0 && e.g <= 1 &&
                        std::isfinite(e.b) && e.b >= 0 && e.b <= 1)
                << c.what;
        // Skips the LUTs of all cases, then the frames of the cases before this one.
        const char* expected_pixels = out.data() + cases.size() * lut_bytes + n * frame_bytes;
        // A byte comparison is needed because the frame holds NaN inputs, and a NaN never equals
        // itself as a float.
        EXPECT_EQ(std::memcmp(expected_pixels, mapped.data(), frame_bytes), 0) << c.what << " (case " << n << ")";
    }
}
