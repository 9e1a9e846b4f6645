/*
 * Slides a window of 2r+1 samples along rows or columns, keeping one 32-bit sum or zero count per
 * lane, and also scales, subtracts and composites shadow bytes. The window kernels start from
 * primed totals that lack the sample about to enter; each step adds the entering sample, writes
 * the result, then subtracts the leaving one, and that order must hold. Coverage and shrink work
 * in two passes, the rows pass filling a scratch plane that the columns pass reads. Whatever does
 * not fill a vector block goes to scalar helpers, which may convert to bytes differently, so block
 * boundaries can show in the output. The shadow kernels work in place: single elements up to a
 * 32-byte boundary, then streamed vectors, then the rest singly.
 */
#include "ov/window_kernels.h"

#include <immintrin.h>

#include <cstring>

// Only reached when the probe has reported AVX2. Nothing here may be a shared inline or template copy that
// baseline code could link to: helpers stay in the anonymous namespace and no standard template is used.

namespace ov {

namespace {

// Repeats the edge sample for positions outside the line: with n = 5, k = -2 gives 0 and k = 7
// gives 4. It needs n of at least 1, since n = 0 would give -1.
int64_t clamp_index(int64_t k, int64_t n)
{
    return k < 0 ? 0 : (k >= n ? n - 1 : k);
}

int64_t smaller(int64_t a, int64_t b)
{
    return a < b ? a : b;
}

// Narrows the 64-bit primed totals to the 32-bit lanes the loops keep running, so each total must
// fit an int.
__m256i lanes_of(const int64_t* sums)
{
    return _mm256_setr_epi32(int(sums[0]), int(sums[1]), int(sums[2]), int(sums[3]), int(sums[4]), int(sums[5]),
                             int(sums[6]), int(sums[7]));
}

// Rounded to nearest and clamped to 0 … 255, which is what the saturating 32 → 16 → 8-bit packing gives.
__m256i rounded_clamped(__m256 value)
{
    // Conversion follows the current rounding mode, by default to nearest with ties to even, so
    // 2.5 becomes 2 and 3.5 becomes 4.
    const __m256i v = _mm256_cvtps_epi32(value);
    return _mm256_min_epi32(_mm256_max_epi32(v, _mm256_setzero_si256()), _mm256_set1_epi32(255));
}

// Bytes 0 … 31 as four vectors of eight 32-bit lanes (bytes 0-7, 8-15, 16-23, 24-31).
void widen_32(const uint8_t* p, __m256i parts[4])
{
    // Each load takes exactly eight bytes, so nothing past p + 31 is read.
    for (int i = 0; i < 4; ++i)
        parts[i] = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + 8 * i)));
}

// The same from a vector already loaded.
void widen_vector(__m256i v, __m256i parts[4])
{
    // The widening instruction takes only the low eight bytes of a 128-bit half, hence the split
    // into halves and the shifts by eight.
    const __m128i low = _mm256_castsi256_si128(v);
    const __m128i high = _mm256_extracti128_si256(v, 1);
    parts[0] = _mm256_cvtepu8_epi32(low);
    parts[1] = _mm256_cvtepu8_epi32(_mm_srli_si128(low, 8));
    parts[2] = _mm256_cvtepu8_epi32(high);
    parts[3] = _mm256_cvtepu8_epi32(_mm_srli_si128(high, 8));
}

// The inverse of widen_32 for values 0 … 255 (saturating packs, lanes put back in byte order).
__m256i narrow_32(const __m256i parts[4])
{
    // The 256-bit packs work within each 128-bit half, so after both steps the four-byte groups
    // lie in the order 0-3, 8-11, 16-19, 24-27, 4-7, 12-15, 20-23, 28-31. The final permutation
    // puts them back in sequence.
    const __m256i words_01 = _mm256_packs_epi32(parts[0], parts[1]);
    const __m256i words_23 = _mm256_packs_epi32(parts[2], parts[3]);
    const __m256i bytes = _mm256_packus_epi16(words_01, words_23);
    return _mm256_permutevar8x32_epi32(bytes, _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7));
}

