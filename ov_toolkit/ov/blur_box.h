#pragma once

#include "ov/image_unified.h"

namespace ov {

/// Box blur of a one-byte image in place: every byte becomes the mean of the 2 * radius + 1 bytes around it
/// along its row (`rows`), then along its column (`columns`), edges repeated; both passes give the square box.
/// Asserts one byte per pixel; a radius of 0 or less changes nothing and allocates nothing. Runs in stripes on
/// the worker pool with the SSE2 or AVX2 kernels (`ov::use_avx2`), which may differ by one in single values, as
/// may runs with other stripe counts. The image keeps its tags and flags. Calling thread blocks.
template <typename Impl>
void blur_box_bpp1(image_unified<Impl>& img, int radius, bool rows, bool columns);
/// The same for four-byte images (`ov::image_simple<4>`, `ov::image_crossbreed`, 32-bit `ov::image_freeimage`),
/// every byte a channel of its own, alpha included. Asserts four bytes per pixel.
template <typename Impl>
void blur_box_bpp4(image_unified<Impl>& img, int radius, bool rows, bool columns);

/// The drivers behind the entry points, one per instruction set and store; they do not check the pixel size.
void blur_box_bpp1_sse2(image_unified<image_simple<1>>& img, int radius, bool rows, bool columns);
void blur_box_bpp1_avx2(image_unified<image_simple<1>>& img, int radius, bool rows, bool columns);
void blur_box_bpp4_sse2_simple4(image_unified<image_simple<4>>& img, int radius, bool rows, bool columns);
void blur_box_bpp4_avx2_simple4(image_unified<image_simple<4>>& img, int radius, bool rows, bool columns);
void blur_box_bpp4_sse2_crossbreed(image_unified<image_crossbreed>& img, int radius, bool rows, bool columns);
void blur_box_bpp4_avx2_crossbreed(image_unified<image_crossbreed>& img, int radius, bool rows, bool columns);
void blur_box_bpp4_sse2_freeimage(image_unified<image_freeimage>& img, int radius, bool rows, bool columns);
void blur_box_bpp4_avx2_freeimage(image_unified<image_freeimage>& img, int radius, bool rows, bool columns);

} // namespace ov
