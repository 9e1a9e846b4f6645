#include "render_through_lut.h"

#include "render_through_lut_pixel.h"

#include <emmintrin.h>

namespace {

// Steps to the red and green neighbours of a lattice entry.
constexpr int red = ov::lut3d::red_stride;
constexpr int green = ov::lut3d::green_stride;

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
    const render_pixel::finishing f = render_pixel::finishing_of(job);
    const ov::pixel_argb16* const lut = job.lut;
    const bool original = job.show_original;
    render_pixel::walk(job, out, first, count, width, [lut, original, f](int x, int y, const uint8_t* s) {
        const int b = s[0], g = s[1], r = s[2];
        const uint32_t alpha = s[3];
        if (original)
            return render_pixel::finish(f, render_pixel::unchanged(f, x, y, r, g, b), alpha);
        const render_pixel::axis_table& axes = render_pixel::axes;
        const __m128 tr = _mm_set1_ps(axes.fraction[r]);
        const __m128 tg = _mm_set1_ps(axes.fraction[g]);
        const __m128 tb = _mm_set1_ps(axes.fraction[b]);
        const ov::pixel_argb16* base = lut + (axes.node[r] * red + axes.node[g] * green + axes.node[b]);
        const __m128i face0 = lerp(edge(base, tb), edge(base + red, tb), tr);
        const __m128i face1 = lerp(edge(base + green, tb), edge(base + red + green, tb), tr);
        const __m128i v = lerp(face0, face1, tg);
        if (f.hatch) {
            // Lanes B, G, R, A.
            const int b16 = _mm_cvtsi128_si32(v);
            const int g16 = _mm_cvtsi128_si32(_mm_shuffle_epi32(v, 1));
            const int r16 = _mm_cvtsi128_si32(_mm_shuffle_epi32(v, 2));
            return render_pixel::finish(f, render_pixel::hatched(x, y, r16, g16, b16), alpha);
        }
        // floor(v/257) = (v·65281) >> 24 on the four lanes: to 16 bits (offset for the signed pack), the high
        // half of the product, then 8 more bits; the low three bytes are B, G, R.
        const __m128i offset = _mm_sub_epi32(v, _mm_set1_epi32(32768));
        const __m128i words = _mm_add_epi16(_mm_packs_epi32(offset, offset), _mm_set1_epi16(-32768));
        const __m128i bytes = _mm_srli_epi16(_mm_mulhi_epu16(words, _mm_set1_epi16(-255)), 8); // × 65281
        const uint32_t colour = uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(bytes, bytes))) & 0x00FFFFFFu;
        return render_pixel::finish(f, colour, alpha);
    });
}
