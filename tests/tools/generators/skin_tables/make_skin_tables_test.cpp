/*
 * Checks the generated skin tables node by node: two weight tables and two hue tables on a grid of
 * 17 levels per channel, and the .3dl text of the hue tables. Helpers turn a float back into the
 * integer step it was written from, with −1 for a value that is no such step, so that tests can
 * compare whole numbers exactly. A node whose tone weight is 0 counts as skin, and that set links
 * the weight tests to those on hue. The tests only read the tables and files, so their order does
 * not matter.
 */
#include "skin_tables.h"

#include "support/test_files.h"

#include <gtest/gtest.h>

#include <QFile>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace {

using vexora_tables::skin_hue_table_negative;
using vexora_tables::skin_hue_table_positive;
using vexora_tables::skin_protect_weights;
using vexora_tables::skin_tone_weights;

// Loops below split a node number i into r = i / 289, g = i / 17 % 17 and b = i % 17, which needs
// this to be 17³ = 4913.
constexpr int entries = vexora_tables::skin_table_entries;

// Blue runs fastest and red slowest: index(12, 8, 11) is (12 · 17 + 8) · 17 + 11 = 3615. Callers
// keep each level within 0 to 16, as 17 would land in the next row.
int index(int r, int g, int b) { return (r * 17 + g) * 17 + b; }

// n of a weight n/255; −1 when the weight is not of that form.
int steps(float w)
{
    // lround only proposes the nearest n; the comparison then demands the very float n / 255. So
    // 0.5 proposes 128, but 128/255 is 0.50196 and the result is −1.
    const int n = int(std::lround(w * 255));
    return n >= 0 && n <= 255 && float(n) / 255.0f == w ? n : -1;
}

std::vector<int> steps_of(const float* table)
{
    // A −1 stays in the result, so callers look for it before they compare steps.
    std::vector<int> out(entries);
    for (int i = 0; i < entries; ++i)
        out[i] = steps(table[i]);
    return out;
}

// k/1024 as text with six decimals, a half rounded up: k·15625/16 millionths.
std::string six_decimals(int k)
{
    // Integers keep a tie exact: 136 · 15625 = 2125000 is 132812 sixteens with 8 left over, so it
    // rounds up to 132813. Printing the floating-point value could round such a tie to even.
    const long long sixteenths = 15625LL * k;
    const long long micro = sixteenths / 16 + (sixteenths % 16 >= 8 ? 1 : 0);
    std::ostringstream out;
    // Adding 1000000 and dropping the leading 1 keeps the zeros in front: 62500 becomes 1062500,
    // then "062500".
    out << micro / 1000000 << '.' << std::to_string(1000000 + micro % 1000000).substr(1);
    return out.str();
}

// strtof gives the float nearest to the text, so results can be compared with ==, and "0.25"
// equals "0.250000".
float literal(const std::string& text) { return std::strtof(text.c_str(), nullptr); }

// The k of a hue-table channel: the value must be exactly the six-decimal literal of k/1024.
int ten_bit(float v)
{
    // Six decimals shift a value far less than half a step, so lround finds k again: 0.132813 ·
    // 1024 is 136.0005, giving 136. The range is tested first so that six_decimals gets no
    // negative k; 1.0 gives 1024 and is refused.
    const int k = int(std::lround(v * 1024));
    return k >= 0 && k <= 1023 && literal(six_decimals(k)) == v ? k : -1;
}

std::string generated(const std::string& name) { return std::string(VEXORA_SKIN_TABLES_DIR) + "/" + name; }

} // namespace

TEST(make_skin_tables, six_decimal_text_rounds_halves_up)
{
    // 136 is an exact tie and goes up, while 1023 leaves 7 sixteenths and goes down.
    EXPECT_EQ(six_decimals(136), "0.132813");
    EXPECT_EQ(six_decimals(1023), "0.999023");
    EXPECT_EQ(six_decimals(64), "0.062500");
    EXPECT_EQ(six_decimals(0), "0.000000");
}

