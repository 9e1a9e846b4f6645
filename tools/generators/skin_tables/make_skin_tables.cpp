// Makes the constant tables of the skin-tone stages, for the program and for the plug-ins alike:
//
//   skin_tables.h / skin_tables.cpp   the two weight tables (protect and tone weights, n/255 per lattice node)
//                                     and the plug-in's two hue tables (A, R, G, B floats, G as k/1024 written
//                                     with six decimals), plain C++ without Qt;
//   hue_red.3dl / hue_yellow.3dl      the program's two hue looks (the same tables as 10-bit .3dl text).
//
// A weight is 0 on a skin colour and 1 on a colour that the skin-tone stages leave alone. The weights come from
// a smooth model over each node's hue, chroma and lightness: two logistic edges around the skin hues (pink to
// orange), faded into a lightness-dependent grey weight as the chroma falls. The anchor rows below are the
// product's measured weights; they are taken as they are, and the model's remaining nodes are then nudged by
// one step where needed so that the tables hold exactly the product's counts (shared zeros, ones per table,
// nodes where the two differ). The hue tables change only green: a curve per green level plus a term that
// grows with the node's red-blue balance, anchored on the grey axis and on the pure-green column.
//
// usage: make_skin_tables OUTPUT_DIR
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <string>
#include <vector>

