/*
 * Shrinks the covered area of one-byte and four-byte images by running a row pass and then a
 * column pass. The templated entry points check the pixel size, return early for a radius that is
 * not positive, and ask use_avx2() which variant to call. The variants fix the instruction set and
 * forward to shrink_passes_1 for one byte or coverage_passes_4 for four bytes.
 */
#include "ov/shrink_from_transparent.h"

#include "ov/simd_support.h"
#include "ov/window_driver.h"

#include <algorithm>

namespace ov {

namespace {

// Splits the square window into two linear passes. With radius 2, a 0 at column 10, row 10 first
// clears columns 8 to 12 of that row in temp; the column pass then spreads this to rows 8 to 12,
// giving a 5 x 5 square.
template <typename Impl>
void shrink_passes_1(image_unified<Impl>& img, int radius, bool avx2)
{
    // Beyond the image's size a wider window covers no other pixel, so the zero counts stay small.
    const int64_t r = std::min<int64_t>(radius, std::max(img.pixel_width(), img.pixel_height()));
    const auto rows = avx2 ? shrink_rows_avx2 : shrink_rows_sse2;
    const auto columns = avx2 ? shrink_columns_avx2 : shrink_columns_sse2;
    run_two_passes(
        img, 1, "shrink_from_transparent_bpp1 total shrink",
        [r, rows](const kernel_plane& src, const kernel_plane& temp, int y1, int y2) { rows(src, temp, r, y1, y2); },
        [r, columns](const kernel_plane& temp, const kernel_plane& dst, int x1, int x2, int y1, int y2) {
            columns(temp, dst, r, x1, x2, y1, y2);
        });
}

constexpr const char* name_4 = "shrink_from_transparent_bpp4 total shrink";

} // namespace

template <typename Impl>
void shrink_from_transparent_bpp1(image_unified<Impl>& img, int radius)
{
    constexpr bool simple = std::is_same_v<Impl, image_simple<1>>;
    // The size check precedes the radius test, so a wrong pixel size is reported even when the
    // radius would change nothing.
    check_pixel_size<Impl>(img.bytes_per_pixel() == 1, simple ? 2992 : 3007, "img.bytes_per_pixel()==1",
                           "void ov::shrink_from_transparent_bpp1(ov::image_unified<Impl>&, int)");
    if (radius <= 0)
        return;
    // The branch must be chosen at compile time: the variants take concrete image types, so the
    // branch for the other type would not compile.
    if constexpr (simple)
        (use_avx2() ? shrink_from_transparent_bpp1_avx2_simple1 : shrink_from_transparent_bpp1_sse2_simple1)(img, radius);
    else
        (use_avx2() ? shrink_from_transparent_bpp1_avx2_freeimage : shrink_from_transparent_bpp1_sse2_freeimage)(img, radius);
}

template <typename Impl>
void shrink_from_transparent_bpp4(image_unified<Impl>& img, int radius)
{
    constexpr int line = std::is_same_v<Impl, image_simple<4>> ? 3025 : std::is_same_v<Impl, image_crossbreed> ? 3039 : 3054;
    check_pixel_size<Impl>(img.bytes_per_pixel() == 4, line, "img.bytes_per_pixel()==4",
                           "void ov::shrink_from_transparent_bpp4(ov::image_unified<Impl>&, int)");
    if (radius <= 0)
        return;
    const bool avx2 = use_avx2();
    if constexpr (std::is_same_v<Impl, image_simple<4>>)
        (avx2 ? shrink_from_transparent_bpp4_avx2_simple4 : shrink_from_transparent_bpp4_sse2_simple4)(img, radius);
    else if constexpr (std::is_same_v<Impl, image_crossbreed>)
        (avx2 ? shrink_from_transparent_bpp4_avx2_crossbreed : shrink_from_transparent_bpp4_sse2_crossbreed)(img, radius);
    else
        (avx2 ? shrink_from_transparent_bpp4_avx2_freeimage : shrink_from_transparent_bpp4_sse2_freeimage)(img, radius);
}

// The header only declares the templates and their bodies are here, so these lines decide which
// image types link. A further type needs its own line, and a matching branch above.
template void shrink_from_transparent_bpp1(image_unified<image_simple<1>>&, int);
template void shrink_from_transparent_bpp1(image_unified<image_freeimage>&, int);
template void shrink_from_transparent_bpp4(image_unified<image_simple<4>>&, int);
template void shrink_from_transparent_bpp4(image_unified<image_crossbreed>&, int);
template void shrink_from_transparent_bpp4(image_unified<image_freeimage>&, int);

// The variants bypass use_avx2() and the radius test. Direct callers must pass a positive radius
// and may use an AVX2 variant only where the processor supports it.
void shrink_from_transparent_bpp1_sse2_simple1(image_unified<image_simple<1>>& img, int radius)
{
    shrink_passes_1(img, radius, false);
}
void shrink_from_transparent_bpp1_avx2_simple1(image_unified<image_simple<1>>& img, int radius)
{
    shrink_passes_1(img, radius, true);
}
void shrink_from_transparent_bpp1_sse2_freeimage(image_unified<image_freeimage>& img, int radius)
{
    shrink_passes_1(img, radius, false);
}
void shrink_from_transparent_bpp1_avx2_freeimage(image_unified<image_freeimage>& img, int radius)
{
    shrink_passes_1(img, radius, true);
}
// Unlike the one-byte path, the radius is handed on here without being limited to the image size.
void shrink_from_transparent_bpp4_sse2_simple4(image_unified<image_simple<4>>& img, int radius)
{
    coverage_passes_4(img, radius, false, name_4);
}
void shrink_from_transparent_bpp4_avx2_simple4(image_unified<image_simple<4>>& img, int radius)
{
    coverage_passes_4(img, radius, true, name_4);
}
void shrink_from_transparent_bpp4_sse2_crossbreed(image_unified<image_crossbreed>& img, int radius)
{
    coverage_passes_4(img, radius, false, name_4);
}
void shrink_from_transparent_bpp4_avx2_crossbreed(image_unified<image_crossbreed>& img, int radius)
{
    coverage_passes_4(img, radius, true, name_4);
}
void shrink_from_transparent_bpp4_sse2_freeimage(image_unified<image_freeimage>& img, int radius)
{
    coverage_passes_4(img, radius, false, name_4);
}
void shrink_from_transparent_bpp4_avx2_freeimage(image_unified<image_freeimage>& img, int radius)
{
    coverage_passes_4(img, radius, true, name_4);
}

} // namespace ov
