/*
 * Converts host pixels to four floats and back with SSE2, and runs the pixels of a render through
 * an effect. Each callback hands iterate8 or iterate16 a map from colour to colour: the
 * component's process_pixel or, for the cone effect, the held LUT's lookup. The public conversions
 * wrap the same inline functions, so both give equal results. The refcon must point to the type
 * its callback casts to, as nothing checks it.
 */
#include "pixel_conversion.h"

#include "framework/component.h"
#include "vexora/published_lut.h"

#include <emmintrin.h>

#include <bit>
#include <cstdint>

namespace ov1 {
namespace {

// With either input factor, a full channel (255 or 32767) multiplies out to exactly 1.0 after
// rounding.
const __m128 in8 = _mm_set1_ps(std::bit_cast<float>(0x3B808081u));
const __m128 out8 = _mm_set1_ps(255.0f);
const __m128 in16 = _mm_set1_ps(std::bit_cast<float>(0x38000100u));
const __m128 out16 = _mm_set1_ps(32767.0f);

// Lanes hold A, R, G, B in memory order.
inline color4f store(__m128 v)
{
    color4f c;
    _mm_storeu_ps(&c.a, v);
    return c;
}

// A NaN or a product beyond int32 becomes 0x80000000, whose low bits give channel 0.
inline __m128i truncated(const color4f& c, __m128 scale)
{
    return _mm_cvttps_epi32(_mm_mul_ps(_mm_loadu_ps(&c.a), scale));
}

} // namespace

// Loads and stores move 16 bytes from c.a onwards, so the colour must be exactly its four floats.
static_assert(sizeof(color4f) == 16);

static inline color4f pixel8_to_color_inline(const PF_Pixel8& in)
{
    const __m128i bytes = _mm_cvtsi32_si128(int(std::bit_cast<uint32_t>(in)));
    // Zero-extended in two steps, bytes to words to 32-bit integers, because the float conversion
    // takes signed 32-bit lanes.
    const __m128i words = _mm_unpacklo_epi8(bytes, _mm_setzero_si128());
    const __m128i ints = _mm_unpacklo_epi16(words, _mm_setzero_si128());
    return store(_mm_mul_ps(_mm_cvtepi32_ps(ints), in8));
}

static inline PF_Pixel8 color_to_pixel8_inline(const color4f& c)
{
    // Low bytes only, so that the saturating packs keep them as they are.
    const __m128i bytes = _mm_and_si128(truncated(c, out8), _mm_set1_epi32(0xFF));
    // A channel of 1.1 gives 280, masked to 24; without the mask the packs would clamp it to 255.
    const __m128i packed = _mm_packus_epi16(_mm_packs_epi32(bytes, bytes), bytes);
    return std::bit_cast<PF_Pixel8>(_mm_cvtsi128_si32(packed));
}

static inline color4f pixel16_to_color_inline(const PF_Pixel16& in)
{
    const __m128i words = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(&in));
    const __m128i ints = _mm_unpacklo_epi16(words, _mm_setzero_si128());
    return store(_mm_mul_ps(_mm_cvtepi32_ps(ints), in16));
}

static inline PF_Pixel16 color_to_pixel16_inline(const color4f& c)
{
    // The low word of each lane gathered into the low eight bytes.
    __m128i words = _mm_shufflelo_epi16(truncated(c, out16), _MM_SHUFFLE(3, 3, 2, 0));
    // Words 0, 2, 4 and 6 end up in the low half. Shuffles are used because the SSE2 pack from 32
    // to 16 bits is signed and would clamp 32768 to 32767.
    words = _mm_shufflehi_epi16(words, _MM_SHUFFLE(3, 3, 2, 0));
    words = _mm_shuffle_epi32(words, _MM_SHUFFLE(3, 3, 2, 0));
    return std::bit_cast<PF_Pixel16>(_mm_cvtsi128_si64(words));
}

namespace {

// The pixel stays in registers from the host's bytes to the host's bytes; for the cone effect its LUT's lookup is
// inlined here, which is most of a frame's time at one thread.
template <typename Map>
PF_Err iterate8(const Map& map, const PF_Pixel8* in, PF_Pixel8* out)
{
    *out = color_to_pixel8_inline(map(pixel8_to_color_inline(*in)));
    return PF_Err_NONE;
}

template <typename Map>
PF_Err iterate16(const Map& map, const PF_Pixel16* in, PF_Pixel16* out)
{
    *out = color_to_pixel16_inline(map(pixel16_to_color_inline(*in)));
    return PF_Err_NONE;
}

} // namespace

PF_Err iterate_pixel8(void* refcon, int32_t x, int32_t y, PF_Pixel8* in, PF_Pixel8* out)
{
    return iterate8(
        [&](const color4f& pixel) {
            color4f result{};
            static_cast<icomponent_v1*>(refcon)->process_pixel(x, y, pixel, result);
            return result;
        },
        in, out);
}

PF_Err iterate_pixel16(void* refcon, int32_t x, int32_t y, PF_Pixel16* in, PF_Pixel16* out)
{
    return iterate16(
        [&](const color4f& pixel) {
            color4f result{};
            static_cast<icomponent_v1*>(refcon)->process_pixel(x, y, pixel, result);
            return result;
        },
        in, out);
}

// The position is ignored because the lookup depends on the colour alone.
PF_Err iterate_cone_pixel8(void* refcon, int32_t, int32_t, PF_Pixel8* in, PF_Pixel8* out)
{
    return iterate8(
        [&](const color4f& pixel) { return static_cast<const published_lut::held*>(refcon)->lookup(pixel); }, in, out);
}

PF_Err iterate_cone_pixel16(void* refcon, int32_t, int32_t, PF_Pixel16* in, PF_Pixel16* out)
{
    return iterate16(
        [&](const color4f& pixel) { return static_cast<const published_lut::held*>(refcon)->lookup(pixel); }, in, out);
}

color4f pixel8_to_color(const PF_Pixel8& in)
{
    return pixel8_to_color_inline(in);
}

PF_Pixel8 color_to_pixel8(const color4f& c)
{
    return color_to_pixel8_inline(c);
}

color4f pixel16_to_color(const PF_Pixel16& in)
{
    return pixel16_to_color_inline(in);
}

PF_Pixel16 color_to_pixel16(const color4f& c)
{
    return color_to_pixel16_inline(c);
}

} // namespace ov1