// Blurs 32 neighbouring byte columns from row y1 to y2. The planes must not overlap: a source row
// is read again as the leaving row r steps after its output row was written.
void box_group_32(const kernel_plane& src, const kernel_plane& dst, int64_t offset, int64_t r, int y1, int y2,
                  __m256 scale)
{
    const int64_t h = src.height;
    int64_t primed[32];
    // Samples lie src.stride apart along a column and lanes one byte apart. The totals must cover
    // rows y1 - r to y1 + r - 1, because the loop adds row y1 + r before its first output.
    prime_window_sums(src.first + offset, src.stride, 1, 32, h, y1, r, primed);
    __m256i sum[4] = {lanes_of(primed), lanes_of(primed + 8), lanes_of(primed + 16), lanes_of(primed + 24)};
    for (int64_t y = y1; y <= y2; ++y) {
        __m256i parts[4];
        widen_32(src.first + clamp_index(y + r, h) * src.stride + offset, parts);
        for (int i = 0; i < 4; ++i) {
            sum[i] = _mm256_add_epi32(sum[i], parts[i]);
            // No clamp is needed here because narrow_32 saturates while packing.
            parts[i] = _mm256_cvtps_epi32(_mm256_mul_ps(_mm256_cvtepi32_ps(sum[i]), scale));
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst.first + y * dst.stride + offset), narrow_32(parts));
        // The converted values in parts are already stored, so the array is reused for the leaving
        // row.
        widen_32(src.first + clamp_index(y - r, h) * src.stride + offset, parts);
        for (int i = 0; i < 4; ++i)
            sum[i] = _mm256_sub_epi32(sum[i], parts[i]);
    }
}

// Collects one byte from each of eight rows into eight lanes. Only the addressed byte is read, so
// this also works at the last byte of a row.
__m256i gather_rows(const uint8_t* const rows[8], int64_t at)
{
    return _mm256_setr_epi32(rows[0][at], rows[1][at], rows[2][at], rows[3][at], rows[4][at], rows[5][at],
                             rows[6][at], rows[7][at]);
}

} // namespace

// Blurs single-byte rows, eight at a time with one row per lane. A block starts only while y <=
// last_start: y2 = 20 gives 8, so a band from row 3 does rows 3 to 10 as a block and leaves 11 to
// 20 to the tail. The separate case for y2 < 7 matters because C++ division truncates: for y2 = 3,
// (3 - 7) / 8 is 0, which would allow a block running to row 7.
void box_rows_1_avx2(const kernel_plane& src, const kernel_plane& dst, int64_t r, int y1, int y2)
{
    const int64_t w = src.width;
    // Blocks count from row 0, not from y1; floor division, so a band ending before row 7 has none.
    const int64_t last_start = y2 < 7 ? -1 : 8 * ((int64_t(y2) - 7) / 8);
    int64_t y = y1;
    const __m256 scale = _mm256_set1_ps(1.0f / float(2 * r + 1));
    for (; y <= last_start; y += 8) {
        // A radius above the limit takes the scalar line filter, but still in blocks of eight and
        // with the rounded conversion, so these rows are treated like vector rows and not like the
        // truncated tail.
        if (r > vector_radius_limit) {
            for (int64_t j = y; j < y + 8; ++j)
                box_line(src.first + j * src.stride, 1, dst.first + j * dst.stride, 1, w, 0, w - 1, r,
                         box_conversion::rounded);
            continue;
        }
        const uint8_t* in[8];
        uint8_t* out[8];
        for (int j = 0; j < 8; ++j) {
            in[j] = src.first + (y + j) * src.stride;
            out[j] = dst.first + (y + j) * dst.stride;
        }
        int64_t primed[8];
        // Here the step along the line is one byte and the step between lanes is a whole row.
        prime_window_sums(in[0], 1, src.stride, 8, w, 0, r, primed);
        __m256i sum = lanes_of(primed);
        // The aligned store below faults unless this buffer sits on a 32-byte boundary.
        alignas(32) int32_t values[8];
        for (int64_t x = 0; x < w; ++x) {
            sum = _mm256_add_epi32(sum, gather_rows(in, clamp_index(x + r, w)));
            _mm256_store_si256(reinterpret_cast<__m256i*>(values),
                               rounded_clamped(_mm256_mul_ps(_mm256_cvtepi32_ps(sum), scale)));
            for (int j = 0; j < 8; ++j)
                out[j][x] = uint8_t(values[j]);
            sum = _mm256_sub_epi32(sum, gather_rows(in, clamp_index(x - r, w)));
        }
    }
    for (; y <= y2; ++y)
        box_line(src.first + y * src.stride, 1, dst.first + y * dst.stride, 1, w, 0, w - 1, r,
                 box_conversion::truncated);
}

