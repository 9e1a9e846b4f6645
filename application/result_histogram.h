#pragma once

#include "ov/image_unified.h"

#include <array>

/// The size of the picture the result histogram is counted on and the source pixels per thumbnail pixel:
/// the image itself up to 1000 pixels a side, else scaled so that its longer side is 1000 (the shorter one
/// truncated, at least 1). Zero sizes for an image without pixels.
struct histogram_thumbnail_plan {
    int width = 0;
    int height = 0;
    float scale = 1;
};
histogram_thumbnail_plan plan_histogram_thumbnail(int image_width, int image_height);

/// Bins of red, green, blue and the integer mean (R + G + B) div 3, each divided by its own largest bin (all
/// zero for a picture without pixels).
using histogram_bins = std::array<std::array<float, 256>, 4>;

/// Counts every pixel of a 4-byte B, G, R, A picture. One thread.
histogram_bins count_histogram(const ov::pixel_rows& picture);
