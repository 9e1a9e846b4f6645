#pragma once

#include "ov/image_unified.h"

namespace ov {

/// Pulls the covered area back from transparent pixels, in place. One byte per pixel (`ov::image_simple<1>`,
/// 8-bit `ov::image_freeimage`): every pixel with a 0 at most `radius` columns and rows away (edges repeated,
/// so the outside never counts as transparent) becomes 0, the others keep their value; the result is the same
/// on every instruction set and stripe count. Four bytes per pixel: the four-byte passes of
/// `blur_transparent_adjacent_bpp4`. Asserts the pixel size; a radius of 0 or less changes nothing. Calling
/// thread blocks.
template <typename Impl>
void shrink_from_transparent_bpp1(image_unified<Impl>& img, int radius);
template <typename Impl>
void shrink_from_transparent_bpp4(image_unified<Impl>& img, int radius);

/// The members behind the entry points; they do not check the pixel size.
void shrink_from_transparent_bpp1_sse2_simple1(image_unified<image_simple<1>>& img, int radius);
void shrink_from_transparent_bpp1_avx2_simple1(image_unified<image_simple<1>>& img, int radius);
void shrink_from_transparent_bpp1_sse2_freeimage(image_unified<image_freeimage>& img, int radius);
void shrink_from_transparent_bpp1_avx2_freeimage(image_unified<image_freeimage>& img, int radius);
void shrink_from_transparent_bpp4_sse2_simple4(image_unified<image_simple<4>>& img, int radius);
void shrink_from_transparent_bpp4_avx2_simple4(image_unified<image_simple<4>>& img, int radius);
void shrink_from_transparent_bpp4_sse2_crossbreed(image_unified<image_crossbreed>& img, int radius);
void shrink_from_transparent_bpp4_avx2_crossbreed(image_unified<image_crossbreed>& img, int radius);
void shrink_from_transparent_bpp4_sse2_freeimage(image_unified<image_freeimage>& img, int radius);
void shrink_from_transparent_bpp4_avx2_freeimage(image_unified<image_freeimage>& img, int radius);

} // namespace ov
