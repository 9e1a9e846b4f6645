/*
 * Computes in plain scalar code what the window passes (box blur, coverage, shrink, shadow) should
 * produce, and supplies the test images and a printer for mismatches. The averaging passes take
 * each window sum afresh through window_sum, so the instruction sets differ just in how a sum
 * becomes a byte. That choice travels as one flag per row or column, true for rounding, derived
 * from the bands of stripe_bands by the block and group functions. The flags match a kernel run
 * only if they come from the same band count. The functions taking n and avx2 build the flags
 * themselves and chain the passes.
 */
#include "window_reference.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>
#include <sstream>

namespace vexora_test {

// The size enters the seed, so equal seeds still give different content for different shapes. The
// products are int, so the seed has to stay below about 271000. The standard fixes the sequence of
// mt19937, which keeps images the same on each platform.
byte_image patterned(int w, int h, int bytes, int seed)
{
    byte_image image(w, h, bytes);
    std::mt19937 random(uint32_t(seed * 7919 + w * 31 + h));
    for (auto& b : image.data)
        b = uint8_t(random());
    return image;
}

// Random colours under a coverage channel that is 255 except for small rectangles, since the
// coverage and shrink passes act around zero and partial values.
byte_image covered_shapes(int w, int h, int bytes, int seed)
{
    byte_image image = patterned(w, h, bytes, seed);
    // A second generator, so the rectangles do not depend on how many bytes patterned has drawn.
    std::mt19937 random(uint32_t(seed + 17));
    // Coverage is the fourth byte of a four-byte pixel, or the only byte otherwise.
    const int c = bytes == 4 ? 3 : 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.at(x, y, c) = 255;
    // Transparent rectangles, single holes and partly covered pixels.
    const int shapes = 3 + w * h / 40;
    // A 70x23 image gets 3 + 1610 / 40 = 43 rectangles. They may overlap, and the later one wins.
    for (int s = 0; s < shapes; ++s) {
        // Each draw has its own statement, which fixes their order. As arguments of one call they
        // could be evaluated in any order, and the images would vary by compiler.
        const int x0 = int(random() % uint32_t(w));
        const int y0 = int(random() % uint32_t(h));
        const int sw = 1 + int(random() % 4u);
        const int sh = 1 + int(random() % 4u);
        // About two in three rectangles are holes of 0, the others take a random value.
        const uint8_t value = random() % 3u == 0 ? uint8_t(random() % 256u) : 0;
        for (int y = y0; y < y0 + sh && y < h; ++y)
            for (int x = x0; x < x0 + sw && x < w; ++x)
                image.at(x, y, c) = value;
    }
    return image;
}

uint8_t convert_sum(int64_t sum, int64_t r, conversion how)
{
    // Multiplies by the float reciprocal instead of dividing, and the tiny error matters: ten
    // thousand four hundred fifty-five, 41 samples of 255, lands just under 255 for r = 20.
    // Truncated gives 254 there, rounded and divided give 255.
    const float product = float(sum) * (1.0f / float(2 * r + 1));
    switch (how) {
    case conversion::rounded: {
        // lrint follows the current rounding mode, by default ties to even, so 1.5 and 2.5 both
        // become 2.
        const long value = std::lrint(product);
        return uint8_t(value < 0 ? 0 : (value > 255 ? 255 : value));
    }
    case conversion::truncated: return uint8_t(int(product));
    case conversion::divided: return uint8_t(sum / (2 * r + 1));
    }
    return 0;
}

// Cuts an extent into n inclusive ranges, the last taking the remainder: 17 in 3 gives 0-4, 5-9
// and 10-16. n must be at least 1.
std::vector<band> stripe_bands(int width, int height, int n, bool by_columns)
{
    const int extent = by_columns ? width : height;
    const int thickness = extent / n;
    std::vector<band> bands;
    for (int k = 0; k < n; ++k) {
        const int first = k * thickness;
        const int last = k == n - 1 ? extent - 1 : first + thickness - 1;
        // With more bands than lines the thickness is 0, so the leading bands end before they
        // start and are dropped. An extent of 5 in 7 leaves just 0-4.
        if (last >= first)
            bands.push_back({first, last});
    }
    return bands;
}

std::vector<bool> box_row_blocks(const std::vector<band>& bands, int height)
{
    std::vector<bool> rounded(size_t(height), false);
    for (const band& b : bands) {
        // Integer division truncates towards zero, so a last row of 5 would give a limit of 0 and
        // mark rows 0 to 7, beyond the band.
        if (b.last < 7)
            continue;
        // The limit depends on b.last while blocks start at b.first. Band 10-25 has the limit 16,
        // so 10-17 is a block and 18 is too late to start another, though 18-25 would fit.
        const int limit = 8 * ((b.last - 7) / 8);
        for (int start = b.first; start <= limit; start += 8)
            for (int y = start; y < start + 8; ++y)
                rounded[size_t(y)] = true;
    }
    return rounded;
}

std::vector<bool> coverage_row_blocks(const std::vector<band>& bands, int height)
{
    std::vector<bool> rounded(size_t(height), false);
    for (const band& b : bands) {
        // Stricter than the box limit: band 0-15 gives 0 and a single block, where box_row_blocks
        // marks all 16 rows. A last row below 8 gives -8, so no start qualifies and no separate
        // check is needed.
        const int limit = 8 * (b.last / 8) - 8;
        for (int start = b.first; start <= limit; start += 8)
            for (int y = start; y < start + 8; ++y)
                rounded[size_t(y)] = true;
    }
    return rounded;
}

// Groups are counted from the band's own first column, not from the image edge. Band 7-39 holds 33
// columns, so with groups of 16 columns 7 to 38 round and 39 does not.
std::vector<bool> column_groups(const std::vector<band>& bands, int width, int group)
{
    std::vector<bool> rounded(size_t(width), false);
    for (const band& b : bands) {
        const int m = b.last - b.first + 1;
        for (int x = b.first; x < b.first + group * (m / group); ++x)
            rounded[size_t(x)] = true;
    }
    return rounded;
}

// `scalar` is the conversion for rows that are not flagged. rounded_rows needs an entry for every
// row of the image, not just for one band.
byte_image box_rows(const byte_image& src, int64_t r, const std::vector<bool>& rounded_rows, conversion scalar)
{
    byte_image out(src.width, src.height, src.bytes);
    for (int y = 0; y < src.height; ++y)
        for (int c = 0; c < src.bytes; ++c)
            for (int x = 0; x < src.width; ++x) {
                const int64_t sum = window_sum(src.width, x, r, [&](int64_t k) { return src.at(int(k), y, c); });
                out.at(x, y, c) = convert_sum(sum, r, rounded_rows[size_t(y)] ? conversion::rounded : scalar);
            }
    return out;
}

// Same scheme as box_rows with the axes exchanged, so the flags are indexed by x.
byte_image box_columns(const byte_image& src, int64_t r, const std::vector<bool>& rounded_columns, conversion scalar)
{
    byte_image out(src.width, src.height, src.bytes);
    for (int x = 0; x < src.width; ++x)
        for (int c = 0; c < src.bytes; ++c)
            for (int y = 0; y < src.height; ++y) {
                const int64_t sum = window_sum(src.height, y, r, [&](int64_t k) { return src.at(x, int(k), c); });
                out.at(x, y, c) = convert_sum(sum, r, rounded_columns[size_t(x)] ? conversion::rounded : scalar);
            }
    return out;
}

// The column pass reads the row result, already converted to bytes, so the order of the passes
// affects the outcome. Either pass can be left out, and with neither the image comes back
// unchanged.
byte_image box_blur(const byte_image& image, int64_t r, bool rows, bool columns, bool avx2, int n)
{
    const int w = image.width;
    const int h = image.height;
    byte_image result = image;
    if (rows) {
        std::vector<bool> rounded(size_t(h), image.bytes == 4);
        if (image.bytes == 1 && avx2)
            rounded = box_row_blocks(stripe_bands(w, h, n, false), h);
        result = box_rows(result, r, rounded, conversion::truncated);
    }
    if (columns) {
        const auto rounded = column_groups(stripe_bands(w, h, n, true), w, avx2 ? 32 : 16);
        result = box_columns(result, r, rounded, image.bytes == 1 ? conversion::truncated : conversion::divided);
    }
    return result;
}

namespace {

// Constants for turning a sum of coverage bytes into a new coverage. For r = 1, d is 765, the sum
// of a fully covered window, h1 is 382.5 and h4 is 382.
struct factors {
    int64_t d;
    float f1, h1, f2;
    int64_t h4;
    float f4;
};

factors factors_of(int64_t r)
{
    factors f;
    // An odd multiple of 255 and so always odd, which makes h4 exactly half a unit less than d /
    // 2.
    f.d = 255 * (2 * r + 1);
    f.f1 = 255.0f / float(f.d);
    f.h1 = 0.5f * float(f.d);
    // Scales the upper half of the range, from h1 to d, onto 0 to 255.
    f.f2 = 255.0f / (float(f.d) - f.h1);
    f.h4 = (f.d - 1) / 2;
    f.f4 = 255.0f / float(f.d - f.h4);
    return f;
}

uint8_t clamp_byte(long v)
{
    return uint8_t(v < 0 ? 0 : (v > 255 ? 255 : v));
}

// Sums up to h4 give 0 and a full sum gives 255. For r = 1, a sum of 574 gives 192 * 255 / 383 =
// 127.8, so 128 rounded and 127 truncated.
uint8_t ramp(int64_t sum, const factors& f, bool rounded)
{
    // The subtraction is done in integers before the conversion, as sums for very large radii
    // exceed what a float holds exactly.
    const float value = float(sum - f.h4) * f.f4;
    return clamp_byte(rounded ? std::lrint(value) : long(int(value)));
}

} // namespace

// Stores the plain truncated mean, unlike the four-byte variant, which applies the ramp in both
// passes. Pixels that are zero in the source stay zero whatever surrounds them.
byte_image coverage_rows_1(const byte_image& src, int64_t r)
{
    const factors f = factors_of(r);
    byte_image temp(src.width, src.height, 1);
    for (int y = 0; y < src.height; ++y)
        for (int x = 0; x < src.width; ++x) {
            const int64_t sum = window_sum(src.width, x, r, [&](int64_t k) { return src.at(int(k), y); });
            temp.at(x, y) = src.at(x, y) == 0 ? 0 : clamp_byte(int(float(sum) * f.f1));
        }
    return temp;
}

byte_image coverage_columns_1(const byte_image& temp, const byte_image& image, int64_t r)
{
    const factors f = factors_of(r);
    // Pixels whose row result is zero keep the image's value, whether they were holes or averaged
    // down to zero.
    byte_image out = image;
    for (int x = 0; x < temp.width; ++x)
        for (int y = 0; y < temp.height; ++y) {
            if (temp.at(x, y) == 0)
                continue;
            const int64_t sum = window_sum(temp.height, y, r, [&](int64_t k) { return temp.at(x, int(k)); });
            // Sums below half the full window turn negative here and clamp to 0.
            out.at(x, y) = clamp_byte(int((float(sum) - f.h1) * f.f2));
        }
    return out;
}

byte_image coverage_rows_4(const byte_image& src, int64_t r, const std::vector<bool>& rounded_rows)
{
    const factors f = factors_of(r);
    // Copying the source carries the colours along, so the loop has to change alpha alone.
    byte_image temp = src;
    for (int y = 0; y < src.height; ++y)
        for (int x = 0; x < src.width; ++x) {
            if (src.at(x, y, 3) == 0)
                continue;
            const int64_t sum = window_sum(src.width, x, r, [&](int64_t k) { return src.at(int(k), y, 3); });
            temp.at(x, y, 3) = ramp(sum, f, rounded_rows[size_t(y)]);
        }
    return temp;
}

byte_image coverage_columns_4(const byte_image& temp, const byte_image& image, int64_t r,
                              const std::vector<bool>& rounded_columns)
{
    const factors f = factors_of(r);
    // Where the row pass left alpha at zero, all four bytes stay as in the image, including an
    // alpha that was ramped down from a small value.
    byte_image out = image;
    for (int x = 0; x < temp.width; ++x)
        for (int y = 0; y < temp.height; ++y) {
            if (temp.at(x, y, 3) == 0)
                continue;
            const int64_t sum = window_sum(temp.height, y, r, [&](int64_t k) { return temp.at(x, int(k), 3); });
            for (int c = 0; c < 3; ++c)
                out.at(x, y, c) = temp.at(x, y, c);
            out.at(x, y, 3) = ramp(sum, f, rounded_columns[size_t(x)]);
        }
    return out;
}

byte_image blur_transparent_adjacent(const byte_image& image, int64_t r, bool avx2, int n)
{
    const int w = image.width;
    const int h = image.height;
    // The one-byte passes take no rounding flags, so avx2 and n have no influence on this branch.
    if (image.bytes == 1)
        return coverage_columns_1(coverage_rows_1(image, r), image, r);
    const std::vector<bool> rows =
        avx2 ? coverage_row_blocks(stripe_bands(w, h, n, false), h) : std::vector<bool>(size_t(h), false);
    const std::vector<bool> columns = column_groups(stripe_bands(w, h, n, true), w, avx2 ? 32 : 16);
    return coverage_columns_4(coverage_rows_4(image, r, rows), image, r, columns);
}

// Clears each pixel that has a zero anywhere in the square of radius r around it, clipped to the
// image. It reads from image and writes to out, otherwise fresh zeros would spread further with
// every pixel.
byte_image shrink(const byte_image& image, int64_t r)
{
    byte_image out = image;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            bool zero = false;
            // The bounds are 64-bit because y + r would overflow int for INT_MAX.
            for (int64_t v = std::max<int64_t>(0, y - r); v <= std::min<int64_t>(image.height - 1, y + r) && !zero; ++v)
                for (int64_t u = std::max<int64_t>(0, x - r); u <= std::min<int64_t>(image.width - 1, x + r); ++u)
                    if (image.at(int(u), int(v)) == 0) {
                        zero = true;
                        break;
                    }
            if (zero)
                out.at(x, y) = 0;
        }
    return out;
}