TEST(make_skin_tables, weights_are_steps_of_1_255_with_the_products_counts)
{
    const std::vector<int> a = steps_of(skin_protect_weights), b = steps_of(skin_tone_weights);
    // A −1 would otherwise enter the comparisons below as a step lower than 0.
    ASSERT_EQ(std::count(a.begin(), a.end(), -1), 0);
    ASSERT_EQ(std::count(b.begin(), b.end(), -1), 0);

    // The counts hang together: 643 zeros in each table and 643 shared put the zeros at the same
    // nodes, and 421 lower plus 119 higher make the 540 that differ.
    int zeros_a = 0, zeros_b = 0, zeros_both = 0, ones_a = 0, ones_b = 0, differ = 0, lower = 0, higher = 0;
    int below_half_a = 0, below_half_b = 0;
    for (int i = 0; i < entries; ++i) {
        zeros_a += a[i] == 0;
        zeros_b += b[i] == 0;
        zeros_both += a[i] == 0 && b[i] == 0;
        ones_a += a[i] == 255;
        ones_b += b[i] == 255;
        differ += a[i] != b[i];
        lower += b[i] < a[i];
        higher += b[i] > a[i];
        // 127/255 is 0.498 and 128/255 is 0.502, so no step falls on the half itself.
        below_half_a += skin_protect_weights[i] < 0.5f;
        below_half_b += skin_tone_weights[i] < 0.5f;
    }
    EXPECT_EQ(zeros_a, 643);
    EXPECT_EQ(zeros_b, 643);
    EXPECT_EQ(zeros_both, 643);
    EXPECT_EQ(ones_a, 2087);
    EXPECT_EQ(ones_b, 2038);
    EXPECT_EQ(differ, 540);
    EXPECT_EQ(lower, 421);
    EXPECT_EQ(higher, 119);
    // "About 1516" nodes weigh less than a half in each table.
    EXPECT_NEAR(below_half_a, 1516, 30);
    EXPECT_NEAR(below_half_b, 1516, 30);
}

// Counts stay the same when nodes trade places; these rows tie values to their positions.
TEST(make_skin_tables, anchor_rows_of_both_weight_tables)
{
    using row = std::array<int, 17>;
    // Which node of the row step t is.
    enum free_axis { red, green, blue };
    struct row_case {
        const char* what;
        // The fixed levels in r, g, b order with the free one left out. For green they are r and
        // b, so 12 and 6 name index(12, t, 6): node 3474 at t = 0, then every 17th.
        int first, second;
        free_axis free;
        row protect, tone;
    } cases[] = {
        {"r = 12, b = 6 along green", 12, 6, green,
         {9, 5, 1, 0, 0, 0, 0, 0, 0, 0, 1, 15, 62, 141, 211, 245, 254},
         {9, 5, 1, 0, 0, 0, 0, 0, 0, 0, 1, 15, 62, 141, 211, 245, 254}},
        {"r = 16, g = 12 along blue", 16, 12, blue,
         {0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 15, 69, 149},
         {0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 15, 69, 149}},
        {"r = 16, g = 8 along blue", 16, 8, blue,
         {0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 35, 130, 222, 253, 255},
         {0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 35, 130, 222, 253, 255}},
        {"r = 12, g = 8 along blue", 12, 8, blue,
         {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 13, 72, 166, 234, 254, 255, 255},
         {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 13, 71, 166, 234, 254, 255, 255}},
        {"r = 8, g = 4 along blue", 8, 4, blue,
         {0, 0, 0, 0, 0, 0, 11, 75, 179, 241, 254, 255, 255, 255, 255, 255, 255},
         {0, 0, 0, 0, 0, 0, 9, 65, 174, 241, 254, 255, 255, 255, 255, 255, 255}},
        {"r = 0, g = 0 along blue", 0, 0, blue,
         {227, 249, 239, 234, 254, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255},
         {240, 250, 238, 232, 254, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255}},
    };
    for (const row_case& c : cases) {
        row a{}, b{};
        for (int t = 0; t < 17; ++t) {
            const int i = c.free == red ? index(t, c.first, c.second)
                          : c.free == green ? index(c.first, t, c.second)
                                            : index(c.first, c.second, t);
            // A value that is no step becomes −1 and fails the row, since the expected rows hold
            // only 0 to 255.
            a[t] = steps(skin_protect_weights[i]);
            b[t] = steps(skin_tone_weights[i]);
        }
        EXPECT_EQ(a, c.protect) << c.what;
        EXPECT_EQ(b, c.tone) << c.what;
    }

    // Grey nodes lie 289 + 17 + 1 = 307 apart. Neither row reaches 0, so no grey node counts as
    // skin.
    row grey_a{}, grey_b{};
    for (int t = 0; t < 17; ++t) {
        grey_a[t] = steps(skin_protect_weights[index(t, t, t)]);
        grey_b[t] = steps(skin_tone_weights[index(t, t, t)]);
    }
    EXPECT_EQ(grey_a, (row{227, 223, 223, 223, 223, 223, 223, 223, 223, 223, 223, 223, 223, 223, 223, 223, 249}));
    EXPECT_EQ(grey_b, (row{240, 231, 205, 187, 188, 189, 188, 191, 200, 221, 236, 237, 237, 238, 238, 239, 251}));
}

