/*
 * Blurs rows and columns with running window sums in 128-bit vectors, ramps alpha down columns,
 * and handles shadow bytes in plain scalar loops. The vector loops start from primed totals
 * lacking the entering sample, then add, write and subtract at every position. Columns that do not
 * fill a block of 16, and radii above the limit, go to shared scalar helpers. Vector results are
 * rounded to nearest, and the conversion passed to a helper says whether it should match that.
 */
#include "ov/window_kernels.h"

#include <emmintrin.h>

#include <cstring>

namespace ov {

namespace {

// Positions before or after the line read its first or last sample, so a window of full size is
// summed even at the edges. n must be at least 1.
int64_t clamp_index(int64_t k, int64_t n)
{
    return k < 0 ? 0 : (k >= n ? n - 1 : k);
}

// Spreads one pixel's four bytes over four 32-bit lanes by interleaving with zeros twice, as SSE2
// has no direct widening instruction. Copying through memcpy allows any alignment.
__m128i load_pixel(const uint8_t* p)
{
    int32_t word;
    std::memcpy(&word, p, 4);
    const __m128i zero = _mm_setzero_si128();
    return _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(word), zero), zero);
}

__m128i lanes_of(const int64_t* sums)
{
    return _mm_setr_epi32(int(sums[0]), int(sums[1]), int(sums[2]), int(sums[3]));
}

// float(S) * s to nearest (the processor's default rounding), then saturated through 16 to 8 bits.
__m128i rounded(__m128i sums, __m128 scale)
{
    // The result is still 32-bit and unclamped; callers saturate it by packing.
    return _mm_cvtps_epi32(_mm_mul_ps(_mm_cvtepi32_ps(sums), scale));
}

// Sixteen byte lanes down rows y1 … y2, starting at byte `offset` of every row.
void box_group_16(const kernel_plane& src, const kernel_plane& dst, int64_t offset, int64_t r, int y1, int y2,
                  __m128 scale)
{
    const int64_t h = src.height;
    int64_t primed[16];
    // The totals cover rows y1 - r to y1 + r - 1, one lane per byte column, so that the first step
    // in the loop completes the window.
    prime_window_sums(src.first + offset, src.stride, 1, 16, h, y1, r, primed);
    __m128i sum[4] = {lanes_of(primed), lanes_of(primed + 4), lanes_of(primed + 8), lanes_of(primed + 12)};
    const __m128i zero = _mm_setzero_si128();
    // Adds or removes one whole row. Entering and leaving rows go through the same widening, so
    // each byte is taken out of the very lane it went into.
    const auto step = [&](const uint8_t* row, bool add) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + offset));
        const __m128i low = _mm_unpacklo_epi8(bytes, zero);
        const __m128i high = _mm_unpackhi_epi8(bytes, zero);
        const __m128i parts[4] = {_mm_unpacklo_epi16(low, zero), _mm_unpackhi_epi16(low, zero),
                                  _mm_unpacklo_epi16(high, zero), _mm_unpackhi_epi16(high, zero)};
        for (int i = 0; i < 4; ++i)
            sum[i] = add ? _mm_add_epi32(sum[i], parts[i]) : _mm_sub_epi32(sum[i], parts[i]);
    };
    for (int64_t y = y1; y <= y2; ++y) {
        step(src.first + clamp_index(y + r, h) * src.stride, true);
        const __m128i words_low = _mm_packs_epi32(rounded(sum[0], scale), rounded(sum[1], scale));
        const __m128i words_high = _mm_packs_epi32(rounded(sum[2], scale), rounded(sum[3], scale));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst.first + y * dst.stride + offset),
                         _mm_packus_epi16(words_low, words_high));
        // The source row is read again here, r rows after its output row was stored, so source and
        // destination must be separate planes.
        step(src.first + clamp_index(y - r, h) * src.stride, false);
    }
}

} // namespace

