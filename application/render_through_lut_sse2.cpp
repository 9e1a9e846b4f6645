#include "render_through_lut.h"

#include "render_through_lut_pixel.h"

#include <emmintrin.h>

namespace {

// The lerp of four channels at once: c0 + round(t · (c1 − c0)) in single precision; the conversion rounds
// half to even (the processor's default mode), as the plain member does.
inline __m128i lerp(__m128i c0, __m128i c1, __m128 t)
{
    return _mm_add_epi32(c0, _mm_cvtps_epi32(_mm_mul_ps(_mm_cvtepi32_ps(_mm_sub_epi32(c1, c0)), t)));
}

// Both corners of the blue edge starting at `e` (adjacent in the lattice) as lerp of four 32-bit channels.
inline __m128i edge(const ov::pixel_argb16* e, __m128 tb)
{
    const __m128i words = _mm_loadu_si128(reinterpret_cast<const __m128i*>(e));
    const __m128i zero = _mm_setzero_si128();
    return lerp(_mm_unpacklo_epi16(words, zero), _mm_unpackhi_epi16(words, zero), tb);
}

} // namespace

void render_through_lut_sse2(const render_job& job, ov::pixel_argb* out, int64_t first, int64_t count, int width)
{
    render_pixel::walk(job, out, first, count, width, [&job](int x, int y, const uint8_t* s) {
        const int b = s[0], g = s[1], r = s[2];
        const uint32_t alpha = s[3];
        if (job.show_original)
            return render_pixel::finish(job, x, y, r * 257, g * 257, b * 257, alpha);
        const render_pixel::axis ar = render_pixel::split(r), ag = render_pixel::split(g), ab = render_pixel::split(b);
        const __m128 scale = _mm_set1_ps(1.0f / 65536.0f);
        const __m128 tr = _mm_mul_ps(_mm_set1_ps(float(ar.fraction)), scale);
        const __m128 tg = _mm_mul_ps(_mm_set1_ps(float(ag.fraction)), scale);
        const __m128 tb = _mm_mul_ps(_mm_set1_ps(float(ab.fraction)), scale);
        const ov::pixel_argb16* base = job.lut + (ar.node * 289 + ag.node * 17 + ab.node);
        const __m128i face0 = lerp(edge(base, tb), edge(base + 289, tb), tr);
        const __m128i face1 = lerp(edge(base + 17, tb), edge(base + 289 + 17, tb), tr);
        const __m128i v = lerp(face0, face1, tg);
        // Lanes B, G, R, A.
        const int b16 = _mm_cvtsi128_si32(v);
        const int g16 = _mm_cvtsi128_si32(_mm_shuffle_epi32(v, 1));
        const int r16 = _mm_cvtsi128_si32(_mm_shuffle_epi32(v, 2));
        return render_pixel::finish(job, x, y, r16, g16, b16, alpha);
    });
}
