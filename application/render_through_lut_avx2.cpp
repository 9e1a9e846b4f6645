#include "render_through_lut.h"

#include "render_through_lut_pixel.h"

#include <immintrin.h>

// Compiled with -mavx2 only. Nothing here may have external linkage but the member itself: every helper is
// local, and no library template is used, so no AVX2 copy of shared code can reach a baseline unit.

namespace {

// Steps to the red and green neighbours of a lattice entry (constants: ov::lut3d::index is an inline function).
constexpr int red = ov::lut3d::red_stride;
constexpr int green = ov::lut3d::green_stride;

inline __m256i lerp8(__m256i c0, __m256i c1, __m256 t)
{
    return _mm256_add_epi32(c0, _mm256_cvtps_epi32(_mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_sub_epi32(c1, c0)), t)));
}

inline __m128i lerp4(__m128i c0, __m128i c1, __m128 t)
{
    return _mm_add_epi32(c0, _mm_cvtps_epi32(_mm_mul_ps(_mm_cvtepi32_ps(_mm_sub_epi32(c1, c0)), t)));
}

// Two blue edges at once: lanes 0–3 the edge at `a`, lanes 4–7 the edge at `b`, each along blue.
inline __m256i edges(const ov::pixel_argb16* a, const ov::pixel_argb16* b, __m256 tb)
{
    const __m128i wa = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a));
    const __m128i wb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b));
    const __m256i lower = _mm256_cvtepu16_epi32(_mm_unpacklo_epi64(wa, wb));
    const __m256i upper = _mm256_cvtepu16_epi32(_mm_unpackhi_epi64(wa, wb));
    return lerp8(lower, upper, tb);
}

} // namespace

void render_through_lut_avx2(const render_job& job, ov::pixel_argb* out, int64_t first, int64_t count, int width)
{
    const render_pixel::finishing f = render_pixel::finishing_of(job);
    const ov::pixel_argb16* const lut = job.lut;
    const bool original = job.show_original;
    render_pixel::walk(job, out, first, count, width, [lut, original, f](int x, int y, const uint8_t* s) {
        const int b = s[0], g = s[1], r = s[2];
        const uint32_t alpha = s[3];
        if (original)
            return render_pixel::finish(f, render_pixel::unchanged(f, x, y, r, g, b), alpha);
        const render_pixel::axis_table& axes = render_pixel::axes;
        const __m256 tr = _mm256_set1_ps(axes.fraction[r]);
        const __m128 tg = _mm_set1_ps(axes.fraction[g]);
        const __m256 tb = _mm256_set1_ps(axes.fraction[b]);
        const ov::pixel_argb16* base = lut + (axes.node[r] * red + axes.node[g] * green + axes.node[b]);
        // Lanes 0–3 hold green node g, lanes 4–7 node g + 1: the red step makes both faces at once.
        const __m256i near_red = edges(base, base + green, tb);
        const __m256i far_red = edges(base + red, base + red + green, tb);
        const __m256i faces = lerp8(near_red, far_red, tr);
        const __m128i v = lerp4(_mm256_castsi256_si128(faces), _mm256_extracti128_si256(faces, 1), tg);
        if (f.hatch) {
            // Lanes B, G, R, A.
            const int b16 = _mm_cvtsi128_si32(v);
            const int g16 = _mm_cvtsi128_si32(_mm_shuffle_epi32(v, 1));
            const int r16 = _mm_cvtsi128_si32(_mm_shuffle_epi32(v, 2));
            return render_pixel::finish(f, render_pixel::hatched(x, y, r16, g16, b16), alpha);
        }
        // floor(v/257) = (v·65281) >> 24 on the four lanes; the low three bytes are B, G, R.
        const __m128i words = _mm_packus_epi32(v, v);
        const __m128i bytes = _mm_srli_epi16(_mm_mulhi_epu16(words, _mm_set1_epi16(-255)), 8); // × 65281
        const uint32_t colour = uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(bytes, bytes))) & 0x00FFFFFFu;
        return render_pixel::finish(f, colour, alpha);
    });
}
