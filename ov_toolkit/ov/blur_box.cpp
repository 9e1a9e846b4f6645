/*
 * Blurs an image in place through one driver, box_driver, shared by the one-byte and four-byte
 * stores. An entry point checks the pixel size, returns on a radius of 0 or less, asks use_avx2
 * and calls the matching member, which passes that choice on as a flag. The driver runs the
 * kernels over bands of the picture, from the image to a scratch image of the same size and back.
 * A single pass ends in the scratch image, so its result is copied back.
 */
#include "ov/blur_box.h"

#include "ov/image_threaded_process.h"
#include "ov/simd_support.h"
#include "ov/timer.h"
#include "ov/window_driver.h"

#include <cstring>

namespace ov {

namespace {

void copy_rows(const kernel_plane& from, const kernel_plane& to, int bytes)
{
    // Each plane steps by its own stride, so the copy goes row by row and leaves padding alone: 3
    // pixels of 4 bytes copy 12 bytes per row.
    const size_t row_bytes = size_t(from.width) * size_t(bytes);
    for (int64_t y = 0; y < from.height; ++y)
        std::memcpy(to.first + y * to.stride, from.first + y * from.stride, row_bytes);
}

template <typename Impl>
void box_driver(image_unified<Impl>& img, int radius, bool rows, bool columns, bool avx2)
{
    if (!rows && !columns)
        return;
    constexpr bool one_byte = std::is_same_v<Impl, image_simple<1>>;
    // Every store but image_simple<1> counts as four bytes here, so an image_freeimage must
    // already be known to be 32-bit; blur_box_bpp4 checks that.
    constexpr int bytes = one_byte ? 1 : 4;
    const int w = img.pixel_width();
    const int h = img.pixel_height();
    if (w <= 0 || h <= 0)
        return;
    timer total(one_byte ? "blur_box_bpp1 total blur" : "blur_box_bpp4 total blur", false,
                uint64_t(one_byte ? 2 : 4) * uint64_t(w) * uint64_t(h));
    // A window needs neighbours that an in-place write would already have replaced, so each pass
    // writes to the other image.
    image_unified<Impl> scratch(w, h, false);
    const kernel_plane scratch_plane = plane_of(scratch.writable_rows());
    // A crossbreed scratch image that could not be allocated shows the out-of-memory box and stays null.
    if (scratch_plane.first == nullptr)
        return;
    const kernel_plane image_plane = plane_of(img.writable_rows());
    total.checkpoint("init");
    const int64_t r = radius;
    const QRect all(0, 0, w, h);

    if (rows) {
        timer pass("rows", false);
        const kernel_plane src = image_plane;
        const kernel_plane dst = scratch_plane;
        if constexpr (one_byte) {
            const auto kernel = avx2 ? box_rows_1_avx2 : box_rows_1_sse2;
            image_threaded_process<Impl, 0>(scratch, all, [=](image_unified<Impl>&, const QRect& band) {
                // The lambda ignores the image it is given and works on the captured planes. QRect
                // counts its last row in, so band.bottom() is still a row of the band.
                kernel(src, dst, r, band.top(), band.bottom());
            });
        } else {
            // One task: the four-byte horizontal pass runs on a single worker.
            image_threaded_process<Impl, 1>(scratch, all, [=](image_unified<Impl>&, const QRect& band) {
                box_rows_4_sse2(src, dst, r, band.top(), band.bottom());
            });
        }
    }
    total.checkpoint("rows");
    if (columns) {
        timer pass("columns", false);
        // With both passes the data runs image, scratch, image; a column pass alone runs image,
        // scratch. The row pass must be complete by now, since a column window reaches radius rows
        // above and below its pixel, possibly into rows of other bands.
        const kernel_plane src = rows ? scratch_plane : image_plane;
        const kernel_plane dst = rows ? image_plane : scratch_plane;
        const auto kernel = avx2 ? box_columns_avx2 : box_columns_sse2;
        image_threaded_process<Impl, 0>(
            scratch, all,
            [=](image_unified<Impl>&, const QRect& band) {
                kernel(src, dst, bytes, r, band.left(), band.right(), band.top(), band.bottom());
            },
            true);
    }
    // One pass alone left its result in the scratch image; the image keeps its tags, flags and profile.
    if (rows != columns)
        copy_rows(scratch_plane, image_plane, bytes);
    total.checkpoint("columns");
}

} // namespace

template <typename Impl>
void blur_box_bpp1(image_unified<Impl>& img, int radius, bool rows, bool columns)
{
    // The check comes before the radius test, so a wrong pixel size is caught even when nothing
    // would be blurred.
    check_pixel_size<Impl>(img.bytes_per_pixel() == 1 || img.bytes_per_pixel() == 4, 2848,
                           "img.bytes_per_pixel()==1||img.bytes_per_pixel()==4",
                           "void ov::blur_box_bpp1(ov::image_unified<Impl>&, int, bool, bool)");
    if (radius <= 0)
        return;
    if (use_avx2())
        blur_box_bpp1_avx2(img, radius, rows, columns);
    else
        blur_box_bpp1_sse2(img, radius, rows, columns);
}

template <typename Impl>
void blur_box_bpp4(image_unified<Impl>& img, int radius, bool rows, bool columns)
{
    constexpr int line = std::is_same_v<Impl, image_simple<4>> ? 2864 : std::is_same_v<Impl, image_crossbreed> ? 2878 : 2893;
    check_pixel_size<Impl>(img.bytes_per_pixel() == 4, line, "img.bytes_per_pixel()==4",
                           "void ov::blur_box_bpp4(ov::image_unified<Impl>&, int, bool, bool)");
    if (radius <= 0)
        return;
    const bool avx2 = use_avx2();
    // The branches for the other stores are dropped at compile time; their members take another
    // image type and would not compile with this one.
    if constexpr (std::is_same_v<Impl, image_simple<4>>)
        (avx2 ? blur_box_bpp4_avx2_simple4 : blur_box_bpp4_sse2_simple4)(img, radius, rows, columns);
    else if constexpr (std::is_same_v<Impl, image_crossbreed>)
        (avx2 ? blur_box_bpp4_avx2_crossbreed : blur_box_bpp4_sse2_crossbreed)(img, radius, rows, columns);
    else
        (avx2 ? blur_box_bpp4_avx2_freeimage : blur_box_bpp4_sse2_freeimage)(img, radius, rows, columns);
}

// The template bodies live in this unit, so these are the stores other units can link against; a
// new store needs a line here.
template void blur_box_bpp1(image_unified<image_simple<1>>&, int, bool, bool);
template void blur_box_bpp4(image_unified<image_simple<4>>&, int, bool, bool);
template void blur_box_bpp4(image_unified<image_crossbreed>&, int, bool, bool);
template void blur_box_bpp4(image_unified<image_freeimage>&, int, bool, bool);

void blur_box_bpp1_sse2(image_unified<image_simple<1>>& img, int radius, bool rows, bool columns)
{
    box_driver(img, radius, rows, columns, false);
}
void blur_box_bpp1_avx2(image_unified<image_simple<1>>& img, int radius, bool rows, bool columns)
{
    box_driver(img, radius, rows, columns, true);
}
void blur_box_bpp4_sse2_simple4(image_unified<image_simple<4>>& img, int radius, bool rows, bool columns)
{
    box_driver(img, radius, rows, columns, false);
}
void blur_box_bpp4_avx2_simple4(image_unified<image_simple<4>>& img, int radius, bool rows, bool columns)
{
    box_driver(img, radius, rows, columns, true);
}
void blur_box_bpp4_sse2_crossbreed(image_unified<image_crossbreed>& img, int radius, bool rows, bool columns)
{
    box_driver(img, radius, rows, columns, false);
}
void blur_box_bpp4_avx2_crossbreed(image_unified<image_crossbreed>& img, int radius, bool rows, bool columns)
{
    box_driver(img, radius, rows, columns, true);
}
void blur_box_bpp4_sse2_freeimage(image_unified<image_freeimage>& img, int radius, bool rows, bool columns)
{
    box_driver(img, radius, rows, columns, false);
}
void blur_box_bpp4_avx2_freeimage(image_unified<image_freeimage>& img, int radius, bool rows, bool columns)
{
    box_driver(img, radius, rows, columns, true);
}

} // namespace ov