TEST(make_skin_tables, skin_nodes_are_reddish_pinks_to_oranges)
{
    for (int r = 0; r < 17; ++r)
        for (int g = 0; g < 17; ++g)
            for (int b = 0; b < 17; ++b) {
                if (skin_tone_weights[index(r, g, b)] != 0)
                    continue;
                // The hue formula holds only with red as the largest channel. This also keeps its
                // divisor at 1 or more, so it has to be asserted before the division.
                ASSERT_GT(r, std::max(g, b)) << r << " " << g << " " << b;
                // Degrees, negative on the magenta side, so the range needs no wrap at 360. Node
                // 16, 12, 0 gives 60 · 12 / 16 = 45, right on the upper limit; node 12, 3, 6 gives
                // 60 · −3 / 9 = −20.
                const double hue = 60.0 * (g - b) / (r - std::min(g, b));
                EXPECT_GE(hue, -30) << r << " " << g << " " << b;
                EXPECT_LE(hue, 45) << r << " " << g << " " << b;
            }
}

TEST(make_skin_tables, hue_tables_change_only_green_in_steps_of_1_1024)
{
    for (const auto* table : {skin_hue_table_negative, skin_hue_table_positive})
        for (int r = 0; r < 17; ++r)
            for (int g = 0; g < 17; ++g)
                for (int b = 0; b < 17; ++b) {
                    // Four floats per node: a constant 1, then red, green and blue.
                    const float* e = table[index(r, g, b)];
                    const std::string where = std::to_string(r) + " " + std::to_string(g) + " " + std::to_string(b);
                    ASSERT_EQ(e[0], 1.0f) << where;
                    // Red and blue pass through as 64 steps per level; level 16 would be 1024,
                    // which ten bits cannot hold, so it becomes 1023.
                    ASSERT_EQ(ten_bit(e[1]), r == 16 ? 1023 : 64 * r) << where;
                    ASSERT_EQ(ten_bit(e[3]), b == 16 ? 1023 : 64 * b) << where;
                    ASSERT_NE(ten_bit(e[2]), -1) << where;
                    // Green may stay level but not fall as its input rises. At g = 0 there is no
                    // lower neighbour, and with r = 0 the index would point before the table.
                    if (g > 0) {
                        ASSERT_GE(e[2], table[index(r, g - 1, b)][2]) << "green falls at " << where;
                    }
                }

    float most_lowered = 0, most_raised = 0;
    for (int i = 0; i < entries; ++i) {
        // Sixteenths are exact both in a float and in six decimals, so an unchanged node compares
        // equal.
        const float identity = float(i / 17 % 17) / 16;
        EXPECT_LE(skin_hue_table_negative[i][2], identity) << i;
        // At g = 16 the identity is 1, above the largest storable 1023/1024, hence the cap.
        EXPECT_GE(skin_hue_table_positive[i][2], std::min(identity, 0.999023f)) << i;
        most_lowered = std::max(most_lowered, identity - skin_hue_table_negative[i][2]);
        most_raised = std::max(most_raised, skin_hue_table_positive[i][2] - identity);
    }
    // The largest shifts are about 100 steps of 1/1024 down and 168 up.
    EXPECT_NEAR(most_lowered, 0.098, 0.005);
    EXPECT_NEAR(most_raised, 0.164, 0.008);
}

TEST(make_skin_tables, anchor_rows_of_the_hue_tables)
{
    using row = std::array<const char*, 17>;
    struct row_case {
        const char* what;
        const float (*table)[4];
        bool grey; // the grey axis, else r = b = 0 along green
        row green;
    } cases[] = {
        {"negative, grey", skin_hue_table_negative, true,
         {"0", "0.015625", "0.074219", "0.132813", "0.191406", "0.25", "0.304688", "0.363281", "0.421875", "0.480469",
          "0.539063", "0.601563", "0.664063", "0.726563", "0.792969", "0.859375", "0.925781"}},
        {"positive, grey", skin_hue_table_positive, true,
         {"0.066406", "0.136719", "0.207031", "0.277344", "0.347656", "0.417969", "0.488281", "0.558594", "0.628906",
          "0.699219", "0.765625", "0.832031", "0.894531", "0.957031", "0.999023", "0.999023", "0.999023"}},
        {"negative, r = b = 0", skin_hue_table_negative, false,
         {"0", "0.019531", "0.082031", "0.144531", "0.203125", "0.265625", "0.328125", "0.390625", "0.453125",
          "0.511719", "0.574219", "0.636719", "0.699219", "0.761719", "0.824219", "0.890625", "0.953125"}},
        {"positive, r = b = 0", skin_hue_table_positive, false,
         {"0.066406", "0.132813", "0.195313", "0.261719", "0.324219", "0.390625", "0.453125", "0.519531", "0.582031",
          "0.644531", "0.707031", "0.769531", "0.832031", "0.894531", "0.957031", "0.999023", "0.999023"}},
    };
    for (const row_case& c : cases)
        for (int g = 0; g < 17; ++g) {
            const int i = c.grey ? index(g, g, g) : index(0, g, 0);
            // Exact equality is meant. On the negative grey row g = 3 holds 0.132813, step 136,
            // where an unchanged node has 192. The positive rows end flat at 0.999023, the largest
            // step.
            EXPECT_EQ(c.table[i][2], literal(c.green[g])) << c.what << " at g = " << g;
        }
}