// Blurs vertically, each byte on its own. A sum only ever takes bytes at the same offset in other
// rows, so the channels of a multi-byte pixel never mix and the same group code serves different
// pixel sizes.
void box_columns_avx2(const kernel_plane& src, const kernel_plane& dst, int bytes, int64_t r, int x1, int x2, int y1,
                      int y2)
{
    const int m = x2 - x1 + 1;
    // The split is counted in pixels, not bytes: m = 70 gives 64 vector pixels and 6 for the
    // scalar helper. At 4 bytes per pixel those 64 are 256 bytes, or eight groups of 32.
    const int vector_pixels = 32 * (m / 32);
    if (vector_pixels > 0) {
        if (r > vector_radius_limit) {
            // Covers just the columns the vector path would have taken, with its rounding, so the
            // remainder below stays the same for every radius.
            box_columns_scalar(src, dst, bytes, x1, x1 + vector_pixels - 1, y1, y2, r, box_conversion::rounded);
        } else {
            const __m256 scale = _mm256_set1_ps(1.0f / float(2 * r + 1));
            const int64_t from = int64_t(x1) * bytes;
            for (int64_t offset = from; offset < from + int64_t(vector_pixels) * bytes; offset += 32)
                box_group_32(src, dst, offset, r, y1, y2, scale);
        }
    }
    if (vector_pixels < m)
        box_columns_scalar(src, dst, bytes, x1 + vector_pixels, x2, y1, y2, r,
                           bytes == 1 ? box_conversion::truncated : box_conversion::divided);
}

// Replaces the alpha of four-byte pixels, held in byte 3, by a ramp over the horizontal alpha sum:
// (sum - h4) * f4, rounded and clamped to 0 … 255. Colour bytes are copied unchanged into temp for
// the columns pass. The planes must not overlap, since source alphas are read again when they
// leave the window.
void coverage_rows_4_avx2(const kernel_plane& src, const kernel_plane& temp, int64_t r, int y1, int y2)
{
    const int64_t w = src.width;
    // This stops before the block that holds y2, so a tail remains: y2 = 15 gives 0 and leaves
    // rows 8 to 15 to the scalar helper, while y2 = 16 gives 8. For y2 below 8 it is -8 and no
    // block runs.
    const int64_t last_start = 8 * (int64_t(y2) / 8) - 8;
    int64_t y = y1;
    if (r > vector_radius_limit) {
        for (; y <= last_start; y += 8)
            coverage_rows_4_scalar(src, temp, r, int(y), int(y + 7), true);
    } else {
        const coverage_factors f = make_coverage_factors(r);
        const __m256 f4 = _mm256_set1_ps(f.f4);
        const __m256i h4 = _mm256_set1_epi32(int(f.h4));
        for (; y <= last_start; y += 8) {
            const uint8_t* in[8];
            uint8_t* out[8];
            for (int j = 0; j < 8; ++j) {
                in[j] = src.first + (y + j) * src.stride;
                out[j] = temp.first + (y + j) * temp.stride;
            }
            int64_t primed[8];
            prime_window_sums(in[0] + 3, 4, src.stride, 8, w, 0, r, primed);
            __m256i sum = lanes_of(primed);
            alignas(32) int32_t ramp[8];
            for (int64_t x = 0; x < w; ++x) {
                // The clamp works on pixel positions; only then is the index scaled to bytes and
                // moved to the alpha byte.
                sum = _mm256_add_epi32(sum, gather_rows(in, clamp_index(x + r, w) * 4 + 3));
                _mm256_store_si256(reinterpret_cast<__m256i*>(ramp),
                                   rounded_clamped(_mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_sub_epi32(sum, h4)), f4)));
                for (int j = 0; j < 8; ++j) {
                    uint8_t pixel[4];
                    std::memcpy(pixel, in[j] + 4 * x, 4);
                    // A pixel with alpha 0 keeps it however much coverage surrounds it. The
                    // columns pass reads alpha 0 in temp as "leave the destination alone", and a
                    // ramp that clamps to 0 has the same effect there.
                    if (pixel[3] != 0)
                        pixel[3] = uint8_t(ramp[j]);
                    std::memcpy(out[j] + 4 * x, pixel, 4);
                }
                sum = _mm256_sub_epi32(sum, gather_rows(in, clamp_index(x - r, w) * 4 + 3));
            }
        }
    }
    if (y <= y2)
        coverage_rows_4_scalar(src, temp, r, int(y), y2, false);
}