// Blurs rows of four-byte pixels, one row at a time with one lane per channel.
void box_rows_4_sse2(const kernel_plane& src, const kernel_plane& dst, int64_t r, int y1, int y2)
{
    const int64_t w = src.width;
    // Each channel is filtered as its own line with a step of 4 bytes, using the rounded
    // conversion to agree with the vector path.
    if (r > vector_radius_limit) {
        for (int64_t y = y1; y <= y2; ++y)
            for (int c = 0; c < 4; ++c)
                box_line(src.first + y * src.stride + c, 4, dst.first + y * dst.stride + c, 4, w, 0, w - 1, r,
                         box_conversion::rounded);
        return;
    }
    const __m128 scale = _mm_set1_ps(1.0f / float(2 * r + 1));
    for (int64_t y = y1; y <= y2; ++y) {
        const uint8_t* p = src.first + y * src.stride;
        uint8_t* q = dst.first + y * dst.stride;
        int64_t primed[4];
        // Samples of a channel lie 4 bytes apart and the lanes 1 byte apart, the reverse of the
        // usual planar layout.
        prime_window_sums(p, 4, 1, 4, w, 0, r, primed);
        __m128i sum = lanes_of(primed);
        for (int64_t x = 0; x < w; ++x) {
            sum = _mm_add_epi32(sum, load_pixel(p + 4 * clamp_index(x + r, w)));
            __m128i value = rounded(sum, scale);
            // Only the low four bytes are stored afterwards, so what fills the upper halves of the
            // packs does not matter.
            value = _mm_packus_epi16(_mm_packs_epi32(value, value), value);
            // The scratch image is read only by the vertical pass, later: keep it out of the caches.
            _mm_stream_si32(reinterpret_cast<int*>(q + 4 * x), _mm_cvtsi128_si32(value));
            sum = _mm_sub_epi32(sum, load_pixel(p + 4 * clamp_index(x - r, w)));
        }
    }
    // Streaming stores are weakly ordered: visible before the band reports itself done.
    _mm_sfence();
}

void box_columns_sse2(const kernel_plane& src, const kernel_plane& dst, int bytes, int64_t r, int x1, int x2, int y1,
                      int y2)
{
    const int m = x2 - x1 + 1;
    // With m = 70 this is 64 pixels, leaving 6 to the scalar helper. The groups below step in
    // bytes, so 64 four-byte pixels make sixteen groups of 16.
    const int vector_pixels = 16 * (m / 16);
    if (vector_pixels > 0) {
        if (r > vector_radius_limit) {
            box_columns_scalar(src, dst, bytes, x1, x1 + vector_pixels - 1, y1, y2, r, box_conversion::rounded);
        } else {
            const __m128 scale = _mm_set1_ps(1.0f / float(2 * r + 1));
            const int64_t from = int64_t(x1) * bytes;
            for (int64_t offset = from; offset < from + int64_t(vector_pixels) * bytes; offset += 16)
                box_group_16(src, dst, offset, r, y1, y2, scale);
        }
    }
    if (vector_pixels < m)
        box_columns_scalar(src, dst, bytes, x1 + vector_pixels, x2, y1, y2, r,
                           bytes == 1 ? box_conversion::truncated : box_conversion::divided);
}