namespace {

constexpr int edge = 17;
constexpr int entries = edge * edge * edge;

int index(int r, int g, int b) { return (r * edge + g) * edge + b; }

// ---------------------------------------------------------------------------------------------------------
// Weights

// Counts both tables keep exactly.
constexpr int shared_zeros = 643;
constexpr int protect_ones = 2087;
constexpr int tone_ones = 2038;
constexpr int tone_lower = 421;  // nodes where the tone weight is below the protect weight
constexpr int tone_higher = 119; // and above it

using row = std::array<int, edge>;

const row grey_protect = {227, 223, 223, 223, 223, 223, 223, 223, 223, 223, 223, 223, 223, 223, 223, 223, 249};
const row grey_tone = {240, 231, 205, 187, 188, 189, 188, 191, 200, 221, 236, 237, 237, 238, 238, 239, 251};

// Rows along one axis: the two fixed coordinates, the free axis and the values of each table.
enum class axis { red, green, blue };
struct anchor_row {
    int first, second; // the two fixed coordinates in r, g, b order with the free one left out
    axis free;
    row protect, tone;
};

const anchor_row anchor_rows[] = {
    {12, 6, axis::green,
     {9, 5, 1, 0, 0, 0, 0, 0, 0, 0, 1, 15, 62, 141, 211, 245, 254},
     {9, 5, 1, 0, 0, 0, 0, 0, 0, 0, 1, 15, 62, 141, 211, 245, 254}},
    {16, 12, axis::blue,
     {0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 15, 69, 149},
     {0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 15, 69, 149}},
    {16, 8, axis::blue,
     {0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 35, 130, 222, 253, 255},
     {0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 35, 130, 222, 253, 255}},
    {12, 8, axis::blue,
     {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 13, 72, 166, 234, 254, 255, 255},
     {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 13, 71, 166, 234, 254, 255, 255}},
    {8, 4, axis::blue,
     {0, 0, 0, 0, 0, 0, 11, 75, 179, 241, 254, 255, 255, 255, 255, 255, 255},
     {0, 0, 0, 0, 0, 0, 9, 65, 174, 241, 254, 255, 255, 255, 255, 255, 255}},
    {0, 0, axis::blue,
     {227, 249, 239, 234, 254, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255},
     {240, 250, 238, 232, 254, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255}},
};

int anchor_index(const anchor_row& a, int t)
{
    switch (a.free) {
    case axis::red: return index(t, a.first, a.second);
    case axis::green: return index(a.first, t, a.second);
    default: return index(a.first, a.second, t);
    }
}

struct colour {
    double hue;       // degrees, −180 < hue ≤ 180, 0 for greys
    double chroma;    // max − min, 0..1
    double lightness; // (max + min) / 2, 0..1
};

colour node_colour(int i)
{
    const double r = (i / (edge * edge)) / 16.0, g = (i / edge % edge) / 16.0, b = (i % edge) / 16.0;
    const double hi = std::max({r, g, b}), lo = std::min({r, g, b}), d = hi - lo;
    double h = 0;
    if (d > 0) {
        if (hi == r)
            h = (g - b) / d * 60;
        else if (hi == g)
            h = (b - r) / d * 60 + 120;
        else
            h = (r - g) / d * 60 + 240;
        if (h > 180)
            h -= 360;
    }
    return {h, d, (hi + lo) / 2};
}

double logistic(double x) { return 1 / (1 + std::exp(-x)); }

// The smooth weight of a node. `widen` moves both skin edges outwards by that many degrees.
double model_weight(const colour& c, const row& grey, double widen)
{
    // Towards magenta the edge is steeper and nearer at higher chroma and lightness; towards yellow it moves
    // out with the chroma.
    const double magenta_slope = 0.06 + 0.3 * c.chroma;
    const double magenta_edge = -60 + 28 * c.chroma + 10 * (c.lightness - 0.5) - widen;
    const double yellow_edge = 60 + 16 * c.chroma + widen;
    const double towards_magenta = logistic(magenta_slope * (magenta_edge - c.hue));
    const double towards_yellow = logistic(0.2 * (c.hue - yellow_edge));
    const double by_hue = 1 - (1 - towards_magenta) * (1 - towards_yellow);

    // Near the grey axis the hue means little: the weight fades into that of the grey of the same lightness.
    const double position = c.lightness * 16;
    const int below = std::min(int(position), 15);
    const double grey_weight = (grey[below] + (grey[below + 1] - grey[below]) * (position - below)) / 255;
    const double colourful = std::pow(std::clamp(c.chroma / 0.28, 0.0, 1.0), 0.8);
    return grey_weight * (1 - colourful) + by_hue * colourful;
}

struct weight_tables {
    std::vector<int> protect, tone; // n of n/255
};

[[noreturn]] void fail(const std::string& what)
{
    std::fprintf(stderr, "make_skin_tables: %s\n", what.c_str());
    std::exit(1);
}

// Indices of the nodes in `pool` ordered by `key` (ties by index), largest key first when `descending`.
template <typename Key>
std::vector<int> ranked(std::vector<int> pool, Key key, bool descending)
{
    std::stable_sort(pool.begin(), pool.end(), [&](int x, int y) {
        return descending ? key(x) > key(y) : key(x) < key(y);
    });
    return pool;
}

weight_tables make_weights()
{
    std::vector<double> protect_model(entries), tone_model(entries);
    std::vector<int> protect(entries), tone_natural(entries);
    for (int i = 0; i < entries; ++i) {
        const colour c = node_colour(i);
        protect_model[i] = model_weight(c, grey_protect, 0);
        // The tone weights reach a little further around the skin hues.
        tone_model[i] = model_weight(c, grey_tone, 1.5);
        protect[i] = int(std::lround(protect_model[i] * 255));
        tone_natural[i] = int(std::lround(tone_model[i] * 255));
    }

    std::vector<bool> anchored(entries, false);
    std::vector<int> tone(entries, -1);
    auto anchor = [&](int i, int p, int t) {
        anchored[i] = true;
        protect[i] = p;
        tone[i] = t;
    };
    for (int t = 0; t < edge; ++t)
        anchor(index(t, t, t), grey_protect[t], grey_tone[t]);
    for (const anchor_row& a : anchor_rows)
        for (int t = 0; t < edge; ++t)
            anchor(anchor_index(a, t), a.protect[t], a.tone[t]);

    auto free_nodes = [&](auto keep) {
        std::vector<int> out;
        for (int i = 0; i < entries; ++i)
            if (!anchored[i] && keep(i))
                out.push_back(i);
        return out;
    };
    auto count = [&](const std::vector<int>& table, auto keep) {
        int n = 0;
        for (int i = 0; i < entries; ++i)
            n += keep(i, table[i]) ? 1 : 0;
        return n;
    };
    auto model_of = [&](int i) { return protect_model[i]; };

    // Shared zeros: move the model's nearest candidates across the 0/1 border.
    int zeros = count(protect, [](int, int v) { return v == 0; });
    if (zeros > shared_zeros) {
        for (int i : ranked(free_nodes([&](int i) { return protect[i] == 0; }), model_of, true))
            if (zeros > shared_zeros) {
                protect[i] = 1;
                --zeros;
            }
    } else {
        for (int i : ranked(free_nodes([&](int i) { return protect[i] > 0; }), model_of, false))
            if (zeros < shared_zeros) {
                protect[i] = 0;
                ++zeros;
            }
    }
    // Protect ones: the same at the 254/255 border.
    int ones = count(protect, [](int, int v) { return v == 255; });
    if (ones > protect_ones) {
        for (int i : ranked(free_nodes([&](int i) { return protect[i] == 255; }), model_of, false))
            if (ones > protect_ones) {
                protect[i] = 254;
                --ones;
            }
    } else {
        for (int i : ranked(free_nodes([&](int i) { return protect[i] > 0 && protect[i] < 255; }), model_of, true))
            if (ones < protect_ones) {
                protect[i] = 255;
                ++ones;
            }
    }

    // The tone table equals the protect table except where the tone model differs most, in both directions:
    // zeros stay shared, and the ones lost and won together give the tone table its own count of ones.
    for (int i = 0; i < entries; ++i)
        if (!anchored[i])
            tone[i] = protect[i];
    const int anchored_lower = count(tone, [&](int i, int v) { return anchored[i] && v < protect[i]; });
    const int anchored_higher = count(tone, [&](int i, int v) { return anchored[i] && v > protect[i]; });
    auto rise = [&](int i) { return tone_model[i] - protect_model[i]; };
    // Lower tone weights go to the greyest nodes first, then to those the tone model lowers most.
    auto greyest = [&](int i) { return node_colour(i).chroma * 1000 + rise(i); };

    const std::vector<int> higher =
        ranked(free_nodes([&](int i) { return protect[i] > 0 && protect[i] < 255 && rise(i) > 0; }), rise, true);
    const int higher_wanted = tone_higher - anchored_higher;
    if (int(higher.size()) < higher_wanted)
        fail("too few nodes where the tone weight can be higher");
    int won = 0;
    for (int k = 0; k < higher_wanted; ++k) {
        const int i = higher[k];
        tone[i] = std::clamp(tone_natural[i], protect[i] + 1, 255);
        won += tone[i] == 255 ? 1 : 0;
    }

    const int lost = protect_ones - tone_ones + won;
    const int lower_wanted = tone_lower - anchored_lower;
    const std::vector<int> lower_from_one =
        ranked(free_nodes([&](int i) { return protect[i] == 255 && rise(i) < 0; }), rise, false);
    const std::vector<int> lower_other =
        ranked(free_nodes([&](int i) { return protect[i] >= 2 && protect[i] < 255 && rise(i) < 0; }), greyest, false);
    if (int(lower_from_one.size()) < lost || int(lower_other.size()) < lower_wanted - lost || lost > lower_wanted)
        fail("too few nodes where the tone weight can be lower");
    auto lower = [&](int i) { tone[i] = std::clamp(tone_natural[i], 1, protect[i] - 1); };
    for (int k = 0; k < lost; ++k)
        lower(lower_from_one[k]);
    for (int k = 0; k < lower_wanted - lost; ++k)
        lower(lower_other[k]);

    // The counts are the tables' contract: refuse to write tables that miss them.
    auto expect = [](const char* what, int got, int wanted) {
        if (got != wanted)
            fail(std::string(what) + " is " + std::to_string(got) + ", not " + std::to_string(wanted));
    };
    expect("protect zeros", count(protect, [](int, int v) { return v == 0; }), shared_zeros);
    expect("tone zeros", count(tone, [](int, int v) { return v == 0; }), shared_zeros);
    expect("shared zeros", count(tone, [&](int i, int v) { return v == 0 && protect[i] == 0; }), shared_zeros);
    expect("protect ones", count(protect, [](int, int v) { return v == 255; }), protect_ones);
    expect("tone ones", count(tone, [](int, int v) { return v == 255; }), tone_ones);
    expect("tone lower", count(tone, [&](int i, int v) { return v < protect[i]; }), tone_lower);
    expect("tone higher", count(tone, [&](int i, int v) { return v > protect[i]; }), tone_higher);
    for (int i = 0; i < entries; ++i)
        if (protect[i] < 0 || protect[i] > 255 || tone[i] < 0 || tone[i] > 255)
            fail("weight out of range at node " + std::to_string(i));
    return {protect, tone};
}

// ---------------------------------------------------------------------------------------------------------
// Hue tables, in 8-bit steps e (written as 4e of 1024, 255 as 1023)

struct hue_shape {
    row column;   // green shift along the pure-green column (r = b = 0), per green level
    row diagonal; // green shift on the grey axis, per level
    int balance;  // extra shift at full red-over-blue balance, in the direction of the table
};

// Negative: green lowered (hue towards red and magenta); positive: raised (towards yellow and green). The last
// levels of the positive rows lie beyond full scale and only show as the clipped 255.
const hue_shape negative_shape = {
    {0, -11, -11, -11, -12, -12, -12, -12, -12, -13, -13, -13, -13, -13, -13, -12, -12},
    {0, -12, -13, -14, -15, -16, -18, -19, -20, -21, -22, -22, -22, -22, -21, -20, -19},
    -4};
const hue_shape positive_shape = {
    {17, 18, 18, 19, 19, 20, 20, 21, 21, 21, 21, 21, 21, 21, 21, 21, 21},
    {17, 19, 21, 23, 25, 27, 29, 31, 33, 35, 36, 37, 37, 37, 37, 37, 37},
    6};

int level(int node) { return std::min(255, node * 16); }

// Green of node (r, g, b) in 8-bit steps: the column's curve at this green, the grey axis's extra shift at the
// node's mean of red and blue (interpolated), and the balance term. The first two do not depend on green beyond
// the column, so every (r, b) column keeps green rising with g.
int hue_green(const hue_shape& s, int r, int g, int b)
{
    const double m = (r + b) / 2.0;
    const int lo = int(m), hi = std::min(lo + 1, 16);
    const double extra_lo = s.diagonal[lo] - s.column[lo], extra_hi = s.diagonal[hi] - s.column[hi];
    const double extra = extra_lo + (extra_hi - extra_lo) * (m - lo);
    const double balance = s.balance * std::max(0, r - b) / 16.0;
    const long shift = std::lround(s.column[g] + extra + balance);
    return int(std::clamp<long>(g * 16 + shift, 0, 255));
}

int ten_bit(int e) { return e == 255 ? 1023 : e * 4; }

// k/1024 with six decimals, halves rounded up (k/1024 has an exact decimal form, so this is exact).
std::string six_decimals(int k)
{
    const long long micro = (static_cast<long long>(k) * 1000000 + 512) / 1024;
    char text[32];
    std::snprintf(text, sizeof text, "%lld.%06lld", micro / 1000000, micro % 1000000);
    return text;
}

struct hue_table {
    std::vector<std::array<int, 3>> rgb; // 10-bit k of R, G, B per node
};

hue_table make_hue_table(const hue_shape& shape)
{
    hue_table t;
    t.rgb.resize(entries);
    for (int r = 0; r < edge; ++r)
        for (int g = 0; g < edge; ++g)
            for (int b = 0; b < edge; ++b)
                t.rgb[index(r, g, b)] = {ten_bit(level(r)), ten_bit(hue_green(shape, r, g, b)), ten_bit(level(b))};
    return t;
}

// ---------------------------------------------------------------------------------------------------------
// Output

struct file {
    explicit file(const std::string& path) : path(path), f(std::fopen(path.c_str(), "wb"))
    {
        if (f == nullptr)
            fail("cannot write " + path);
    }
    ~file()
    {
        if (f != nullptr && (std::ferror(f) != 0 || std::fclose(f) != 0))
            fail("cannot write " + path);
    }
    std::string path;
    std::FILE* f;
};

void write_header(const std::string& path)
{
    file out(path);
    std::fputs(R"(// Generated by tools/generators/skin_tables/make_skin_tables.cpp at build time; do not edit.
#pragma once

// The constant tables of the skin-tone stages, shared by the program and the plug-ins. Every table has one entry
// per node of the 17³ lattice, at index (r·17 + g)·17 + b (blue fastest). Plain C++, no Qt.
namespace vexora_tables {

/// Nodes of the lattice.
inline constexpr int skin_table_entries = 4913;

/// Protect weights, n/255: 0 on a skin colour, 1 where the skin-tone stages change nothing.
extern const float skin_protect_weights[skin_table_entries];
/// Tone weights, n/255: zero on the same nodes, a little lower (wider) than the protect weights on most of the
/// nodes where the two differ, above all near grey.
extern const float skin_tone_weights[skin_table_entries];

/// The plug-in's hue tables as A, R, G, B floats: A = 1, R and B the node's own r/16 and b/16 (1 stored as
/// 1023/1024), G = k/1024 written with six decimals, never falling as g grows. The negative table lowers green
/// (hue towards red), the positive one raises it (towards yellow).
extern const float skin_hue_table_negative[skin_table_entries][4];
extern const float skin_hue_table_positive[skin_table_entries][4];

} // namespace vexora_tables
)",
               out.f);
}

