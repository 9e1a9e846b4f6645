#pragma once

#include "support/test_files.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vexora_test {

/// A decoded picture: 16-bit R, G, B samples per pixel, rows top first (8-bit pictures are scaled by 257).
struct rgb_picture {
    int width = 0;
    int height = 0;
    int max_value = 0;
    std::vector<uint16_t> samples;
    /// Channel c (0 red, 1 green, 2 blue) of pixel (x, y), at the picture's own depth.
    int at(int x, int y, int c) const { return samples[(size_t(y) * width + x) * 3 + c]; }
};

/// Parses a binary PPM (P6, maxval 255 or 65535); an empty picture when the data is not one.
rgb_picture parse_ppm(const std::string& bytes);
/// Reads a PPM file.
rgb_picture read_ppm(const std::string& path);

/// Writes the asymmetric test picture (tests/support/make_test_image.py) as PPM of depth 8 or 16.
std::string make_test_ppm(const std::string& dir, int width, int height, int depth);

/// Runs ImageMagick's convert (the Debian program, no shell) with the arguments; its exit code.
int image_convert(const std::vector<std::string>& args, std::string* output = nullptr);
/// ImageMagick's decode of any picture file as 16-bit PPM.
rgb_picture decode_with_imagemagick(const std::string& path);
/// `identify -format <format> <path>`.
std::string identify(const std::string& path, const std::string& format);

/// The bytes of a small baseline JPEG (8 × 8 grey pixels, a few hundred bytes) whose frame header claims
/// `width` × `height` pixels.
std::string jpeg_claiming(int width, int height);

} // namespace vexora_test
