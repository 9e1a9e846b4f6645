#pragma once
// What the drivers of the windowed image operations (box blur, transparent-adjacent blur, shrink) share: the
// assertion texts naming the pixel store, the rows handed to the band kernels, and the temporary image.

#include "ov/image_kind_name.h"
#include "ov/image_threaded_process.h"
#include "ov/image_unified.h"
#include "ov/timer.h"
#include "ov/window_kernels.h"

#include <string>
#include <type_traits>

namespace ov {

/// Throws the assertion text of `expression` at `line` when `condition` fails; `signature` is the function
/// text before its "[with Impl = …]" part.
template <typename Impl>
void check_pixel_size(bool condition, int line, const char* expression, const char* signature)
{
    if (condition)
        return;
    const std::string function = std::string(signature) + " [with Impl = " + image_kind_name<Impl>() + "]";
    check_assertion(false, "ov_toolkit/ov/image_simple", line, function.c_str(), expression);
}

/// The rows of a pixel_rows as the kernels take them.
inline kernel_plane plane_of(const pixel_rows& rows)
{
    return {rows.first, rows.stride, rows.width, rows.height};
}

/// A temporary image of the same store and size, pixels not set: `bytes` per pixel (1 for an 8-bit FreeImage
/// temporary, else the store's own). Null rows when it could not be had without an exception.
template <typename Impl>
image_unified<Impl> temporary_like(const image_unified<Impl>& image, int bytes)
{
    if constexpr (std::is_same_v<Impl, image_freeimage>) {
        if (bytes == 1) {
            image_unified<Impl> temp;
            static_cast<image_freeimage&>(temp) = image_freeimage(image.pixel_width(), image.pixel_height(), 0);
            return temp;
        }
    }
    return image_unified<Impl>(image.pixel_width(), image.pixel_height(), false);
}

/// Two passes over the image through a temporary image of `bytes` per pixel: `rows_pass`(image, temp, y1, y2)
/// in bands of rows, then `columns_pass`(temp, image, x1, x2, y1, y2) in bands of columns, both on the store's
/// pool. Timed by a disabled timer named `name` with checkpoints "init", "rows" and "columns". An empty image,
/// or a temporary image that could not be had without an exception, leaves the image unchanged.
template <typename Impl, typename Rows, typename Columns>
void run_two_passes(image_unified<Impl>& img, int bytes, const char* name, Rows rows_pass, Columns columns_pass)
{
    const int w = img.pixel_width();
    const int h = img.pixel_height();
    if (w <= 0 || h <= 0)
        return;
    timer total(name, false, uint64_t(w) * uint64_t(h) * uint64_t(bytes));
    image_unified<Impl> temp = temporary_like(img, bytes);
    const kernel_plane temp_plane = plane_of(temp.writable_rows());
    if (temp_plane.first == nullptr)
        return;
    const kernel_plane image_plane = plane_of(img.writable_rows());
    total.checkpoint("init");
    const QRect all(0, 0, w, h);
    image_threaded_process<Impl, 0>(temp, all, [=](image_unified<Impl>&, const QRect& band) {
        rows_pass(image_plane, temp_plane, band.top(), band.bottom());
    });
    total.checkpoint("rows");
    image_threaded_process<Impl, 0>(
        temp, all,
        [=](image_unified<Impl>&, const QRect& band) {
            columns_pass(temp_plane, image_plane, band.left(), band.right(), band.top(), band.bottom());
        },
        true);
    total.checkpoint("columns");
}

/// The four-byte passes of the transparent-adjacent blur, shared with the four-byte shrink: timer `name`.
/// Instantiated for `ov::image_simple<4>`, `ov::image_crossbreed` and `ov::image_freeimage`.
template <typename Impl>
void coverage_passes_4(image_unified<Impl>& img, int radius, bool avx2, const char* name);

} // namespace ov
