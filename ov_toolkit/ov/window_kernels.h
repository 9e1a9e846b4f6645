#pragma once
// The band kernels of the box blur, the transparent-adjacent blur, the shrink and the artificial shadow, on
// raw pixel rows. Each exists as an SSE2 member (`*_sse2.cpp`, baseline) and an AVX2 member (`*_avx2.cpp`,
// reached only when `ov::use_avx2()` holds); the scalar pieces both share live in `window_kernels.cpp`. This
// header declares functions and plain data only: nothing here may be compiled into an AVX2 unit as a shared
// inline copy.
//
// A window of radius r around sample i of a line of n samples holds the 2r + 1 samples i - r … i + r, those
// beyond either end repeating the end sample. Sums are exact; three conversions turn a box sum S into a byte:
// Rounded (float(S) * s to nearest, ties to even, saturated), Truncated (toward zero) and Divided (S / (2r + 1)
// in integers), s being 1.0f / float(2r + 1). Vector blocks round, scalar loops truncate or divide; which
// samples take which path is part of each kernel's contract.

#include <cstdint>

namespace ov {

/// Pixel rows as the kernels see them: row y starts at first + y * stride. No member functions on purpose.
struct kernel_plane {
    uint8_t* first;
    int64_t stride;
    int width;
    int height;
};

/// The largest radius whose box sums fit the 32-bit lanes of the vector blocks (255 * (2r + 1) < 2^31). Larger
/// radii run those samples in the scalar loops with 64-bit sums and the vector blocks' own conversion.
constexpr int64_t vector_radius_limit = 4210751;

enum class box_conversion { rounded, truncated, divided };

/// The sum of the 2r samples i0 - r … i0 + r - 1 (clamped) of `lanes` lines at once: line l's sample k is
/// base[l * lane_step + k * sample_step], n samples a line. Work is O(min(n, 2r)) a line, whatever r.
void prime_window_sums(const uint8_t* base, int64_t sample_step, int64_t lane_step, int lanes, int64_t n, int64_t i0,
                       int64_t r, int64_t* sums);

/// The number of zeros among the same samples.
void prime_zero_counts(const uint8_t* base, int64_t sample_step, int64_t lane_step, int lanes, int64_t n, int64_t i0,
                       int64_t r, int64_t* counts);

/// One line through the running window: outputs i = first … last of the line whose sample k is p[k * p_step]
/// (n samples), written to q[i * q_step] with the given conversion.
void box_line(const uint8_t* p, int64_t p_step, uint8_t* q, int64_t q_step, int64_t n, int64_t first, int64_t last,
              int64_t r, box_conversion conversion);

/// The columns x1 … x2 (pixels of `bytes` bytes), rows y1 … y2, one column (channel) at a time.
void box_columns_scalar(const kernel_plane& src, const kernel_plane& dst, int bytes, int x1, int x2, int y1, int y2,
                        int64_t r, box_conversion conversion);

// Box blur (horizontal pass: rows y1 … y2 over the whole width; vertical pass: columns x1 … x2, rows y1 … y2).

/// One-byte rows, each alone and Truncated.
void box_rows_1_sse2(const kernel_plane& src, const kernel_plane& dst, int64_t r, int y1, int y2);
/// One-byte rows: blocks of 8 rows Rounded (b = y1, y1 + 8, … while b <= 8 * floor((y2 - 7) / 8), none when
/// y2 < 7), the other rows alone Truncated.
void box_rows_1_avx2(const kernel_plane& src, const kernel_plane& dst, int64_t r, int y1, int y2);
/// Four-byte rows, each pixel's four channels in four lanes, Rounded, written with 4-byte non-temporal stores.
/// Both drivers use it.
void box_rows_4_sse2(const kernel_plane& src, const kernel_plane& dst, int64_t r, int y1, int y2);
/// Groups of 16 bytes over the first 16 * floor(m / 16) pixels of the m columns, Rounded; the other pixels
/// one at a time, Truncated (one byte) or Divided (four bytes).
void box_columns_sse2(const kernel_plane& src, const kernel_plane& dst, int bytes, int64_t r, int x1, int x2, int y1,
                      int y2);
/// The same with groups of 32 bytes over the first 32 * floor(m / 32) pixels.
void box_columns_avx2(const kernel_plane& src, const kernel_plane& dst, int bytes, int64_t r, int x1, int x2, int y1,
                      int y2);

// Transparent-adjacent blur. One byte: 0 is transparent; four bytes: alpha (byte 3) is the coverage.

/// The factors of one radius (single precision, as the kernels use them).
struct coverage_factors {
    float f1;  ///< 255 / D
    float h1;  ///< D / 2
    float f2;  ///< 255 / (D - h1)
    int64_t h4; ///< (D - 1) / 2
    float f4;  ///< 255 / (D - h4)
};
coverage_factors make_coverage_factors(int64_t r);

/// One-byte rows pass (scalar; both members): temp = 0 where the pixel is 0, else the truncated window mean.
void coverage_rows_1(const kernel_plane& src, const kernel_plane& temp, int64_t r, int y1, int y2);
/// One-byte columns pass (scalar; both members): where temp is not 0, the stretched, truncated column mean.
void coverage_columns_1(const kernel_plane& temp, const kernel_plane& dst, int64_t r, int x1, int x2, int y1, int y2);
/// The scalar four-byte passes for rows y_from … y_to or columns x_from … x_to, truncating or (where a vector
/// block's samples run here because r exceeds `vector_radius_limit`) rounding.
void coverage_rows_4_scalar(const kernel_plane& src, const kernel_plane& temp, int64_t r, int y_from, int y_to,
                            bool rounded);
void coverage_columns_4_scalar(const kernel_plane& temp, const kernel_plane& dst, int64_t r, int x_from, int x_to,
                               int y1, int y2, bool rounded);
/// Four-byte rows pass: temp = the pixel, its alpha (when not 0) replaced by the ramp of the row's alpha sum.
/// SSE2: every row scalar. AVX2: 8-row blocks from y1 while the start is at most 8 * floor(y2 / 8) - 8, Rounded.
void coverage_rows_4_sse2(const kernel_plane& src, const kernel_plane& temp, int64_t r, int y1, int y2);
void coverage_rows_4_avx2(const kernel_plane& src, const kernel_plane& temp, int64_t r, int y1, int y2);
/// Four-byte columns pass: where the temp alpha is not 0, the temp colour with the ramp of the column's alpha
/// sum. SSE2: 4 columns a step over the first 16 * floor(m / 16); AVX2: 8 a step over the first
/// 32 * floor(m / 32); Rounded there, scalar elsewhere.
void coverage_columns_4_sse2(const kernel_plane& temp, const kernel_plane& dst, int64_t r, int x1, int x2, int y1,
                             int y2);
void coverage_columns_4_avx2(const kernel_plane& temp, const kernel_plane& dst, int64_t r, int x1, int x2, int y1,
                             int y2);

// Shrink (one byte): exact zero counts, so every member gives the same bytes.

/// The scalar loops for rows y_from … y_to and columns x_from … x_to.
void shrink_rows_scalar(const kernel_plane& src, const kernel_plane& temp, int64_t r, int y_from, int y_to);
void shrink_columns_scalar(const kernel_plane& temp, const kernel_plane& dst, int64_t r, int x_from, int x_to, int y1,
                           int y2);
/// temp = 255 where no 0 lies within r columns (edges repeated), else 0. AVX2: blocks of 8 rows.
void shrink_rows_sse2(const kernel_plane& src, const kernel_plane& temp, int64_t r, int y1, int y2);
void shrink_rows_avx2(const kernel_plane& src, const kernel_plane& temp, int64_t r, int y1, int y2);
/// dst = 0 where a 0 of temp lies within r rows; other pixels unchanged. AVX2: blocks of 8 columns.
void shrink_columns_sse2(const kernel_plane& temp, const kernel_plane& dst, int64_t r, int x1, int x2, int y1, int y2);
void shrink_columns_avx2(const kernel_plane& temp, const kernel_plane& dst, int64_t r, int x1, int x2, int y1, int y2);

// Artificial shadow, per band of n consecutive elements.

/// Each byte times `strength` (at most 255): 255 from 255 up, else truncated. AVX2: bytes up to the next
/// 32-byte boundary singly (1 to 32), then whole 32-byte vectors rounded and saturated, then the rest singly.
void shadow_strength_sse2(uint8_t* bytes, int64_t n, float strength);
void shadow_strength_avx2(uint8_t* bytes, int64_t n, float strength);
/// shadow = max(0, shadow - mask), byte by byte (exact on every path).
void shadow_combine_sse2(uint8_t* shadow, const uint8_t* mask, int64_t n);
void shadow_combine_avx2(uint8_t* shadow, const uint8_t* mask, int64_t n);
/// Colour premultiplied by alpha, then alpha = min(255, alpha + shadow). SSE2: c * a / 255 truncated. AVX2:
/// pixels up to the next 32-byte boundary singly (1 to 8), then 8 * floor(n / 32) pixels in vectors of 8
/// (float(c) * (float(a) * (1 / 255)) rounded), then the rest singly.
void shadow_apply_sse2(uint8_t* pixels, const uint8_t* shadow, int64_t n);
void shadow_apply_avx2(uint8_t* pixels, const uint8_t* shadow, int64_t n);

} // namespace ov
