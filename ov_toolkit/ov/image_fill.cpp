/*
 * Sets every pixel of an image to one value and computes the mean colour of an image, both through
 * image_threaded_process. The fill takes its row addresses once and lets each band write its own
 * rows, with the inner loop chosen at compile time from the pixel size. The average runs over one
 * pixel range and stores a finished colour. The templates are defined here, so the instantiations
 * at the end decide which image kinds can use them.
 */
#include "ov/fill_row.h"
#include "ov/image_threaded_process.h"

#include <cstring>

namespace ov {

template <typename Impl>
void image_unified<Impl>::fill(const typename fill_pixel<Impl>::type& value)
{
    static_assert(sizeof(value) == 1 || sizeof(value) == 3 || sizeof(value) == 4);
    constexpr int N = int(sizeof(value));
    if constexpr (std::is_same_v<Impl, image_freeimage>) {
        if (this->bitmap == nullptr)
            return;
        // Checked here, before any band runs: a 32-bit value has no meaning in other pixel sizes.
        const int bpp_ = this->bytes_per_pixel();
        OV_ASSERT(bpp_==4);
    } else if constexpr (std::is_same_v<Impl, image_crossbreed>) {
        if (this->isNull())
            return;
        const int bpp_ = this->bytes_per_pixel();
        OV_ASSERT(bpp_==4);
    }
    const pixel_rows rows = writable_rows();
    image_threaded_process<Impl>(*this, rect(), [rows, value](image_unified&, const QRect& band) {
        // QRect::right() is the last column, not one past it: a width of 640 gives 639, hence the
        // + 1. Writing starts at column 0 whatever the band's left edge is, so bands must span
        // whole rows.
        const int64_t count = int64_t(band.right()) + 1;
        for (int y = band.top(); y <= band.bottom(); ++y) {
            uint8_t* row = rows.row(y);
            if constexpr (N == 1) {
                fill_row_1_sse2(row, count, *reinterpret_cast<const uint8_t*>(&value));
            } else if constexpr (N == 4) {
                // Copying the bytes gives the row filler a plain word without reading the pixel
                // through a pointer of another type.
                uint32_t word;
                std::memcpy(&word, &value, 4);
                fill_row_4_sse2(row, count, word);
            } else {
                // Three-byte pixels are written one by one at x * 3, so column 5 starts at byte 15
                // and the fill bytes after the last pixel stay untouched.
                for (int64_t x = 0; x < count; ++x)
                    std::memcpy(row + x * N, &value, N);
            }
        }
    });
}

template <typename Impl>
pixel_argb image_unified<Impl>::average_color()
    requires std::same_as<Impl, image_crossbreed>
{
    // The sums read bytes B, G, R of four-byte pixels; other QImage formats are averaged as such a copy.
    if (!this->isNull() && this->format() != QImage::Format_ARGB32 && this->format() != QImage::Format_RGB32 &&
        this->format() != QImage::Format_ARGB32_Premultiplied) {
        // The copy has one of the accepted formats, so the call below cannot recurse a second
        // time.
        image_unified copy(this->convertToFormat(QImage::Format_ARGB32));
        return copy.average_color();
    }
    pixel_argb result(0xFF000000u);
    const int64_t count = int64_t(pixel_width()) * pixel_height();
    const uint64_t n = count > 0 ? uint64_t(count) : 1u;
    image_threaded_process<Impl, 1>(*this, [&result, n](image_unified&, unified_pixel_iterator<Impl> begin,
                                                        unified_pixel_iterator<Impl> end, uint32_t) {
        // Sums are 64-bit because 32 bits would wrap after about 16.8 million pixels of value 255.
        uint64_t blue = 0;
        uint64_t green = 0;
        uint64_t red = 0;
        for (const uint8_t* p = begin.pixel; p < end.pixel; p += 4) {
            blue += p[0];
            green += p[1];
            red += p[2];
        }
        // The result is assigned, not accumulated, and n counts the whole picture, so this body
        // must run once over all pixels. Division truncates: blue values 10 and 13 average to 11.
        // Alpha is set to 255 whatever the pixels hold.
        result = pixel_argb(uint32_t(0xFF000000u | (red / n) << 16 | (green / n) << 8 | blue / n));
    });
    return result;
}

template void image_unified<image_simple<1>>::fill(const pixel<1>&);
template void image_unified<image_simple<3>>::fill(const pixel<3>&);
template void image_unified<image_simple<4>>::fill(const pixel<4>&);
template void image_unified<image_freeimage>::fill(const pixel_argb&);
template void image_unified<image_crossbreed>::fill(const pixel_argb&);
template pixel_argb image_unified<image_crossbreed>::average_color();

} // namespace ov
