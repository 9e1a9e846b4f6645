#pragma once
// Scalar references of the windowed image operations (box blur, transparent-adjacent blur, shrink, the
// artificial shadow's band steps), written straight from their definitions: window sums by counting, no running
// sums. Which samples round (the vector blocks) and which truncate or divide (the scalar loops) is an input, so
// a reference run with the same assignment as a kernel member and band cut must match it byte for byte.

#include <cstdint>
#include <string>
#include <vector>

namespace vexora_test {

/// Pixels of `bytes` bytes, rows packed top first.
struct byte_image {
    int width = 0;
    int height = 0;
    int bytes = 1;
    std::vector<uint8_t> data;

    byte_image() = default;
    byte_image(int w, int h, int b) : width(w), height(h), bytes(b), data(size_t(w) * size_t(h) * size_t(b)) {}
    uint8_t& at(int x, int y, int c = 0) { return data[(size_t(y) * width + x) * bytes + c]; }
    uint8_t at(int x, int y, int c = 0) const { return data[(size_t(y) * width + x) * bytes + c]; }
};

/// A picture with neighbouring bytes unlike each other (seeded).
byte_image patterned(int w, int h, int bytes, int seed = 0);
/// Coverage test pictures: random shapes of 0 among values (one byte) or alphas (byte 3 of four), colours random.
byte_image covered_shapes(int w, int h, int bytes, int seed = 0);

/// The conversions of a window sum S of 2r + 1 samples.
enum class conversion { rounded, truncated, divided };
uint8_t convert_sum(int64_t sum, int64_t r, conversion how);

/// Sum over the window of radius r around sample i of the line of n samples `sample(k)`, edges repeated.
template <typename Sample>
int64_t window_sum(int64_t n, int64_t i, int64_t r, Sample sample)
{
    const int64_t before = r > i ? r - i : 0;
    const int64_t after = i + r > n - 1 ? i + r - (n - 1) : 0;
    int64_t sum = before * sample(0) + after * sample(n - 1);
    for (int64_t k = (i - r < 0 ? 0 : i - r); k <= (i + r > n - 1 ? n - 1 : i + r); ++k)
        sum += sample(k);
    return sum;
}

/// An inclusive band of rows or columns.
struct band {
    int first;
    int last;
};
/// The bands the striped processing cuts `extent` rows (or columns) into for n stripes, empty ones left out.
std::vector<band> stripe_bands(int width, int height, int n, bool by_columns);

/// Per row (or column) whether a vector block takes it:
/// box_row_blocks: AVX2 one-byte horizontal pass (blocks of 8 from y1 while b <= 8 * floor((y2 - 7) / 8));
/// coverage_row_blocks: AVX2 four-byte transparent-adjacent rows pass (b <= 8 * floor(y2 / 8) - 8);
/// column_groups: the first group * floor(m / group) columns of every band.
std::vector<bool> box_row_blocks(const std::vector<band>& bands, int height);
std::vector<bool> coverage_row_blocks(const std::vector<band>& bands, int height);
std::vector<bool> column_groups(const std::vector<band>& bands, int width, int group);

/// Box blur passes: row y (column x) uses `rounded_rows[y]` (`rounded_columns[x]`) to choose Rounded, else
/// `scalar` (Truncated or Divided).
byte_image box_rows(const byte_image& src, int64_t r, const std::vector<bool>& rounded_rows, conversion scalar);
byte_image box_columns(const byte_image& src, int64_t r, const std::vector<bool>& rounded_columns, conversion scalar);

/// The whole box blur as the drivers run it with n stripes, SSE2 or AVX2.
byte_image box_blur(const byte_image& image, int64_t r, bool rows, bool columns, bool avx2, int n);

/// Transparent-adjacent passes and the whole operation.
byte_image coverage_rows_1(const byte_image& src, int64_t r);
byte_image coverage_columns_1(const byte_image& temp, const byte_image& image, int64_t r);
byte_image coverage_rows_4(const byte_image& src, int64_t r, const std::vector<bool>& rounded_rows);
byte_image coverage_columns_4(const byte_image& temp, const byte_image& image, int64_t r,
                              const std::vector<bool>& rounded_columns);
byte_image blur_transparent_adjacent(const byte_image& image, int64_t r, bool avx2, int n);

/// The shrink of a one-byte image: 0 wherever a 0 lies within r columns and rows (edges repeated).
byte_image shrink(const byte_image& image, int64_t r);

/// The shadow's band steps over n elements at `address` (its 32-byte alignment decides the AVX2 split).
void shadow_strength(uint8_t* bytes, int64_t n, float strength, bool avx2);
void shadow_apply(uint8_t* pixels, const uint8_t* shadow, int64_t n, bool avx2);
/// The whole artificial shadow of a four-byte image as the variant runs it with n stripes, the image's pixels
/// at `address`, for strengths whose products with any byte are whole numbers (so the strength step's split
/// cannot matter). Prints nothing.
byte_image shadow_artificial(const byte_image& image, const void* address, float strength, float shadow_blur,
                             float mask_blur, float mask_offset, float mask_spread, bool avx2, int n);

/// The positions and values where two images differ, for failure messages ("(x, y, c) a != b"; at most 10).
std::string differences(const byte_image& actual, const byte_image& expected);
/// The largest difference of any byte.
int max_difference(const byte_image& a, const byte_image& b);

} // namespace vexora_test