namespace {

// Elements handled singly before the vector part. An address 5 past a boundary gives 27 bytes,
// while an aligned one gives 32 and not 0. For 4-byte pixels 8 past a boundary it is 6.
int64_t head_elements(const void* address, int64_t n, int element)
{
    const int64_t misalignment = int64_t(reinterpret_cast<uintptr_t>(address) % 32);
    return std::min<int64_t>((32 - misalignment) / element, n);
}

} // namespace

void shadow_strength(uint8_t* bytes, int64_t n, float strength, bool avx2)
{
    const int64_t head = avx2 ? head_elements(bytes, n, 1) : n;
    // From an aligned start with n = 100, the head is 32 and two vectors reach 96, leaving 4
    // single bytes. Without avx2 the head is n, so every byte truncates.
    const int64_t vector_end = avx2 ? head + 32 * ((n - head) / 32) : n;
    for (int64_t i = 0; i < n; ++i) {
        const float x = float(bytes[i]) * strength;
        if (i >= head && i < vector_end)
            bytes[i] = clamp_byte(std::lrint(x));
        else
            bytes[i] = !(x < 255.0f) ? 255 : uint8_t(int(x));
    }
}

void shadow_apply(uint8_t* pixels, const uint8_t* shadow, int64_t n, bool avx2)
{
    const int64_t head = avx2 ? head_elements(pixels, n, 4) : n;
    // The number of 8-pixel vectors is also capped by n / 32. For n = 100 and an aligned start,
    // the head is 8 and three vectors cover pixels 8 to 31, with the rest done singly.
    const int64_t vector_end = avx2 ? head + 8 * std::min<int64_t>(n / 32, (n - head) / 8) : n;
    const float k = 1.0f / 255.0f;
    for (int64_t i = 0; i < n; ++i) {
        uint8_t* p = pixels + 4 * i;
        // Read before p[3] changes, because the colours are multiplied by the old alpha.
        const int a = p[3];
        // Colour 3 with alpha 128 gives 1.506, which is 2 in the vector part and 1 in the integer
        // division.
        for (int c = 0; c < 3; ++c)
            p[c] = i >= head && i < vector_end ? clamp_byte(std::lrint(float(p[c]) * (float(a) * k)))
                                               : uint8_t(p[c] * a / 255);
        p[3] = clamp_byte(a + shadow[i]);
    }
}

