/*
 * Sizes the picture for the result histogram, then counts a picture into four float channels
 * scaled to a peak of 1. The plan only computes numbers; the counter takes whatever picture it is
 * handed.
 */
#include "result_histogram.h"

#include <algorithm>

histogram_thumbnail_plan plan_histogram_thumbnail(int w, int h)
{
    if (w < 1 || h < 1)
        return {};
    if (w <= 1000 && h <= 1000)
        return {w, h, 1.0f};
    // A real ratio: integer division would make 1999 × 1000 a square. A very long side still keeps one pixel
    // across.
    const double x = double(w) / double(h);
    histogram_thumbnail_plan plan;
    // 3000 × 1500 gives x = 2, so 1000 × 500 at scale 3; a square takes the other branch.
    if (x > 1) {
        plan.width = 1000;
        plan.height = std::max(1, int(1000 / x));
    } else {
        plan.width = std::max(1, int(x * 1000));
        plan.height = 1000;
    }
    plan.scale = float(std::max(w, h)) / float(std::max(plan.width, plan.height));
    return plan;
}

histogram_bins count_histogram(const ov::pixel_rows& picture)
{
    histogram_bins bins{};
    for (int y = 0; y < picture.height; ++y) {
        const uint8_t* p = picture.row(y);
        for (int x = 0; x < picture.width; ++x, p += 4) {
            const int b = p[0], g = p[1], r = p[2];
            bins[0][r] += 1;
            bins[1][g] += 1;
            bins[2][b] += 1;
            bins[3][(r + g + b) / 3] += 1;
        }
    }
    for (auto& channel : bins) {
        // Copied by value: a reference into the channel would turn to 1 midway through the
        // division.
        const float largest = *std::max_element(channel.begin(), channel.end());
        if (largest > 0)
            for (float& v : channel)
                v /= largest;
    }
    return bins;
}