// Runs the same ramp down the columns of temp, eight pixels per vector, and writes the final
// pixels. The destination must already hold its image, because pixels with alpha 0 in temp keep
// what is there.
void coverage_columns_4_avx2(const kernel_plane& temp, const kernel_plane& dst, int64_t r, int x1, int x2, int y1,
                             int y2)
{
    const int m = x2 - x1 + 1;
    // Rounded to 32 columns although a vector holds 8: m = 40 gives 32 columns in four vectors,
    // and the other 8 go to the scalar helper.
    const int vector_columns = 32 * (m / 32);
    if (vector_columns > 0 && r > vector_radius_limit)
        coverage_columns_4_scalar(temp, dst, r, x1, x1 + vector_columns - 1, y1, y2, true);
    else if (vector_columns > 0) {
        const coverage_factors f = make_coverage_factors(r);
        const __m256 f4 = _mm256_set1_ps(f.f4);
        const __m256i h4 = _mm256_set1_epi32(int(f.h4));
        const __m256i zero = _mm256_setzero_si256();
        const __m256i colour = _mm256_set1_epi32(0x00FFFFFF);
        const int64_t h = temp.height;
        for (int64_t x = x1; x < x1 + vector_columns; x += 8) {
            int64_t primed[8];
            prime_window_sums(temp.first + 4 * x + 3, temp.stride, 4, 8, h, y1, r, primed);
            __m256i sum = lanes_of(primed);
            for (int64_t y = y1; y <= y2; ++y) {
                // Whole pixels are loaded and shifted right by 24, which leaves alpha alone
                // because byte 3 is the top byte of a little-endian lane.
                const uint8_t* entering = temp.first + clamp_index(y + r, h) * temp.stride + 4 * x;
                sum = _mm256_add_epi32(
                    sum, _mm256_srli_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(entering)), 24));
                const __m256i here =
                    _mm256_loadu_si256(reinterpret_cast<const __m256i*>(temp.first + y * temp.stride + 4 * x));
                __m256i* target = reinterpret_cast<__m256i*>(dst.first + y * dst.stride + 4 * x);
                // While the sum is below h4 the product is negative for a positive f4, and the
                // clamp turns it into 0 before it is shifted into the alpha byte.
                const __m256i ramp =
                    rounded_clamped(_mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_sub_epi32(sum, h4)), f4));
                const __m256i result = _mm256_or_si256(_mm256_and_si256(here, colour), _mm256_slli_epi32(ramp, 24));
                const __m256i keep = _mm256_cmpeq_epi32(_mm256_srli_epi32(here, 24), zero);
                // The blend takes the old destination where keep is set. Those pixels are still
                // written back, so nothing else may change them meanwhile.
                _mm256_storeu_si256(target, _mm256_blendv_epi8(result, _mm256_loadu_si256(target), keep));
                const uint8_t* leaving = temp.first + clamp_index(y - r, h) * temp.stride + 4 * x;
                sum = _mm256_sub_epi32(
                    sum, _mm256_srli_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(leaving)), 24));
            }
        }
    }
    if (vector_columns < m)
        coverage_columns_4_scalar(temp, dst, r, x1 + vector_columns, x2, y1, y2, false);
}