// Two planes are built from alpha: s becomes the blurred shadow, m a shifted mask subtracted from
// it. `address` serves just for its remainder by 32 and is never read through.
byte_image shadow_artificial(const byte_image& image, const void* address, float strength, float shadow_blur,
                             float mask_blur, float mask_offset, float mask_spread, bool avx2, int n)
{
    const int w = image.width;
    const int h = image.height;
    const int length = std::max(w, h);
    // Turns a fraction of the longer side into a radius between 0 and length. Zero, negative and
    // NaN products give 0, which switches off the step concerned.
    const auto radius = [&](float fraction) {
        const float p = float(length) * fraction;
        return !(p > 0.0f) ? 0 : (p >= float(length) ? length : int(p));
    };
    byte_image s(w, h, 1);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            s.at(x, y) = image.at(x, y, 3);
    const float offset_product = float(length) * mask_offset;
    // Limited to plus or minus h, where the mask is already empty, so y + offset stays in range. A
    // positive offset moves the content up.
    const int offset = offset_product >= float(h) ? h : (offset_product <= -float(h) ? -h : int(offset_product));
    byte_image m(w, h, 1);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            m.at(x, y) = y + offset >= 0 && y + offset < h ? s.at(x, y + offset) : 0;

    // The spread is a horizontal blur alone. Setting each nonzero result to 255 afterwards widens
    // the mask sideways.
    const int spread = radius(mask_spread);
    if (spread > 0)
        m = box_blur(m, spread, true, false, avx2, n);
    for (auto& b : m.data)
        b = b != 0 ? 255 : 0;
    const int soften = radius(mask_blur);
    for (int i = 0; i < 3 && soften > 0; ++i)
        m = box_blur(m, soften, true, true, avx2, n);

    const int blur = radius(shadow_blur);
    for (int i = 0; i < 2 && blur > 0; ++i)
        s = box_blur(s, blur, true, true, avx2, n);
    // Strength comes after two blurs and before the third, which smooths what it has saturated.
    // The cap of 255 changes no result, since at that factor even a byte of 1 reaches 255.
    shadow_strength(s.data.data(), int64_t(s.data.size()), std::min(strength, 255.0f), false);
    if (blur > 0)
        s = box_blur(s, blur, true, true, avx2, n);

    for (size_t i = 0; i < s.data.size(); ++i)
        s.data[i] = s.data[i] > m.data[i] ? uint8_t(s.data[i] - m.data[i]) : 0;

    byte_image out = image;
    // The apply step's split follows the image's own addresses, band by band.
    std::vector<uint8_t> shifted(out.data.size() + 32);
    const uintptr_t phase = reinterpret_cast<uintptr_t>(address) % 32;
    // Finds a start with the same remainder as the real address, within the 32 spare bytes. With a
    // phase of 5 and a buffer at remainder 20, it skips 17 bytes.
    uint8_t* aligned_like = shifted.data() + (phase + 32 - reinterpret_cast<uintptr_t>(shifted.data()) % 32) % 32;
    std::copy(out.data.begin(), out.data.end(), aligned_like);
    // One call per band, since the head and vector split begins anew at each band's first pixel.
    for (const band& b : stripe_bands(w, h, n, false))
        shadow_apply(aligned_like + size_t(b.first) * w * 4, s.data.data() + size_t(b.first) * w,
                     int64_t(b.last - b.first + 1) * w, avx2);
    std::copy(aligned_like, aligned_like + out.data.size(), out.data.begin());
    return out;
}

