/*
 * Defines in-place operations of image_unified: shadow, blurs, shrinking from transparent and PNG
 * loading, instantiated at the end for the stores they serve. The pixel size is settled by type
 * for the simple stores and at run time for FreeImage bitmaps; then the pixels go to a kernel, or
 * an exception refuses them. Only the stack blur has its kernel here: blur picks a sum type, and
 * stack_blur runs stack_line along the rows into a temporary plane, then down the columns back
 * into the image. PNG loading fills a separate image and moves it in last.
 */
#include "ov/blur_box.h"
#include "ov/blur_transparent_adjacent.h"
#include "ov/image_unified.h"
#include "ov/shadow_artificial.h"
#include "ov/shrink_from_transparent.h"
#include "ov/simd_support.h"
#include "ov/timer.h"
#include "ov/window_driver.h"

#include <fpng/fpng.h>

#include <algorithm>
#include <iostream>
#include <vector>

namespace ov {

// Checks the pixel size, takes a four-byte view of the pixels and hands it to one of two kernels.
// The size check precedes the strength test, so it runs even when the strength asks for no shadow.
template <typename Impl>
void image_unified<Impl>::shadow_artificial(float strength, float shadow_blur, float mask_blur, float mask_offset,
                                            float mask_spread)
    requires(!std::is_same_v<Impl, image_simple<3>>)
{
    check_pixel_size<Impl>(this->bytes_per_pixel() == 4, 5448, "bytes_per_pixel()==4",
                           "void ov::image_unified<Impl>::shadow_artificial(float, float, float, float, float)");
    // NaN is not above 0 either.
    if (!(strength > 0.0f))
        return;
    // image_simple<1> matches none of the branches below, which would leave the view as
    // constructed; its one byte per pixel does not meet the condition checked above.
    image_access<pixel_argb> view;
    if constexpr (std::is_same_v<Impl, image_freeimage>) {
        view = this->to_image_access_argb32();
    } else if constexpr (std::is_same_v<Impl, image_crossbreed>) {
        // A null image leaves before its bits are asked for. The view's last value is the gap
        // after each row in pixels: 48 bytes per line at width 10 give 48 / 4 − 10 = 2.
        if (this->isNull())
            return;
        // Detached here, on the calling thread: a QImage sharing these pixels keeps its own.
        view = {reinterpret_cast<pixel_argb*>(this->bits()), this->width(), this->height(),
                int(this->bytesPerLine() / 4 - this->width())};
    } else if constexpr (Impl::bytes_per_pixel() == 4) {
        view = this->to_image_access_argb32();
    }
    if (use_avx2())
        shadow_artificial_avx2(view, strength, shadow_blur, mask_blur, mask_offset, mask_spread);
    else
        shadow_artificial_sse2(view, strength, shadow_blur, mask_blur, mask_offset, mask_spread);
}

template <typename Impl>
void image_unified<Impl>::blur_box(int radius, bool rows, bool columns)
    requires(!std::is_same_v<Impl, image_simple<3>>)
{
    // Tested before the pixel size, so a radius of 0 or less returns quietly even for a depth that
    // has no kernel.
    if (radius <= 0)
        return;
    if constexpr (std::is_same_v<Impl, image_simple<1>>) {
        blur_box_bpp1(*this, radius, rows, columns);
    } else if constexpr (std::is_same_v<Impl, image_freeimage>) {
        const int bytes = this->bytes_per_pixel();
        if (bytes == 4)
            blur_box_bpp4(*this, radius, rows, columns);
        else if (bytes != 1)
            throw exception("ERROR: box blur currently only available for a bpp of 1 or 4.");
    } else {
        blur_box_bpp4(*this, radius, rows, columns);
    }
}

template <typename Impl>
void image_unified<Impl>::blur_transparent_adjacent(int radius)
    requires(!std::is_same_v<Impl, image_simple<3>>)
{
    if (radius <= 0)
        return;
    if constexpr (std::is_same_v<Impl, image_simple<1>>) {
        blur_transparent_adjacent_bpp1(*this, radius);
    } else if constexpr (std::is_same_v<Impl, image_freeimage>) {
        // A FreeImage bitmap's depth is known only at run time, so the image is asked here, where
        // the other branches go by the type. Three-byte bitmaps, for one, end in the exception.
        const int bytes = this->bytes_per_pixel();
        if (bytes == 1)
            blur_transparent_adjacent_bpp1(*this, radius);
        else if (bytes == 4)
            blur_transparent_adjacent_bpp4(*this, radius);
        else
            throw exception("ERROR: blur_transparent_adjacent currently only available for a bpp of 4.");
    } else {
        blur_transparent_adjacent_bpp4(*this, radius);
    }
}

// Works on one-byte pixels alone: image_simple<1> by its type, a FreeImage bitmap when its depth
// says so. With a positive radius, every other image reaches the throw.
template <typename Impl>
void image_unified<Impl>::shrink_from_transparent(int radius)
    requires(!std::is_same_v<Impl, image_simple<3>>)
{
    if (radius <= 0)
        return;
    if constexpr (std::is_same_v<Impl, image_simple<1>>) {
        shrink_from_transparent_bpp1(*this, radius);
    } else {
        if constexpr (std::is_same_v<Impl, image_freeimage>) {
            if (this->bytes_per_pixel() == 1) {
                shrink_from_transparent_bpp1(*this, radius);
                // Without this return a one-byte bitmap, already shrunk, would run on into the
                // throw below.
                return;
            }
        }
        throw exception("ERROR: shrink_from_transparent currently only available for a bpp of 1.");
    }
}

namespace {

// One line of the stack blur: out[i] = Σ (r + 1 − |k|) · in[clamp(i + k)] / (r + 1)², truncated, computed from
// a window sum, an entering sum and a leaving sum. Edge repetition turns the samples beyond the ends into
// counts, so starting a line costs at most its own length. Sum is wide enough for 255 · (r + 1)².
template <typename Sum>
struct stack_line {
    // Radius of the window: 2r + 1 samples weighing 1 … r + 1 … 1, which add up to (r + 1)². For r
    // = 1 that is 1 + 2 + 1 = 4.
    int64_t r;
    Sum divisor;
    // Borrowed from stack_blur, whose vector must outlive the line.
    const std::vector<int>* table; ///< s / (r + 1)² for small radii, else empty: then it divides directly