TEST(make_skin_tables, hue_tables_turn_skin_towards_red_and_towards_yellow)
{
    // On the skin nodes the negative table turns the hue towards red, the positive one towards yellow; both
    // by some degrees on average, never the other way.
    auto hue = [](float r, float g, float b) { return 60.0 * (g - b) / (r - std::min(g, b)); };
    double red_sum = 0, yellow_sum = 0;
    int count = 0;
    for (int i = 0; i < entries; ++i) {
        if (skin_tone_weights[i] != 0)
            continue;
        const float* n = skin_hue_table_negative[i];
        const float* p = skin_hue_table_positive[i];
        // Levels come from the node number, not from the table, whose level 16 is 1023/1024.
        const float r = float(i / 289) / 16, g = float(i / 17 % 17) / 16, b = float(i % 17) / 16;
        const double before = hue(r, g, b);
        // With red and blue kept, more green means a larger hue, so the two differences are taken
        // in opposite order and the wanted turn is positive in both.
        const double red = before - hue(n[1], n[2], n[3]), yellow = hue(p[1], p[2], p[3]) - before;
        // The slack covers rounding on a node that does not turn; the positive table has to turn
        // each skin node.
        EXPECT_GE(red, -1e-9) << i;
        EXPECT_GT(yellow, 0) << i;
        red_sum += red;
        yellow_sum += yellow;
        ++count;
    }
    // The same skin set as in the weight counts, and a guard against dividing by 0 below.
    ASSERT_EQ(count, 643);
    EXPECT_GT(red_sum / count, 5);
    EXPECT_LT(red_sum / count, 12);
    EXPECT_GT(yellow_sum / count, 10);
    EXPECT_LT(yellow_sum / count, 22);
}

TEST(make_skin_tables, the_programs_hue_looks_hold_the_same_tables_as_3dl_text)
{
    for (const auto& [name, table] : {std::pair{"hue_red.3dl", skin_hue_table_negative},
                                      std::pair{"hue_yellow.3dl", skin_hue_table_positive}}) {
        const std::string text = vexora_test::read_file(generated(name));
        ASSERT_FALSE(text.empty()) << name;
        std::vector<std::string> lines;
        for (size_t from = 0; from < text.size();) {
            const size_t end = text.find("\r\n", from);
            // The assertion must leave the loop: npos + 2 wraps to 1, and the search would start
            // over without end.
            ASSERT_NE(end, std::string::npos) << name << ": every line ends in CR LF";
            lines.push_back(text.substr(from, end - from));
            from = end + 2;
        }
        // Three header lines, a blank one and one per node; checked before the lines are indexed.
        ASSERT_EQ(lines.size(), 4u + entries) << name;
        EXPECT_EQ(lines[0], "3DMESH");
        EXPECT_EQ(lines[1], "Mesh 4 10");
        EXPECT_EQ(lines[2], "0 64 128 192 256 320 384 448 512 576 640 704 768 832 896 960 1023");
        EXPECT_EQ(lines[3], "");
        for (int i = 0; i < entries; ++i) {
            const float* e = table[i];
            // Node 0 of the positive table has green 0.066406, step 68, and reads "0 68 0". The
            // constant first float is not written, and an off-grid value would show up as −1.
            const std::string expected =
                std::to_string(ten_bit(e[1])) + " " + std::to_string(ten_bit(e[2])) + " " + std::to_string(ten_bit(e[3]));
            ASSERT_EQ(lines[4 + i], expected) << name << " entry " << i;
        }
    }
}
