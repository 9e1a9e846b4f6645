#pragma once

#include "ov/image_unified.h"

namespace ov {

/// Softens the edges of the covered area towards transparent pixels, in place. One byte per pixel
/// (`ov::image_simple<1>`, 8-bit `ov::image_freeimage`), 0 being transparent: a row pass takes the window mean
/// of covered pixels, a column pass stretches the column means so that a half-covered window gives 0 and a
/// covered one 255; zeros stay 0. Four bytes per pixel (`ov::image_simple<4>`, `ov::image_crossbreed`, 32-bit
/// `ov::image_freeimage`): only alpha ramps down, colour bytes and zero alphas never change. Asserts the pixel
/// size; a radius of 0 or less changes nothing. One-byte results are the same on every instruction set and
/// stripe count; four-byte alphas may differ by one. Calling thread blocks.
template <typename Impl>
void blur_transparent_adjacent_bpp1(image_unified<Impl>& img, int radius);
template <typename Impl>
void blur_transparent_adjacent_bpp4(image_unified<Impl>& img, int radius);

/// The members behind the entry points; they do not check the pixel size.
void blur_transparent_adjacent_bpp1_sse2_simple1(image_unified<image_simple<1>>& img, int radius);
void blur_transparent_adjacent_bpp1_avx2_simple1(image_unified<image_simple<1>>& img, int radius);
void blur_transparent_adjacent_bpp1_sse2_freeimage(image_unified<image_freeimage>& img, int radius);
void blur_transparent_adjacent_bpp1_avx2_freeimage(image_unified<image_freeimage>& img, int radius);
void blur_transparent_adjacent_bpp4_sse2_simple4(image_unified<image_simple<4>>& img, int radius);
void blur_transparent_adjacent_bpp4_avx2_simple4(image_unified<image_simple<4>>& img, int radius);
void blur_transparent_adjacent_bpp4_sse2_crossbreed(image_unified<image_crossbreed>& img, int radius);
void blur_transparent_adjacent_bpp4_avx2_crossbreed(image_unified<image_crossbreed>& img, int radius);
void blur_transparent_adjacent_bpp4_sse2_freeimage(image_unified<image_freeimage>& img, int radius);
void blur_transparent_adjacent_bpp4_avx2_freeimage(image_unified<image_freeimage>& img, int radius);

} // namespace ov