// Writes 255 where the horizontal window holds no zero byte and 0 elsewhere. Clamping can count an
// edge pixel several times, which is harmless because only a count of zero matters.
void shrink_rows_avx2(const kernel_plane& src, const kernel_plane& temp, int64_t r, int y1, int y2)
{
    const int64_t w = src.width;
    // Beyond the line's length a wider window covers no other pixel: counts stay small, the result the same.
    r = smaller(r, w);
    // Whole blocks are counted from y1: rows 3 to 20 are 18 rows, so two blocks run and blocks_end
    // is 19.
    const int64_t blocks_end = y1 + 8 * ((int64_t(y2) - y1 + 1) / 8);
    const __m256i zero = _mm256_setzero_si256();
    for (int64_t y = y1; y < blocks_end; y += 8) {
        const uint8_t* in[8];
        uint8_t* out[8];
        for (int j = 0; j < 8; ++j) {
            in[j] = src.first + (y + j) * src.stride;
            out[j] = temp.first + (y + j) * temp.stride;
        }
        int64_t primed[8];
        prime_zero_counts(in[0], 1, src.stride, 8, w, 0, r, primed);
        __m256i zeros = lanes_of(primed);
        for (int64_t x = 0; x < w; ++x) {
            // A lane that compares equal is -1: subtracting it counts the zero.
            zeros = _mm256_sub_epi32(zeros, _mm256_cmpeq_epi32(gather_rows(in, clamp_index(x + r, w)), zero));
            // Bit j is set when lane j counts no zeros, because the mask collects the sign bits of
            // the all-ones lanes.
            const int clear = _mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpeq_epi32(zeros, zero)));
            for (int j = 0; j < 8; ++j)
                out[j][x] = (clear >> j) & 1 ? 255 : 0;
            zeros = _mm256_add_epi32(zeros, _mm256_cmpeq_epi32(gather_rows(in, clamp_index(x - r, w)), zero));
        }
    }
    if (blocks_end <= y2)
        shrink_rows_scalar(src, temp, r, int(blocks_end), y2);
}

// Finishes the shrink by clearing destination bytes whose vertical window in temp holds a zero.
// Other bytes are left as they are, so the destination must be filled beforehand.
void shrink_columns_avx2(const kernel_plane& temp, const kernel_plane& dst, int64_t r, int x1, int x2, int y1, int y2)
{
    const int64_t h = temp.height;
    r = smaller(r, h);
    const int64_t blocks_end = x1 + 8 * ((int64_t(x2) - x1 + 1) / 8);
    const __m256i zero = _mm256_setzero_si256();
    // Gives -1 in each lane whose byte is zero, so subtracting the result adds to the counts and
    // adding it takes away.
    const auto zeros_at = [&](int64_t y, int64_t x) {
        const __m256i bytes =
            _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(temp.first + y * temp.stride + x)));
        return _mm256_cmpeq_epi32(bytes, zero);
    };
    for (int64_t x = x1; x < blocks_end; x += 8) {
        int64_t primed[8];
        prime_zero_counts(temp.first + x, temp.stride, 1, 8, h, y1, r, primed);
        __m256i zeros = lanes_of(primed);
        for (int64_t y = y1; y <= y2; ++y) {
            zeros = _mm256_sub_epi32(zeros, zeros_at(clamp_index(y + r, h), x));
            const int keep = _mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpeq_epi32(zeros, zero)));
            uint8_t* target = dst.first + y * dst.stride + x;
            for (int j = 0; j < 8; ++j)
                if (((keep >> j) & 1) == 0)
                    target[j] = 0;
            zeros = _mm256_add_epi32(zeros, zeros_at(clamp_index(y - r, h), x));
        }
    }
    if (blocks_end <= x2)
        shrink_columns_scalar(temp, dst, r, int(blocks_end), x2, y1, y2);
}

namespace {

// Counts the single elements to handle before p reaches a 32-byte boundary, at most n. Four-byte
// pixels at 8 past a boundary give (32 - 8) / 4 = 6; an aligned p gives a full 32 bytes. With
// element 4, p must itself be a multiple of 4, or the head would not end on a boundary.
int64_t head_of(const void* p, int64_t n, int element)
{
    const auto misalignment = int64_t(reinterpret_cast<uintptr_t>(p) & 31u);
    return smaller((32 - misalignment) / element, n);
}

// Truncates where the vector loop rounds: 3 at strength 0.5 gives 1 here and 2 there. The negated
// comparison also sends a NaN product to 255.
void strength_single(uint8_t* b, float strength)
{
    const float x = float(*b) * strength;
    *b = !(x < 255.0f) ? 255 : uint8_t(int(x));
}

// Multiplies colour by the pixel's own alpha, truncating (200 at alpha 128 gives 100), then adds
// the shadow to alpha, capped at 255.
void apply_single(uint8_t* p, uint8_t shadow)
{
    const int a = p[3];
    for (int c = 0; c < 3; ++c)
        p[c] = uint8_t(p[c] * a / 255);
    const int sum = a + shadow;
    p[3] = uint8_t(sum > 255 ? 255 : sum);
}

} // namespace

