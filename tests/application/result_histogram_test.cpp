/*
 * Compares thumbnail plans with a table of sizes, and the histogram of three hand-made pixels with
 * bins worked out by hand.
 */
#include "result_histogram.h"

#include <gtest/gtest.h>

#include <vector>

TEST(result_histogram, thumbnail_plans)
{
    // The longer side is limited to 1000 and scale is that side over 1000, or 1 if it already
    // fits. 1999 × 1000 gives 1000 / 1.999 = 500.25, so 500. An empty side makes both sides 0.
    struct plan_case {
        int w, h;
        int tw, th;
        float scale;
    } cases[] = {
        {500, 400, 500, 400, 1.0f},
        {1000, 1000, 1000, 1000, 1.0f},
        {4000, 3000, 1000, 750, 4.0f},
        {3000, 4000, 750, 1000, 4.0f},
        {1999, 1000, 1000, 500, 1.999f}, // a real ratio, not 1999 div 1000
        {1001, 1000, 1000, 999, 1.001f},
        {1, 2000, 1, 1000, 2.0f},        // one pixel across, never 0 (which gave NaN bins)
        {5000, 1, 1000, 1, 5.0f},
        {0, 7, 0, 0, 1.0f},
        {7, 0, 0, 0, 1.0f},
    };
    for (const plan_case& c : cases) {
        const histogram_thumbnail_plan p = plan_histogram_thumbnail(c.w, c.h);
        EXPECT_EQ(p.width, c.tw) << c.w << "×" << c.h;
        EXPECT_EQ(p.height, c.th) << c.w << "×" << c.h;
        EXPECT_EQ(p.scale, c.scale) << c.w << "×" << c.h;
    }
}

TEST(result_histogram, bins_per_channel_and_integer_mean_each_scaled_to_its_largest)
{
    // B, G, R, A: two pixels (10, 20, 31), one (10, 200, 0).
    std::vector<uint8_t> pixels = {31, 20, 10, 255, 31, 20, 10, 0, 0, 200, 10, 255};
    ov::pixel_rows rows;
    rows.first = pixels.data();
    rows.stride = 12;
    rows.bytes_per_pixel = 4;
    rows.width = 3;
    rows.height = 1;
    const histogram_bins bins = count_histogram(rows);
    // Bins run red, green, blue, mean, unlike the pixel bytes. All three pixels have red 10, and 3
    // / 3 is 1.
    EXPECT_EQ(bins[0][10], 1.0f);
    EXPECT_EQ(bins[1][20], 1.0f);
    EXPECT_EQ(bins[1][200], 0.5f);
    EXPECT_EQ(bins[2][31], 1.0f);
    EXPECT_EQ(bins[2][0], 0.5f);
    EXPECT_EQ(bins[3][20], 1.0f); // 61 div 3
    EXPECT_EQ(bins[3][70], 0.5f); // 210 div 3
    float total = 0;
    for (const auto& channel : bins)
        for (float v : channel)
            total += v;
    // The sum exposes counts in bins not named above.
    EXPECT_EQ(total, 1 + 1 + 0.5f + 1 + 0.5f + 1 + 0.5f);

    // With no pixels the largest count is 0; the bins must stay 0 and not become NaN.
    rows.width = 0;
    for (const auto& channel : count_histogram(rows))
        for (float v : channel)
            ASSERT_EQ(v, 0.0f);
}
