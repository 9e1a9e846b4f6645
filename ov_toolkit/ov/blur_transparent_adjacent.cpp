/*
 * Fades coverage near transparent pixels by handing a row kernel and a column kernel to
 * run_two_passes. An entry point checks the pixel size, stops at a radius of 0 or less and picks a
 * member by use_avx2; the member calls coverage_passes_1 or coverage_passes_4. The one-byte path
 * has one pair of kernels, the four-byte path one pair per instruction set. The row kernel goes
 * from src to temp and the column kernel from temp to dst, so the second depends on the first.
 */
#include "ov/blur_transparent_adjacent.h"

#include "ov/simd_support.h"
#include "ov/window_driver.h"

namespace ov {

namespace {

template <typename Impl>
void coverage_passes_1(image_unified<Impl>& img, int radius)
{
    // Every one-byte pixel goes through the scalar loops: both members give the same bytes.
    const int64_t r = radius;
    // The lambdas fit the kernels to the calls run_two_passes makes: the radius is bound here by
    // value, planes and limits come with each call. The row kernel gets no x limits, the column
    // kernel gets both ranges.
    run_two_passes(
        img, 1, "blur_transparent_adjacent_bpp1 total blur",
        [r](const kernel_plane& src, const kernel_plane& temp, int y1, int y2) { coverage_rows_1(src, temp, r, y1, y2); },
        [r](const kernel_plane& temp, const kernel_plane& dst, int x1, int x2, int y1, int y2) {
            coverage_columns_1(temp, dst, r, x1, x2, y1, y2);
        });
}

} // namespace

// Runs the four-byte passes for any of the three stores. The instruction set is a run-time flag
// while the store is fixed at compile time, so one body serves six members.
template <typename Impl>
void coverage_passes_4(image_unified<Impl>& img, int radius, bool avx2, const char* name)
{
    const int64_t r = radius;
    // Both names have the same function type, so the choice is made once per call and the lambdas
    // carry a function pointer instead of testing avx2 again.
    const auto rows = avx2 ? coverage_rows_4_avx2 : coverage_rows_4_sse2;
    const auto columns = avx2 ? coverage_columns_4_avx2 : coverage_columns_4_sse2;
    run_two_passes(
        img, 4, name,
        [r, rows](const kernel_plane& src, const kernel_plane& temp, int y1, int y2) { rows(src, temp, r, y1, y2); },
        [r, columns](const kernel_plane& temp, const kernel_plane& dst, int x1, int x2, int y1, int y2) {
            columns(temp, dst, r, x1, x2, y1, y2);
        });
}

// The template sits outside the unnamed namespace, so these instantiations can be linked from
// other units.
template void coverage_passes_4(image_unified<image_simple<4>>&, int, bool, const char*);
template void coverage_passes_4(image_unified<image_crossbreed>&, int, bool, const char*);
template void coverage_passes_4(image_unified<image_freeimage>&, int, bool, const char*);

template <typename Impl>
void blur_transparent_adjacent_bpp1(image_unified<Impl>& img, int radius)
{
    constexpr bool simple = std::is_same_v<Impl, image_simple<1>>;
    // 8-bit and 32-bit pictures share the type image_freeimage, so for that store the pixel size
    // is known at run time and not from the type.
    check_pixel_size<Impl>(img.bytes_per_pixel() == 1, simple ? 2911 : 2926, "img.bytes_per_pixel()==1",
                           "void ov::blur_transparent_adjacent_bpp1(ov::image_unified<Impl>&, int)");
    if (radius <= 0)
        return;
    if constexpr (simple)
        (use_avx2() ? blur_transparent_adjacent_bpp1_avx2_simple1 : blur_transparent_adjacent_bpp1_sse2_simple1)(img, radius);
    else
        (use_avx2() ? blur_transparent_adjacent_bpp1_avx2_freeimage : blur_transparent_adjacent_bpp1_sse2_freeimage)(img, radius);
}

template <typename Impl>
void blur_transparent_adjacent_bpp4(image_unified<Impl>& img, int radius)
{
    constexpr int line = std::is_same_v<Impl, image_simple<4>> ? 2944 : std::is_same_v<Impl, image_crossbreed> ? 2958 : 2973;
    check_pixel_size<Impl>(img.bytes_per_pixel() == 4, line, "img.bytes_per_pixel()==4",
                           "void ov::blur_transparent_adjacent_bpp4(ov::image_unified<Impl>&, int)");
    if (radius <= 0)
        return;
    const bool avx2 = use_avx2();
    // The last branch stands for image_freeimage; another store instantiated below would land
    // there and fail to compile.
    if constexpr (std::is_same_v<Impl, image_simple<4>>)
        (avx2 ? blur_transparent_adjacent_bpp4_avx2_simple4 : blur_transparent_adjacent_bpp4_sse2_simple4)(img, radius);
    else if constexpr (std::is_same_v<Impl, image_crossbreed>)
        (avx2 ? blur_transparent_adjacent_bpp4_avx2_crossbreed : blur_transparent_adjacent_bpp4_sse2_crossbreed)(img, radius);
    else
        (avx2 ? blur_transparent_adjacent_bpp4_avx2_freeimage : blur_transparent_adjacent_bpp4_sse2_freeimage)(img, radius);
}

template void blur_transparent_adjacent_bpp1(image_unified<image_simple<1>>&, int);
template void blur_transparent_adjacent_bpp1(image_unified<image_freeimage>&, int);
template void blur_transparent_adjacent_bpp4(image_unified<image_simple<4>>&, int);
template void blur_transparent_adjacent_bpp4(image_unified<image_crossbreed>&, int);
template void blur_transparent_adjacent_bpp4(image_unified<image_freeimage>&, int);

namespace {
// Shared by the six four-byte members, so both instruction sets run under the same name.
constexpr const char* name_4 = "blur_transparent_adjacent_bpp4 total blur";
}

void blur_transparent_adjacent_bpp1_sse2_simple1(image_unified<image_simple<1>>& img, int radius)
{
    coverage_passes_1(img, radius);
}
void blur_transparent_adjacent_bpp1_avx2_simple1(image_unified<image_simple<1>>& img, int radius)
{
    coverage_passes_1(img, radius);
}
void blur_transparent_adjacent_bpp1_sse2_freeimage(image_unified<image_freeimage>& img, int radius)
{
    coverage_passes_1(img, radius);
}
void blur_transparent_adjacent_bpp1_avx2_freeimage(image_unified<image_freeimage>& img, int radius)
{
    coverage_passes_1(img, radius);
}
void blur_transparent_adjacent_bpp4_sse2_simple4(image_unified<image_simple<4>>& img, int radius)
{
    coverage_passes_4(img, radius, false, name_4);
}
void blur_transparent_adjacent_bpp4_avx2_simple4(image_unified<image_simple<4>>& img, int radius)
{
    coverage_passes_4(img, radius, true, name_4);
}
void blur_transparent_adjacent_bpp4_sse2_crossbreed(image_unified<image_crossbreed>& img, int radius)
{
    coverage_passes_4(img, radius, false, name_4);
}
void blur_transparent_adjacent_bpp4_avx2_crossbreed(image_unified<image_crossbreed>& img, int radius)
{
    coverage_passes_4(img, radius, true, name_4);
}
void blur_transparent_adjacent_bpp4_sse2_freeimage(image_unified<image_freeimage>& img, int radius)
{
    coverage_passes_4(img, radius, false, name_4);
}
void blur_transparent_adjacent_bpp4_avx2_freeimage(image_unified<image_freeimage>& img, int radius)
{
    coverage_passes_4(img, radius, true, name_4);
}

} // namespace ov