void shadow_strength_avx2(uint8_t* bytes, int64_t n, float strength)
{
    // A band that starts on a boundary still takes 32 single bytes first.
    const int64_t head = head_of(bytes, n, 1);
    for (int64_t i = 0; i < head; ++i)
        strength_single(bytes + i, strength);
    const int64_t vectors = (n - head) / 32;
    const __m256 factor = _mm256_set1_ps(strength);
    for (int64_t v = 0; v < vectors; ++v) {
        __m256i* at = reinterpret_cast<__m256i*>(bytes + head + 32 * v);
        __m256i parts[4];
        // Streaming loads and stores fault on an unaligned address, which is why the head runs
        // first.
        widen_vector(_mm256_stream_load_si256(at), parts);
        for (int i = 0; i < 4; ++i)
            parts[i] = _mm256_cvtps_epi32(_mm256_mul_ps(_mm256_cvtepi32_ps(parts[i]), factor));
        _mm256_stream_si256(at, narrow_32(parts));
    }
    for (int64_t i = head + 32 * vectors; i < n; ++i)
        strength_single(bytes + i, strength);
    // Streamed stores are weakly ordered; the fence makes them visible before any store that
    // follows, such as one telling another thread the work is done.
    _mm_sfence();
}

void shadow_combine_avx2(uint8_t* shadow, const uint8_t* mask, int64_t n)
{
    // Only the stored stream is aligned; the mask lies wherever its plane puts it.
    const int64_t head = head_of(shadow, n, 1);
    // The same floor at 0 as the saturating subtraction below, so here the split between paths
    // does not affect the result.
    for (int64_t i = 0; i < head; ++i)
        shadow[i] = shadow[i] > mask[i] ? uint8_t(shadow[i] - mask[i]) : 0;
    const int64_t vectors = (n - head) / 32;
    for (int64_t v = 0; v < vectors; ++v) {
        const int64_t i = head + 32 * v;
        __m256i* at = reinterpret_cast<__m256i*>(shadow + i);
        const __m256i m = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(mask + i));
        _mm256_stream_si256(at, _mm256_subs_epu8(_mm256_stream_load_si256(at), m));
    }
    for (int64_t i = head + 32 * vectors; i < n; ++i)
        shadow[i] = shadow[i] > mask[i] ? uint8_t(shadow[i] - mask[i]) : 0;
    _mm_sfence();
}

void shadow_apply_avx2(uint8_t* pixels, const uint8_t* shadow, int64_t n)
{
    const int64_t head = head_of(pixels, n, 4);
    for (int64_t i = 0; i < head; ++i)
        apply_single(pixels + 4 * i, shadow[i]);
    // The count is the smaller of two limits: n = 100 with a head of 8 gives smaller(3, 11) = 3
    // vectors, or 24 pixels, and the other 68 go singly. Vectors round and single pixels truncate,
    // so changing this count changes output.
    const int64_t vectors = smaller(n / 32, (n - head) / 8);
    const __m256 k = _mm256_set1_ps(1.0f / 255.0f);
    const __m256i low_byte = _mm256_set1_epi32(0xFF);
    for (int64_t v = 0; v < vectors; ++v) {
        const int64_t i = head + 8 * v;
        __m256i* at = reinterpret_cast<__m256i*>(pixels + 4 * i);
        const __m256i pixel = _mm256_stream_load_si256(at);
        const __m256i alpha = _mm256_srli_epi32(pixel, 24);
        const __m256 t = _mm256_mul_ps(_mm256_cvtepi32_ps(alpha), k);
        // Alpha goes in first at the top byte, leaving the three lower bytes zero for the colours
        // to be merged by OR.
        __m256i result = _mm256_slli_epi32(alpha, 24);
        for (int c = 0; c < 3; ++c) {
            const __m256i channel = _mm256_and_si256(_mm256_srli_epi32(pixel, 8 * c), low_byte);
            const __m256i scaled = rounded_clamped(_mm256_mul_ps(_mm256_cvtepi32_ps(channel), t));
            result = _mm256_or_si256(result, _mm256_slli_epi32(scaled, 8 * c));
        }
        // The shadow sits in the top byte with zeros below, so the saturating byte addition
        // changes alpha only, stops at 255 and cannot carry into a colour.
        const __m256i s = _mm256_slli_epi32(
            _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(shadow + i))), 24);
        _mm256_stream_si256(at, _mm256_adds_epu8(result, s));
    }
    for (int64_t i = head + 8 * vectors; i < n; ++i)
        apply_single(pixels + 4 * i, shadow[i]);
    _mm_sfence();
}

} // namespace ov
