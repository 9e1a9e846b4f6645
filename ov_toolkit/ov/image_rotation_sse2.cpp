/*
 * Fills rows of a rotated image backwards: each target pixel is turned back to a source position,
 * and the source is read there. rotated_sse2 turns the image type into a pixel byte count and
 * hands over to rotate_rows, which works out positions four columns at a time, clamps them to the
 * source and then copies or blends. The columns left at the right edge go to rotated_pixels from
 * the shared header. The vector code repeats that scalar arithmetic step by step, so a change to
 * one has to be made in both, or the two would differ within one row.
 */
#include "ov/image_rotation.h"
#include "ov/image_rotation_pixel.h"

#include <emmintrin.h>

namespace ov {

namespace {

// ⌊v⌋ of four floats with SSE2 alone: truncation, then one down where that went up (negative fractions).
__m128i floor_epi32(__m128 v, __m128& floored)
{
    __m128i t = _mm_cvttps_epi32(v);
    const __m128 back = _mm_cvtepi32_ps(t);
    const __m128i above = _mm_castps_si128(_mm_cmpgt_ps(back, v));
    t = _mm_add_epi32(t, above); // above is −1 where the truncation rose
    // Converted again from the corrected integer, so that v minus floored is never negative: −1.25
    // truncates to −1, is lowered to −2 and leaves the fraction 0.75.
    floored = _mm_cvtepi32_ps(t);
    return t;
}

// Limits each lane to 0 … count − 1 by masks, as SSE2 has no 32-bit minimum or maximum. With count
// 10, the lanes −3, 0, 9, 12 become 0, 0, 9, 9. count must be at least 1.
__m128i clamp_epi32(__m128i v, int count)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i last = _mm_set1_epi32(count - 1);
    v = _mm_and_si128(v, _mm_cmpgt_epi32(v, zero));
    const __m128i over = _mm_cmpgt_epi32(v, last);
    return _mm_or_si128(_mm_andnot_si128(over, v), _mm_and_si128(over, last));
}

// The four bytes of a 32-bit word as four floats.
__m128 bytes_to_floats(uint32_t word)
{
    // Interleaving with zero widens without a sign, so a byte of 200 becomes 200.0 and not a
    // negative number.
    const __m128i zero = _mm_setzero_si128();
    const __m128i bytes = _mm_cvtsi32_si128(int(word));
    return _mm_cvtepi32_ps(_mm_unpacklo_epi16(_mm_unpacklo_epi8(bytes, zero), zero));
}

// Writes target rows top to bottom, both included. N has to be 1, 3 or 4, since the last bilinear
// branch is written for exactly three channels.
template <int N>
void rotate_rows(const rotation_job& job, int top, int bottom)
{
    const rotation_frame f(job);
    const int w = job.width;
    // Steps of four cover columns 0 up to (right / 4) · 4, right being the last column.
    const int vector_end = (w - 1) / 4 * 4;
    const __m128 c = _mm_set1_ps(f.c);
    const __m128 minus_s = _mm_set1_ps(-f.s);
    const __m128 cx = _mm_set1_ps(f.cx);
    const __m128 cy = _mm_set1_ps(f.cy);
    const __m128 one = _mm_set1_ps(1.0f);
    for (int block = 0; block < w; block += rotation_block) {
        const int block_end = w < block + rotation_block ? w : block + rotation_block;
        // Stays a multiple of 4 from the block's start. With a width of 70, vector_end is 68: the
        // second block takes columns 64 to 67 as one vector and leaves 68 and 69 to the scalar
        // call.
        const int vector_stop = block_end < vector_end ? block_end : vector_end;
        for (int y = top; y <= bottom; ++y) {
            const float dy = float(y) - f.cy;
            const __m128 ys = _mm_set1_ps(dy * f.s);
            const __m128 yc = _mm_set1_ps(dy * f.c);
            uint8_t* row = job.target + y * job.target_stride;
            __m128i columns = _mm_add_epi32(_mm_setr_epi32(0, 1, 2, 3), _mm_set1_epi32(block));
            for (int x = block; x < vector_stop; x += 4) {
                // Each position comes from the integer column instead of adding a step to the last
                // one, so no rounding error builds up along the row.
                const __m128 dx = _mm_sub_ps(_mm_cvtepi32_ps(columns), cx);
                const __m128 sx = _mm_add_ps(_mm_add_ps(_mm_mul_ps(dx, c), ys), cx);
                const __m128 sy = _mm_add_ps(_mm_add_ps(_mm_mul_ps(dx, minus_s), yc), cy);
                columns = _mm_add_epi32(columns, _mm_set1_epi32(4));
                // The aligned stores below need 16-byte alignment. The indices go through memory
                // because SSE2 cannot load from four separate addresses at once.
                alignas(16) int32_t xi[4], yi[4];
                if (!job.bilinear) {
                    // Rounds to nearest, halves to even in the default rounding mode, as
                    // nearbyintf does in the scalar pixel. Positions outside the source take the
                    // nearest edge pixel.
                    _mm_store_si128(reinterpret_cast<__m128i*>(xi), clamp_epi32(_mm_cvtps_epi32(sx), w));
                    _mm_store_si128(reinterpret_cast<__m128i*>(yi), clamp_epi32(_mm_cvtps_epi32(sy), job.height));
                    for (int i = 0; i < 4; ++i)
                        std::memcpy(row + int64_t(x + i) * N,
                                    job.source + yi[i] * job.source_stride + int64_t(xi[i]) * N, N);
                    continue;
                }
                __m128 floor_x, floor_y;
                const __m128i x0 = floor_epi32(sx, floor_x);
                const __m128i y0 = floor_epi32(sy, floor_y);
                alignas(16) float fx[4], fy[4];
                _mm_store_ps(fx, _mm_sub_ps(sx, floor_x));
                _mm_store_ps(fy, _mm_sub_ps(sy, floor_y));
                alignas(16) int32_t x1i[4], y1i[4];
                const __m128i one_i = _mm_set1_epi32(1);
                _mm_store_si128(reinterpret_cast<__m128i*>(xi), clamp_epi32(x0, w));
                // The neighbour is clamped from the unclamped x0 + 1. For x0 = −1 both indices
                // become 0 and the edge pixel is blended with itself; adding 1 after clamping
                // would wrongly mix in column 1.
                _mm_store_si128(reinterpret_cast<__m128i*>(x1i), clamp_epi32(_mm_add_epi32(x0, one_i), w));
                _mm_store_si128(reinterpret_cast<__m128i*>(yi), clamp_epi32(y0, job.height));
                _mm_store_si128(reinterpret_cast<__m128i*>(y1i), clamp_epi32(_mm_add_epi32(y0, one_i), job.height));
                if constexpr (N == 4) {
                    for (int i = 0; i < 4; ++i) {
                        const uint8_t* upper = job.source + yi[i] * job.source_stride;
                        const uint8_t* lower = job.source + y1i[i] * job.source_stride;
                        uint32_t w00, w10, w01, w11;
                        std::memcpy(&w00, upper + int64_t(xi[i]) * 4, 4);
                        std::memcpy(&w10, upper + int64_t(x1i[i]) * 4, 4);
                        std::memcpy(&w01, lower + int64_t(xi[i]) * 4, 4);
                        std::memcpy(&w11, lower + int64_t(x1i[i]) * 4, 4);
                        // One pixel at a time here, its four channels side by side in a vector, so
                        // a single pair of fractions serves all lanes.
                        const __m128 gx = _mm_set1_ps(fx[i]), gy = _mm_set1_ps(fy[i]);
                        const __m128 hx = _mm_sub_ps(one, gx), hy = _mm_sub_ps(one, gy);
                        const __m128 l =
                            _mm_add_ps(_mm_mul_ps(hy, bytes_to_floats(w00)), _mm_mul_ps(gy, bytes_to_floats(w01)));
                        const __m128 r =
                            _mm_add_ps(_mm_mul_ps(hy, bytes_to_floats(w10)), _mm_mul_ps(gy, bytes_to_floats(w11)));
                        const __m128i v = _mm_cvtps_epi32(_mm_add_ps(_mm_mul_ps(hx, l), _mm_mul_ps(gx, r)));
                        // Both packs saturate, which holds each channel within 0 … 255 as
                        // saturate_byte does.
                        const __m128i packed = _mm_packus_epi16(_mm_packs_epi32(v, v), _mm_setzero_si128());
                        const uint32_t result = uint32_t(_mm_cvtsi128_si32(packed));
                        std::memcpy(row + int64_t(x + i) * 4, &result, 4);
                    }
                } else if constexpr (N == 1) {
                    alignas(16) float p00[4], p10[4], p01[4], p11[4];
                    for (int i = 0; i < 4; ++i) {
                        const uint8_t* upper = job.source + yi[i] * job.source_stride;
                        const uint8_t* lower = job.source + y1i[i] * job.source_stride;
                        p00[i] = upper[xi[i]];
                        p10[i] = upper[x1i[i]];
                        p01[i] = lower[xi[i]];
                        p11[i] = lower[x1i[i]];
                    }
                    // Here the four lanes are four neighbouring pixels, each with its own
                    // fractions.
                    const __m128 gx = _mm_load_ps(fx), gy = _mm_load_ps(fy);
                    const __m128 hx = _mm_sub_ps(one, gx), hy = _mm_sub_ps(one, gy);
                    const __m128 l = _mm_add_ps(_mm_mul_ps(hy, _mm_load_ps(p00)), _mm_mul_ps(gy, _mm_load_ps(p01)));
                    const __m128 r = _mm_add_ps(_mm_mul_ps(hy, _mm_load_ps(p10)), _mm_mul_ps(gy, _mm_load_ps(p11)));
                    const __m128 v = _mm_add_ps(_mm_mul_ps(hx, l), _mm_mul_ps(gx, r));
                    // Halves up: truncation of v + 0.5, v being 0 or more.
                    const __m128i rounded = _mm_cvttps_epi32(_mm_add_ps(v, _mm_set1_ps(0.5f)));
                    const __m128i packed = _mm_packus_epi16(_mm_packs_epi32(rounded, rounded), _mm_setzero_si128());
                    const uint32_t result = uint32_t(_mm_cvtsi128_si32(packed));
                    std::memcpy(row + x, &result, 4);
                } else {
                    // Three bytes: positions four at a time, the staged channels one by one.
                    for (int i = 0; i < 4; ++i) {
                        const uint8_t* upper = job.source + yi[i] * job.source_stride;
                        const uint8_t* lower = job.source + y1i[i] * job.source_stride;
                        uint8_t* out = row + int64_t(x + i) * 3;
                        for (int k = 0; k < 3; ++k) {
                            const float q00 = upper[int64_t(xi[i]) * 3 + k], q10 = upper[int64_t(x1i[i]) * 3 + k];
                            const float q01 = lower[int64_t(xi[i]) * 3 + k], q11 = lower[int64_t(x1i[i]) * 3 + k];
                            // Each product is rounded before the sum, so two halves can overshoot:
                            // 255 and 255 at fy = 0.5 give 128 + 128 = 256, which staged_sum caps
                            // at 255.
                            const int l = staged_sum(staged(q00 * (1.0f - fy[i])), staged(q01 * fy[i]));
                            const int r = staged_sum(staged(q10 * (1.0f - fy[i])), staged(q11 * fy[i]));
                            out[k] = uint8_t(staged_sum(staged(float(l) * (1.0f - fx[i])), staged(float(r) * fx[i])));
                        }
                    }
                }
            }
            rotated_pixels<N>(job, f, y, vector_stop > block ? vector_stop : block, block_end);
        }
    }
}

} // namespace

template <typename Impl>
void rotated_sse2(const rotation_job& job, int top, int bottom)
{
    rotate_rows<rotation_pixel_bytes<Impl>()>(job, top, bottom);
}

// The template's body is in this unit alone, so another unit can link only to the image types
// instantiated here; a new type needs its own line.
template void rotated_sse2<image_simple<1, unsigned char>>(const rotation_job&, int, int);
template void rotated_sse2<image_simple<3, unsigned char>>(const rotation_job&, int, int);
template void rotated_sse2<image_simple<4, unsigned char>>(const rotation_job&, int, int);
template void rotated_sse2<image_freeimage>(const rotation_job&, int, int);
template void rotated_sse2<image_crossbreed>(const rotation_job&, int, int);

} // namespace ov