// Empty for equal images, otherwise up to ten entries of position, channel and both values.
// Differing sizes are reported alone, as the pixel loop relies on equal dimensions.
std::string differences(const byte_image& actual, const byte_image& expected)
{
    std::ostringstream text;
    if (actual.width != expected.width || actual.height != expected.height || actual.bytes != expected.bytes) {
        text << "size " << actual.width << "x" << actual.height << "x" << actual.bytes << " != " << expected.width
             << "x" << expected.height << "x" << expected.bytes;
        return text.str();
    }
    int shown = 0;
    for (int y = 0; y < actual.height && shown < 10; ++y)
        for (int x = 0; x < actual.width && shown < 10; ++x)
            for (int c = 0; c < actual.bytes && shown < 10; ++c)
                if (actual.at(x, y, c) != expected.at(x, y, c)) {
                    text << "(" << x << ", " << y << ", " << c << ") " << int(actual.at(x, y, c))
                         << " != " << int(expected.at(x, y, c)) << "; ";
                    ++shown;
                }
    return text.str();
}

// Compares bytes up to the shorter length and ignores the dimensions, so a size mismatch has to be
// tested separately.
int max_difference(const byte_image& a, const byte_image& b)
{
    int most = 0;
    for (size_t i = 0; i < a.data.size() && i < b.data.size(); ++i)
        most = std::max(most, std::abs(int(a.data[i]) - int(b.data[i])));
    return most;
}

} // namespace vexora_test
