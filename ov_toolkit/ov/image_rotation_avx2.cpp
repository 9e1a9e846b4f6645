/*
 * AVX2 stripe kernel of the image rotation. For each result pixel it computes the source position
 * that lands there, eight columns at a time, and samples the nearest pixel or blends four
 * neighbours. Positions outside the source are clamped, so edge pixels repeat. rotated_avx2 maps
 * the store to a pixel size and calls rotate_rows; that leaves the columns after the last full
 * step, and all three-byte pixels, to rotated_pixels.
 */
#include "ov/image_rotation.h"
#include "ov/image_rotation_pixel.h"

#include <immintrin.h>

namespace ov {

namespace {

// Limits each index to 0 … count − 1, so count must be at least 1. With count 10, −3 becomes 0 and
// 12 becomes 9.
__m256i clamp_epi32(__m256i v, int count)
{
    return _mm256_min_epi32(_mm256_max_epi32(v, _mm256_setzero_si256()), _mm256_set1_epi32(count - 1));
}

// Fills rows top to bottom, both included, of the target and only reads the source, so bands with
// separate rows can run at the same time.
template <int N>
void rotate_rows(const rotation_job& job, int top, int bottom)
{
    const rotation_frame f(job);
    // With w = 20 the vector steps end at 19 / 8 · 8 = 16 and columns 16 to 19 go singly; with w =
    // 16 they end at 8, leaving the last eight to the single steps.
    const int w = job.width;
    // The three-byte store goes one pixel at a time; the others in steps of eight over columns 0 up to
    // (right / 8) · 8, right being the last column.
    const int vector_end = N == 3 ? 0 : (w - 1) / 8 * 8;
    const __m256 c = _mm256_set1_ps(f.c);
    const __m256 minus_s = _mm256_set1_ps(-f.s);
    const __m256 cx = _mm256_set1_ps(f.cx);
    const __m256 cy = _mm256_set1_ps(f.cy);
    const __m256 one = _mm256_set1_ps(1.0f);
    // Taps are gathered by their index from the first pixel: rows are packed, one stride apart.
    const __m256i row_pixels = _mm256_set1_epi32(int(job.source_stride / (N == 4 ? 4 : 1)));
    const auto* words = reinterpret_cast<const int*>(job.source);
    // Works through all rows of the band for one block of columns before the next, so successive
    // rows read nearby parts of the source. The steps of eight need rotation_block to be a
    // multiple of 8, or they would write past vector_stop.
    for (int block = 0; block < w; block += rotation_block) {
        const int block_end = w < block + rotation_block ? w : block + rotation_block;
        const int vector_stop = block_end < vector_end ? block_end : vector_end;
        for (int y = top; y <= bottom; ++y) {
            const float dy = float(y) - f.cy;
            // The share of the row in both coordinates is the same for all its columns, so it is
            // computed once per row.
            const __m256 ys = _mm256_set1_ps(dy * f.s);
            const __m256 yc = _mm256_set1_ps(dy * f.c);
            uint8_t* row = job.target + y * job.target_stride;
            __m256i columns = _mm256_add_epi32(_mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7), _mm256_set1_epi32(block));
            for (int x = block; x < vector_stop; x += 8) {
                // Maps result columns back to source positions. With c = 0, s = 1 and cx = cy = 2,
                // result pixel (4, 2) has dx = 2 and dy = 0, giving sx = 2 and sy = 0.
                const __m256 dx = _mm256_sub_ps(_mm256_cvtepi32_ps(columns), cx);
                const __m256 sx = _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(dx, c), ys), cx);
                const __m256 sy = _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(dx, minus_s), yc), cy);
                // Advanced here, ahead of the continue in the nearest branch, so both kinds of
                // sampling move on. Counting in whole numbers keeps float errors from adding up
                // along the row.
                columns = _mm256_add_epi32(columns, _mm256_set1_epi32(8));
                if (!job.bilinear) {
                    // Under the default rounding mode halves go to even: 2.5 picks column 2 and
                    // 3.5 column 4. Clamping follows the rounding.
                    const __m256i xi = clamp_epi32(_mm256_cvtps_epi32(sx), w);
                    const __m256i yi = clamp_epi32(_mm256_cvtps_epi32(sy), job.height);
                    if constexpr (N == 4) {
                        // Index in whole pixels from the first one, held in signed 32 bits; the
                        // gather multiplies it by 4 to get bytes.
                        const __m256i index = _mm256_add_epi32(_mm256_mullo_epi32(yi, row_pixels), xi);
                        _mm256_storeu_si256(reinterpret_cast<__m256i*>(row + int64_t(x) * 4),
                                            _mm256_i32gather_epi32(words, index, 4));
                    } else {
                        // Nearest one-byte pixels are read byte by byte.
                        alignas(32) int32_t xs[8], ys_[8];
                        _mm256_store_si256(reinterpret_cast<__m256i*>(xs), xi);
                        _mm256_store_si256(reinterpret_cast<__m256i*>(ys_), yi);
                        for (int i = 0; i < 8; ++i)
                            row[x + i] = job.source[ys_[i] * job.source_stride + xs[i]];
                    }
                    continue;
                }
                // Floor, not truncation, keeps the fractions within 0 … 1 left of and above the
                // picture: sx = −0.25 gives x0 = −1 and gx = 0.75.
                const __m256 floor_x = _mm256_floor_ps(sx);
                const __m256 floor_y = _mm256_floor_ps(sy);
                const __m256i x0 = _mm256_cvttps_epi32(floor_x);
                const __m256i y0 = _mm256_cvttps_epi32(floor_y);
                const __m256 gx = _mm256_sub_ps(sx, floor_x), gy = _mm256_sub_ps(sy, floor_y);
                const __m256 hx = _mm256_sub_ps(one, gx), hy = _mm256_sub_ps(one, gy);
                const __m256i one_i = _mm256_set1_epi32(1);
                // Both neighbours are clamped separately, so at an edge they fall on the same
                // pixel: with w = 10 and x0 = 9, left and right are both 9.
                const __m256i left = clamp_epi32(x0, w), right = clamp_epi32(_mm256_add_epi32(x0, one_i), w);
                const __m256i upper = _mm256_mullo_epi32(clamp_epi32(y0, job.height), row_pixels);
                const __m256i lower =
                    _mm256_mullo_epi32(clamp_epi32(_mm256_add_epi32(y0, one_i), job.height), row_pixels);
                const int scale = N == 4 ? 4 : 1;
                // One-byte taps are 4-byte words at the pixel's byte address, whose low byte is the tap.
                const __m256i w00 = _mm256_i32gather_epi32(words, _mm256_add_epi32(upper, left), scale);
                const __m256i w10 = _mm256_i32gather_epi32(words, _mm256_add_epi32(upper, right), scale);
                const __m256i w01 = _mm256_i32gather_epi32(words, _mm256_add_epi32(lower, left), scale);
                const __m256i w11 = _mm256_i32gather_epi32(words, _mm256_add_epi32(lower, right), scale);
                const __m256i byte_mask = _mm256_set1_epi32(0xFF);
                __m256i packed = _mm256_setzero_si256();
                // Each pass blends one byte of the four taps and puts it back at its own position,
                // so the order of the colours does not matter. One-byte pixels need only the first
                // pass, whose mask drops the three neighbouring bytes.
                for (int k = 0; k < (N == 4 ? 4 : 1); ++k) {
                    const __m128i shift = _mm_cvtsi32_si128(8 * k);
                    auto channel = [&](__m256i word) {
                        return _mm256_cvtepi32_ps(_mm256_and_si256(_mm256_srl_epi32(word, shift), byte_mask));
                    };
                    // Blends vertically, then horizontally. Left taps of 100 and right taps of 200
                    // with gx = 0.25 give 0.75 · 100 + 0.25 · 200 = 125. Fusing a multiply with
                    // its add would round differently and could change the bytes.
                    const __m256 l = _mm256_add_ps(_mm256_mul_ps(hy, channel(w00)), _mm256_mul_ps(gy, channel(w01)));
                    const __m256 r = _mm256_add_ps(_mm256_mul_ps(hy, channel(w10)), _mm256_mul_ps(gy, channel(w11)));
                    const __m256 v = _mm256_add_ps(_mm256_mul_ps(hx, l), _mm256_mul_ps(gx, r));
                    // Halves to even, saturated to a byte.
                    const __m256i rounded =
                        _mm256_min_epi32(_mm256_max_epi32(_mm256_cvtps_epi32(v), _mm256_setzero_si256()), byte_mask);
                    packed = _mm256_or_si256(packed, _mm256_sll_epi32(rounded, shift));
                }
                if constexpr (N == 4) {
                    _mm256_storeu_si256(reinterpret_cast<__m256i*>(row + int64_t(x) * 4), packed);
                } else {
                    // The eight results sit in 32-bit lanes, so they go through an array to be
                    // stored as single bytes.
                    alignas(32) int32_t values[8];
                    _mm256_store_si256(reinterpret_cast<__m256i*>(values), packed);
                    for (int i = 0; i < 8; ++i)
                        row[x + i] = uint8_t(values[i]);
                }
            }
            // Finishes the block from where the vector steps stopped. In a block that lies wholly
            // past vector_end, as for three-byte pixels, it starts at the block's first column.
            rotated_pixels<N>(job, f, y, vector_stop > block ? vector_stop : block, block_end);
        }
    }
}

} // namespace

template <typename Impl>
void rotated_avx2(const rotation_job& job, int top, int bottom)
{
    // Stores with equal pixel sizes share one rotate_rows: image_simple<4>, image_freeimage and
    // image_crossbreed all use the four-byte one.
    rotate_rows<rotation_pixel_bytes<Impl>()>(job, top, bottom);
}

// The header only declares the template, so each store that callers use has to be instantiated
// here.
template void rotated_avx2<image_simple<1, unsigned char>>(const rotation_job&, int, int);
template void rotated_avx2<image_simple<3, unsigned char>>(const rotation_job&, int, int);
template void rotated_avx2<image_simple<4, unsigned char>>(const rotation_job&, int, int);
template void rotated_avx2<image_freeimage>(const rotation_job&, int, int);
template void rotated_avx2<image_crossbreed>(const rotation_job&, int, int);

} // namespace ov
