/*
 * Remaps the colour channels of an image in place, either along a power curve or by stretching
 * them between a black and a white point found in a brightness histogram. Both operations first
 * reduce the work to small read-only state, a lookup table or an offset with a scale, and then
 * image_threaded_process applies it to bands of pixels. The stretch needs the complete histogram
 * before it can choose its points, so for 16-bit channels the bands run twice, once to count and
 * once to write. Alpha is neither counted nor changed.
 */
#include "ov/image_threaded_process.h"
#include "ov/timer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <iostream>
#include <limits>
#include <mutex>
#include <vector>

namespace ov {

namespace {

// The largest possible sum is 3 * 255 = 765, one more than this; the std::min in the counting loop
// puts it into bin 764 as well, which keeps the index inside the histogram.
constexpr int top_bin_8 = 764;     // R + G + B of 8-bit channels
constexpr int top_bin_16 = 196604; // R + G + B of 16-bit channels

template <typename Impl>
constexpr bool is_freeimage = std::is_same_v<Impl, image_freeimage>;

// percent % of `pixels`, in single precision, truncated. Absurd percentages (NaN, beyond the 64-bit range)
// are kept inside what the conversion can represent.
int64_t threshold_of(float percent, int64_t pixels)
{
    // The fraction is dropped: 0.1 % of 1500 pixels is 1.5, giving a threshold of 1.
    const float value = percent / 100.0f * float(pixels);
    // Written as a negated comparison so that NaN, which fails every ordered comparison, enters
    // this branch too and becomes 0.
    if (!(value >= -9.0e18f))
        return value != value ? 0 : std::numeric_limits<int64_t>::min();
    if (value >= 9.0e18f)
        return std::numeric_limits<int64_t>::max();
    return int64_t(value);
}

// The black and white points of a brightness histogram whose last bin is `top` (the value of a pixel whose
// channels are all at their maximum sits there).
std::pair<float, float> black_and_white(const int* histogram, int top, int64_t threshold)
{
    const float top_point = float(top) / 3.0f;
    // Black starts at the top and white at 0, so the two stay crossed when no bin takes the sum
    // past the threshold, as with an empty histogram and a threshold of 0.
    float black = top_point;
    int64_t sum = 0;
    for (int i = 0; i <= top; ++i) {
        sum += histogram[i];
        // The comparison is strict, so a threshold of 0 stops at the first occupied bin and not at
        // an empty one.
        if (sum > threshold) {
            // The point lies one bin outside the bin that crossed, divided by 3 to turn a sum into
            // a channel value: bin 30 gives 29 / 3 = 9.67. The white scan steps the other way, so
            // a picture of a single brightness still gets two different points and a finite scale.
            black = i == 0 ? 0.0f : float(i - 1) / 3.0f;
            break;
        }
    }
    float white = 0.0f;
    sum = 0;
    for (int i = top; i >= 0; --i) {
        sum += histogram[i];
        if (sum > threshold) {
            // Bin 600 gives 601 / 3 = 200.33; the last bin has no neighbour above and uses the top
            // itself.
            white = i == top ? top_point : float(i + 1) / 3.0f;
            break;
        }
    }
    return {black, white};
}

// ((float)v − black) · scale in single precision, clamped to 0 … top in float so that NaN and the infinities
// of crossed black and white points convert soundly.
template <typename T>
T stretched(T v, float black, float scale, float top)
{
    const float p = (float(v) - black) * scale;
    if (p >= top)
        return T(top);
    // NaN fails this test and the one above, so it ends as 0.
    if (p >= 0.0f)
        return T(p);
    return T(0);
}

void print_unsupported(const char* operation, int bytes, const char* supported)
{
    std::cout << operation << " does not support images with " << bytes << " bytes per pixel. Only " << supported
              << " bytes per pixel are supported." << std::endl;
}

} // namespace

template <typename Impl>
void image_unified<Impl>::gamma(float exponent)
{
    timer measure("gamma");
    const int bpp = this->bytes_per_pixel();
    if (bpp == 1 || bpp == 4) {
        std::array<uint8_t, 256> table;
        for (int i = 0; i < 256; ++i) {
            // The quotient and the product in single precision, the power in double rounded to single.
            const float ratio = float(i) / 255.0f;
            // With exponent 0.5, entry 64 is the root of 0.251, about 0.501, times 255 = 127.75,
            // stored as 128.
            const float power = float(std::pow(double(ratio), double(exponent)));
            table[size_t(i)] = uint8_t(int(std::roundf(power * 255.0f)));
        }
        measure.checkpoint("calc gamma lut 8bit");
        // Four-byte pixels have alpha in their last byte, which the loop must skip; the other
        // three share one table, so their order does not matter.
        const int colours = bpp == 4 ? 3 : 1;
        // The table is captured by reference, which requires this call to return only after the
        // last band has finished.
        image_threaded_process<Impl>(*this, [&table, bpp, colours](image_unified&, unified_pixel_iterator<Impl> begin,
                                                                  unified_pixel_iterator<Impl> end, uint32_t) {
            for (uint8_t* p = begin.pixel; p < end.pixel; p += bpp)
                for (int c = 0; c < colours; ++c)
                    p[c] = table[p[c]];
        });
    } else if (bpp == 8 && is_freeimage<Impl>) {
        // One entry for each 16-bit value, so any channel word is a valid index; here the whole
        // calculation stays in double.
        std::vector<uint16_t> table(65536);
        for (int i = 0; i < 65536; ++i)
            table[size_t(i)] = uint16_t(int(std::round(std::pow(i / 65535.0, double(exponent)) * 65535.0)));
        measure.checkpoint("calc gamma lut 16bit");
        image_threaded_process<Impl>(*this, [&table](image_unified&, unified_pixel_iterator<Impl> begin,
                                                     unified_pixel_iterator<Impl> end, uint32_t) {
            for (uint8_t* p = begin.pixel; p < end.pixel; p += 8) {
                auto* words = reinterpret_cast<uint16_t*>(p);
                // The fourth word is alpha and is left alone.
                for (int c = 0; c < 3; ++c)
                    words[c] = table[words[c]];
            }
        });
    } else {
        print_unsupported("gamma", bpp, "1, 4 or 8");
        return;
    }
    measure.checkpoint("apply lut");
}

template <typename Impl>
void image_unified<Impl>::adjust_black_white(float percent)
{
    timer measure("adjust_black_white");
    const int bpp = this->bytes_per_pixel();
    const int64_t pixels = int64_t(pixel_width()) * pixel_height();
    const int64_t threshold = threshold_of(percent, pixels);
    if (bpp == 4) {
        std::vector<int> histogram(top_bin_8 + 1, 0);
        const pixel_rows rows = readable_rows();
        for (int y = 0; y < rows.height; ++y) {
            const uint8_t* p = rows.row(y);
            // Counting runs on the calling thread, row by row through the stride; a sum of three
            // channels needs no knowledge of their order.
            for (int x = 0; x < rows.width; ++x, p += 4)
                ++histogram[size_t(std::min(p[0] + p[1] + p[2], top_bin_8))];
        }
        measure.checkpoint("count pixel brightness");
        const auto [black, white] = black_and_white(histogram.data(), top_bin_8, threshold);
        // Maps black to 0 and white to 255: with points 9.67 and 200.33 the scale is about 1.337,
        // and a channel of 105 becomes 127.
        const float scale = 255.0f / (white - black);
        measure.checkpoint("calculate black and white point");
        // Copied by name: the clang of the fuzzing build cannot capture a structured binding.
        image_threaded_process<Impl>(*this, [black = black, scale](image_unified&, unified_pixel_iterator<Impl> begin,
                                                                   unified_pixel_iterator<Impl> end, uint32_t) {
            for (uint8_t* p = begin.pixel; p < end.pixel; p += 4)
                for (int c = 0; c < 3; ++c)
                    p[c] = stretched<uint8_t>(p[c], black, scale, 255.0f);
        });
    } else if (bpp == 8 && is_freeimage<Impl>) {
        std::vector<int> histogram(top_bin_16 + 1, 0);
        std::mutex merge;
        image_threaded_process<Impl>(*this, [&histogram, &merge](image_unified&, unified_pixel_iterator<Impl> begin,
                                                                 unified_pixel_iterator<Impl> end, uint32_t) {
            // Counted privately, merged once: bands never contend per pixel.
            std::vector<int> own(top_bin_16 + 1, 0);
            for (const uint8_t* p = begin.pixel; p < end.pixel; p += 8) {
                const auto* words = reinterpret_cast<const uint16_t*>(p);
                ++own[size_t(std::min(words[0] + words[1] + words[2], top_bin_16))];
            }
            // The lock covers only the addition of the finished private counts; without it, two
            // bands could update the same bin at once and lose counts.
            std::lock_guard lock(merge);
            for (size_t i = 0; i < own.size(); ++i)
                histogram[i] += own[i];
        });
        measure.checkpoint("count pixel brightness");
        // Reads the histogram without the lock, so every band must have merged by now.
        const auto [black, white] = black_and_white(histogram.data(), top_bin_16, threshold);
        const float scale = 65535.0f / (white - black);
        measure.checkpoint("calculate black and white point");
        image_threaded_process<Impl>(*this, [black = black, scale](image_unified&, unified_pixel_iterator<Impl> begin,
                                                                   unified_pixel_iterator<Impl> end, uint32_t) {
            for (uint8_t* p = begin.pixel; p < end.pixel; p += 8) {
                auto* words = reinterpret_cast<uint16_t*>(p);
                for (int c = 0; c < 3; ++c)
                    words[c] = stretched<uint16_t>(words[c], black, scale, 65535.0f);
            }
        });
    } else {
        print_unsupported("adjust_black_white", bpp, "4 or 8");
        return;
    }
    measure.checkpoint("adjust image");
}

// The member templates are defined in this source file, so each store needs its instantiation here
// for other sources to link; a new store needs a line for both operations.
template void image_unified<image_simple<1>>::gamma(float);
template void image_unified<image_simple<3>>::gamma(float);
template void image_unified<image_simple<4>>::gamma(float);
template void image_unified<image_freeimage>::gamma(float);
template void image_unified<image_crossbreed>::gamma(float);
template void image_unified<image_simple<1>>::adjust_black_white(float);
template void image_unified<image_simple<3>>::adjust_black_white(float);
template void image_unified<image_simple<4>>::adjust_black_white(float);
template void image_unified<image_freeimage>::adjust_black_white(float);
template void image_unified<image_crossbreed>::adjust_black_white(float);

} // namespace ov