    // A window sum is at most 255 · (r + 1)², so the quotient fits a byte and the index stays
    // inside a table of 256 · (r + 1)² entries.
    uint8_t divide(Sum sum) const
    {
        return uint8_t(table->empty() ? sum / divisor : Sum((*table)[size_t(sum)]));
    }

    // Sample k of the line is in[k * in_step] (n samples), output i goes to out[i * out_step].
    void run(const uint8_t* in, int64_t in_step, uint8_t* out, int64_t out_step, int64_t n) const
    {
        const auto at = [&](int64_t k) -> Sum { return in[(k < 0 ? 0 : (k >= n ? n - 1 : k)) * in_step]; };
        const int64_t last = n - 1;
        const int64_t reach = std::min(r, last);
        // The window at 0: p[0] weighs r(r + 1)/2 from beyond the start, samples 0 … reach their own weights,
        // p[n - 1] the weights of the samples beyond the end.
        Sum sum = at(0) * Sum(r) * Sum(r + 1) / 2;
        // Plain sum of samples 0 … r. The first step of the loop turns it into samples 1 … r + 1,
        // those that gain weight when the window moves to 1.
        Sum entering = 0;
        for (int64_t j = 0; j <= reach; ++j) {
            sum += Sum(r + 1 - j) * at(j);
            entering += at(j);
        }
        // The window reaches past the end, where p[n - 1] repeats. With n = 2 and r = 4, beyond is
        // 3 and positions 2, 3, 4 weigh 3 + 2 + 1 = 3 · 4 / 2 = 6.
        if (r > last) {
            const Sum beyond = Sum(r - last);
            sum += at(last) * beyond * (beyond + 1) / 2;
            entering += at(last) * beyond;
        }
        // Samples −r … 0 all read p[0], hence the factor r + 1.
        Sum leaving = at(0) * Sum(r + 1);
        // Samples 10, 20, 30 with r = 1 start with sum 50, entering 30, leaving 20. Output 0 is 50
        // / 4 = 12; then entering becomes 50 and sum 80, output 1 is 20; then leaving 30, entering
        // 60 and sum 110 give 27.
        for (int64_t i = 0; i < n; ++i) {
            // The input and output must be different buffers: at(i - r - 1) still reads samples
            // whose output has already been written.
            out[i * out_step] = divide(sum);
            // Moving right, the samples 0 … r ahead gain one weight, those r … 0 behind lose one.
            leaving += at(i) - at(i - r - 1);
            entering += at(i + 1 + r) - at(i);
            sum += entering - leaving;
        }
    }
};

// Blurs rows, then columns, each of the four bytes of a pixel on its own and alpha like the rest.
// The division truncates in both passes.
template <typename Sum>
void stack_blur(const pixel_rows& rows, int64_t r)
{
    const int64_t w = rows.width;
    const int64_t h = rows.height;
    // The plane of the first pass is taken before any pixel is written.
    std::vector<uint8_t> plane(size_t(w * h * 4));
    std::vector<int> table;
    const int64_t divisor = (r + 1) * (r + 1);
    // The limit is a divisor of 2^20 / 256 = 4096, so radii up to 63 use the table, which then has
    // at most 2^20 entries.
    if (divisor <= (int64_t(1) << 20) / 256) {
        table.resize(size_t(256 * divisor));
        for (size_t s = 0; s < table.size(); ++s)
            table[s] = int(int64_t(s) / divisor);
    }
    const stack_line<Sum> line{r, Sum(divisor), &table};
    // A step of 4 stays within one channel. The plane is packed at w · 4 bytes per row, whatever
    // the image's stride.
    for (int64_t y = 0; y < h; ++y)
        for (int c = 0; c < 4; ++c)
            line.run(rows.row(int(y)) + c, 4, plane.data() + y * w * 4 + c, 4, w);
    // Down a column the plane advances by w · 4 bytes and the image by its own stride. The image
    // can be overwritten now, as this pass reads only the plane.
    for (int64_t x = 0; x < w; ++x)
        for (int c = 0; c < 4; ++c)
            line.run(plane.data() + x * 4 + c, w * 4, rows.at(int(x), 0) + c, rows.stride, h);
}

} // namespace

template <typename Impl>
void image_unified<Impl>::blur(int radius)
{
    timer t("blur");
    if (radius <= 0)
        return;
    const char* refusal = "ERROR: blur currently only available for a bpp of 4.";
    // Comes after the radius test, so blur(0) does not throw for these stores either.
    if constexpr (std::is_same_v<Impl, image_simple<1>> || std::is_same_v<Impl, image_simple<3>>)
        throw exception(refusal);
    const pixel_rows rows = writable_rows();
    if (rows.first == nullptr || rows.width <= 0 || rows.height <= 0)
        return;
    // Still needed for stores whose depth is not fixed by their type.
    if (rows.bytes_per_pixel != 4)
        throw exception(refusal);
    // Widened before 1 is added: for a radius of 2^31 − 1, r + 1 would overflow an int, while its
    // square, 2^62, fits 64 bits.
    const int64_t r = radius;
    // (r + 1)² is at most 2^62; 255 times it needs 128 bits beyond about r = 2^27.
    if ((r + 1) * (r + 1) < (int64_t(1) << 62) / 255)
        stack_blur<int64_t>(rows, r);
    else
        stack_blur<__int128>(rows, r);
}

// Decodes with fpng, which reads only PNG data that fpng itself wrote; other data gives false.
// This image is replaced in the last step alone, so a false return leaves it as it was.
template <typename Impl>
bool image_unified<Impl>::load_png_from_memory(const uint8_t* data, size_t size)
{
    // The decoder takes a 32-bit size, and the cast below would cut a larger one short.
    if (data == nullptr || size == 0 || size > UINT32_MAX)
        return false;
    // Channels to ask for, matching the store's pixel size. fpng delivers 3 or 4 only, so a
    // one-byte store ends with false.
    uint32_t desired = 0;
    if constexpr (std::is_same_v<Impl, image_freeimage>)
        desired = uint32_t(this->bytes_per_pixel());
    else if constexpr (std::is_same_v<Impl, image_crossbreed>)
        desired = 4;
    else
        desired = uint32_t(Impl::bytes_per_pixel());
    std::vector<uint8_t> decoded;
    uint32_t w = 0, h = 0, channels = 0;
    if (fpng::fpng_decode_memory(data, uint32_t(size), decoded, w, h, channels, desired) != fpng::decode_success)
        return false;
    std::cout << "w" << ": " << w << " " << "h" << ": " << h << " " << "channels" << ": " << channels << " "
              << std::endl;

    image_unified replacement;
    if constexpr (std::is_same_v<Impl, image_freeimage>) {
        static_cast<image_freeimage&>(replacement) = image_freeimage(int(w), int(h));
    } else if constexpr (std::is_same_v<Impl, image_crossbreed>) {
        replacement.assign(QImage(int(w), int(h), QImage::Format_ARGB32));
        if (replacement.isNull()) {
            report_out_of_memory(QSize(int(w), int(h)));
            return false;
        }
    } else {
        static_cast<Impl&>(replacement) = Impl(int(w), int(h));
    }
    const pixel_rows rows = replacement.writable_rows();
    if (rows.first == nullptr)
        return false;
    const uint8_t* from = decoded.data();
    // Decoded pixels are packed without row padding, so from runs on through all rows while to
    // starts afresh at each row's address.
    for (int y = 0; y < rows.height; ++y) {
        uint8_t* to = rows.row(y);
        for (int x = 0; x < rows.width; ++x, from += desired) {
            // Decoded bytes come as red, green, blue and, if asked for, alpha. Three-byte pixels
            // keep that order; four-byte pixels swap the outer colours, so 10 20 30 40 is stored
            // as 30 20 10 40.
            if (rows.bytes_per_pixel == 3) {
                std::copy(from, from + 3, to + 3 * x);
            } else {
                // Four-byte pixels hold blue, green, red, alpha.
                to[4 * x] = from[2];
                to[4 * x + 1] = from[1];
                to[4 * x + 2] = from[0];
                // With three decoded channels the pixel becomes opaque; from[3] would already be
                // the next pixel's red.
                to[4 * x + 3] = desired == 4 ? from[3] : 255;
            }
        }
    }
    static_cast<Impl&>(*this) = std::move(static_cast<Impl&>(replacement));
    return true;
}

// image_simple<3> is not in this list because the requires clauses of these four members exclude
// it.
#define OV_WINDOW_MEMBERS(Impl)                                                                                      \
    template void image_unified<Impl>::shadow_artificial(float, float, float, float, float);                        \
    template void image_unified<Impl>::blur_box(int, bool, bool);                                                    \
    template void image_unified<Impl>::blur_transparent_adjacent(int);                                              \
    template void image_unified<Impl>::shrink_from_transparent(int);

OV_WINDOW_MEMBERS(image_simple<1>)
OV_WINDOW_MEMBERS(image_simple<4>)
OV_WINDOW_MEMBERS(image_freeimage)
OV_WINDOW_MEMBERS(image_crossbreed)
#undef OV_WINDOW_MEMBERS

template void image_unified<image_simple<1>>::blur(int);
// blur has no requires clause, so this store is instantiated too, and a positive radius throws.
template void image_unified<image_simple<3>>::blur(int);
template void image_unified<image_simple<4>>::blur(int);
template void image_unified<image_freeimage>::blur(int);
template void image_unified<image_crossbreed>::blur(int);
template bool image_unified<image_simple<1>>::load_png_from_memory(const uint8_t*, size_t);
template bool image_unified<image_simple<3>>::load_png_from_memory(const uint8_t*, size_t);
template bool image_unified<image_simple<4>>::load_png_from_memory(const uint8_t*, size_t);
template bool image_unified<image_freeimage>::load_png_from_memory(const uint8_t*, size_t);
template bool image_unified<image_crossbreed>::load_png_from_memory(const uint8_t*, size_t);

} // namespace ov
