/*
 * Checks the whole-number conversions between text fields, from -100 to 100, and fader positions.
 * Luminance has 125 positions per unit and the tenth form has 10.
 */
#include "global_controls.h"

#include <gtest/gtest.h>

namespace {

// Every field value reaches its fader position and shows again as itself (a floating-point form misses
// ±29, ±57, ±58 for Luminance).
TEST(global_controls, field_values_round_trip_through_the_faders)
{
    for (int n = -100; n <= 100; ++n) {
        EXPECT_EQ(luminance_position(n), 125 * n);
        EXPECT_EQ(luminance_field_value(luminance_position(n)), n) << n;
        EXPECT_EQ(tenth_position(n), 10 * n);
        EXPECT_EQ(tenth_field_value(tenth_position(n)), n) << n;
    }
}

TEST(global_controls, positions_and_fields_at_the_edges)
{
    EXPECT_EQ(luminance_field_value(100), 0);
    // Division drops the fraction towards zero: -124 / 125 gives 0, not -1, and 12499 / 125 gives
    // 99.
    EXPECT_EQ(luminance_field_value(-124), 0);
    EXPECT_EQ(luminance_field_value(12499), 99);
    EXPECT_EQ(tenth_field_value(-9), 0);
    EXPECT_EQ(tenth_field_value(555), 55);
    EXPECT_EQ(tenth_position(150), 1000);
    // Multiplied by 125 this would overflow an int, so the value must be limited to -100 first,
    // giving -12500.
    EXPECT_EQ(luminance_position(-2000000000), -12500);
    EXPECT_EQ(tenth_position(2000000000), 1000);
}

TEST(global_controls, field_texts)
{
    struct {
        const char* text;
        // nullopt marks text that is no whole number, which keeps it apart from a typed zero.
        std::optional<int> value;
    } cases[] = {{"55", 55}, {"-0", 0}, {"-100", -100}, {"", std::nullopt}, {"abc", std::nullopt},
                 {"-", std::nullopt}, {"1.5", std::nullopt}};
    for (const auto& c : cases)
        EXPECT_EQ(field_integer(QString::fromUtf8(c.text)), c.value) << c.text;
}

} // namespace