void write_weights(std::FILE* f, const char* name, const std::vector<int>& n)
{
    std::fprintf(f, "const float %s[skin_table_entries] = {\n", name);
    for (int i = 0; i < entries; ++i)
        std::fprintf(f, "%s%d / 255.0f,%s", i % edge == 0 ? "    " : "", n[i], i % edge == edge - 1 ? "\n" : " ");
    std::fputs("};\n\n", f);
}

void write_hue(std::FILE* f, const char* name, const hue_table& t)
{
    std::fprintf(f, "const float %s[skin_table_entries][4] = {\n", name);
    for (int i = 0; i < entries; ++i)
        std::fprintf(f, "    {1.0f, %sf, %sf, %sf},\n", six_decimals(t.rgb[i][0]).c_str(),
                     six_decimals(t.rgb[i][1]).c_str(), six_decimals(t.rgb[i][2]).c_str());
    std::fputs("};\n\n", f);
}

void write_source(const std::string& path, const weight_tables& w, const hue_table& negative,
                  const hue_table& positive)
{
    file out(path);
    std::fputs("// Generated by tools/generators/skin_tables/make_skin_tables.cpp at build time; do not edit.\n"
               "#include \"skin_tables.h\"\n\nnamespace vexora_tables {\n\n",
               out.f);
    write_weights(out.f, "skin_protect_weights", w.protect);
    write_weights(out.f, "skin_tone_weights", w.tone);
    write_hue(out.f, "skin_hue_table_negative", negative);
    write_hue(out.f, "skin_hue_table_positive", positive);
    std::fputs("} // namespace vexora_tables\n", out.f);
}

// The program's form: a 17-node 10-bit look, blue fastest, "\r\n" line ends.
void write_3dl(const std::string& path, const hue_table& t)
{
    file out(path);
    std::fputs("3DMESH\r\nMesh 4 10\r\n", out.f);
    for (int i = 0; i < edge; ++i)
        std::fprintf(out.f, "%d%s", ten_bit(level(i)), i == edge - 1 ? "\r\n" : " ");
    std::fputs("\r\n", out.f);
    for (const auto& v : t.rgb)
        std::fprintf(out.f, "%d %d %d\r\n", v[0], v[1], v[2]);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_skin_tables OUTPUT_DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    const weight_tables weights = make_weights();
    const hue_table negative = make_hue_table(negative_shape);
    const hue_table positive = make_hue_table(positive_shape);
    write_header(dir + "/skin_tables.h");
    write_source(dir + "/skin_tables.cpp", weights, negative, positive);
    write_3dl(dir + "/hue_red.3dl", negative);
    write_3dl(dir + "/hue_yellow.3dl", positive);
    return 0;
}
