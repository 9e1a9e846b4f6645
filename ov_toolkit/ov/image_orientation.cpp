#include "ov/image_threaded_process.h"
#include "ov/pixel_size.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace ov {

namespace {

// An empty image of the source's kind and pixel size, width × height; nothing when it cannot be had.
template <typename Impl>
image_unified<Impl> make_target(const image_unified<Impl>& source, int width, int height)
{
    if constexpr (std::is_same_v<Impl, image_freeimage>) {
        image_unified<Impl> target;
        FIBITMAP* from = source.bitmap;
        const unsigned bpp = FreeImage_GetBPP(from);
        target.bitmap = FreeImage_AllocateT(FreeImage_GetImageType(from), width, height, int(bpp),
                                            FreeImage_GetRedMask(from), FreeImage_GetGreenMask(from),
                                            FreeImage_GetBlueMask(from));
        if (target.bitmap != nullptr && FreeImage_GetColorsUsed(from) > 0 && FreeImage_GetPalette(from) != nullptr)
            std::memcpy(FreeImage_GetPalette(target.bitmap), FreeImage_GetPalette(from),
                        sizeof(RGBQUAD) * FreeImage_GetColorsUsed(from));
        if (target.bitmap == nullptr && width > 0 && height > 0)
            throw_bad_alloc();
        return target;
    } else if constexpr (std::is_same_v<Impl, image_crossbreed>) {
        // The toolkit's own images are ARGB32; any other QImage keeps its format and colours.
        if (source.format() == QImage::Format_ARGB32)
            return image_unified<Impl>(width, height, false);
        image_unified<Impl> target;
        QImage pixels(width, height, source.format());
        if (pixels.isNull() && width > 0 && height > 0) {
            report_out_of_memory(QSize(width, height));
            return target;
        }
        pixels.setColorTable(source.colorTable());
        target.assign(pixels);
        return target;
    } else {
        return image_unified<Impl>(width, height, false);
    }
}

} // namespace

template <typename Impl>
void image_unified<Impl>::correct_orientation(int code)
{
    if (code < 2 || code > 8)
        return;
    const int w = pixel_width();
    const int h = pixel_height();
    const bool swaps = code >= 5;
    if (w <= 0 || h <= 0 || readable_rows().first == nullptr)
        return;
    image_unified target = make_target(*this, swaps ? h : w, swaps ? w : h);
    // Only a crossbreed image comes back without pixels, after the out-of-memory box: nothing to turn into.
    if (target.readable_rows().first == nullptr)
        return;
    const pixel_rows from = readable_rows();
    const pixel_rows to = target.writable_rows();

    // Every size is copied as whole pixels of N bytes; the mappings are those of the codes' table.
    with_pixel_size(from.bytes_per_pixel, "correct_orientation", [&](auto size) {
        constexpr int N = decltype(size)::value;
        if (!swaps) {
            // Source rows in order: each source pixel goes to the result pixel that receives it.
            image_threaded_process<Impl>(*this, rect(), [from, to, code, w, h](image_unified&, const QRect& band) {
                for (int y = band.top(); y <= band.bottom(); ++y) {
                    const uint8_t* in = from.row(y);
                    uint8_t* out = to.row(code == 2 ? y : h - 1 - y);
                    for (int x = band.left(); x <= band.right(); ++x)
                        std::memcpy(out + int64_t(code == 4 ? x : w - 1 - x) * N, in + int64_t(x) * N, N);
                }
            });
        } else {
            // In square tiles of the result: a tile's source is a square too, read row by row, where a whole
            // result row would read one source column down the whole picture.
            constexpr int tile = 64;
            image_threaded_process<Impl>(target, target.rect(), [from, to, code, w, h](image_unified&, const QRect& band) {
                for (int y0 = band.top(); y0 <= band.bottom(); y0 += tile) {
                    const int y1 = std::min(y0 + tile - 1, band.bottom());
                    for (int x0 = band.left(); x0 <= band.right(); x0 += tile) {
                        const int x1 = std::min(x0 + tile - 1, band.right());
                        for (int x = x0; x <= x1; ++x) {
                            const int source_y = code == 5 || code == 6 ? x : h - 1 - x;
                            const uint8_t* in = from.row(source_y);
                            for (int y = y0; y <= y1; ++y) {
                                const int source_x = code == 5 || code == 8 ? y : w - 1 - y;
                                std::memcpy(to.row(y) + int64_t(x) * N, in + int64_t(source_x) * N, N);
                            }
                        }
                    }
                }
            });
        }
    });

    if constexpr (std::is_same_v<Impl, image_freeimage>)
        target.copy_icc_profile(*this);
    static_cast<Impl&>(*this) = std::move(static_cast<Impl&>(target));
}

template void image_unified<image_simple<1>>::correct_orientation(int);
template void image_unified<image_simple<3>>::correct_orientation(int);
template void image_unified<image_simple<4>>::correct_orientation(int);
template void image_unified<image_freeimage>::correct_orientation(int);
template void image_unified<image_crossbreed>::correct_orientation(int);

} // namespace ov