// Replaces alpha by (sum - h4) * f4 over the vertical window, with colour taken from temp. The
// destination is an input too: it supplies the pixels wherever temp has alpha 0.
void coverage_columns_4_sse2(const kernel_plane& temp, const kernel_plane& dst, int64_t r, int x1, int x2, int y1,
                             int y2)
{
    const int m = x2 - x1 + 1;
    // Blocks are 16 columns wide although a vector holds 4 pixels, so m = 20 gives four vectors
    // and leaves 4 columns to the scalar helper.
    const int vector_columns = 16 * (m / 16);
    if (vector_columns > 0 && r > vector_radius_limit)
        coverage_columns_4_scalar(temp, dst, r, x1, x1 + vector_columns - 1, y1, y2, true);
    else if (vector_columns > 0) {
        const coverage_factors f = make_coverage_factors(r);
        const __m128 f4 = _mm_set1_ps(f.f4);
        const __m128i h4 = _mm_set1_epi32(int(f.h4));
        const __m128i zero = _mm_setzero_si128();
        const __m128i colour = _mm_set1_epi32(0x00FFFFFF);
        const int64_t h = temp.height;
        for (int64_t x = x1; x < x1 + vector_columns; x += 4) {
            int64_t primed[4];
            prime_window_sums(temp.first + 4 * x + 3, temp.stride, 4, 4, h, y1, r, primed);
            __m128i sum = lanes_of(primed);
            // Shifting each pixel right by 24 leaves its byte 3, the alpha, as a number the sums
            // can take directly.
            const auto alpha_at = [&](int64_t y) {
                return _mm_srli_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(temp.first + y * temp.stride + 4 * x)), 24);
            };
            for (int64_t y = y1; y <= y2; ++y) {
                sum = _mm_add_epi32(sum, alpha_at(clamp_index(y + r, h)));
                const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(temp.first + y * temp.stride + 4 * x));
                __m128i* target = reinterpret_cast<__m128i*>(dst.first + y * dst.stride + 4 * x);
                __m128i ramp = _mm_cvtps_epi32(_mm_mul_ps(_mm_cvtepi32_ps(_mm_sub_epi32(sum, h4)), f4));
                // SSE2 has no 32-bit minimum or maximum, so the clamp to 0 … 255 is done by
                // packing down to bytes and widening again: -7 becomes 0 and 300 becomes 255.
                ramp = _mm_packus_epi16(_mm_packs_epi32(ramp, ramp), zero);
                ramp = _mm_unpacklo_epi16(_mm_unpacklo_epi8(ramp, zero), zero);
                const __m128i result = _mm_or_si128(_mm_and_si128(here, colour), _mm_slli_epi32(ramp, 24));
                // Where the rows pass left alpha 0 the image keeps its pixel.
                const __m128i keep = _mm_cmpeq_epi32(_mm_srli_epi32(here, 24), zero);
                const __m128i old = _mm_loadu_si128(target);
                // Selects by masks, as SSE2 has no blend: keep lanes are all ones or all zeros, so
                // each pixel comes whole from old or from result.
                _mm_storeu_si128(target, _mm_or_si128(_mm_and_si128(keep, old), _mm_andnot_si128(keep, result)));
                sum = _mm_sub_epi32(sum, alpha_at(clamp_index(y - r, h)));
            }
        }
    }
    if (vector_columns < m)
        coverage_columns_4_scalar(temp, dst, r, x1 + vector_columns, x2, y1, y2, false);
}

// Scales every byte with truncation and a ceiling of 255: at strength 1.5, 200 would be 300 and
// becomes 255, while 3 gives 4.5 and becomes 4. A NaN product fails the comparison and also gives
// 255.
void shadow_strength_sse2(uint8_t* bytes, int64_t n, float strength)
{
    for (int64_t i = 0; i < n; ++i) {
        const float x = float(bytes[i]) * strength;
        bytes[i] = !(x < 255.0f) ? 255 : uint8_t(int(x));
    }
}

// Subtracts the mask from the shadow and stops at 0, where an unsigned byte would otherwise wrap:
// 10 less 30 gives 0, not 236.
void shadow_combine_sse2(uint8_t* shadow, const uint8_t* mask, int64_t n)
{
    for (int64_t i = 0; i < n; ++i)
        shadow[i] = shadow[i] > mask[i] ? uint8_t(shadow[i] - mask[i]) : 0;
}

void shadow_apply_sse2(uint8_t* pixels, const uint8_t* shadow, int64_t n)
{
    for (int64_t i = 0; i < n; ++i) {
        uint8_t* p = pixels + 4 * i;
        // Alpha is read once up front, so the colours are scaled by the pixel's own alpha and not
        // by the sum with the shadow.
        const int a = p[3];
        for (int c = 0; c < 3; ++c)
            p[c] = uint8_t(p[c] * a / 255);
        const int sum = a + shadow[i];
        p[3] = uint8_t(sum > 255 ? 255 : sum);
    }
}

} // namespace ov
