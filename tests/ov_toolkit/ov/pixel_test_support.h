#pragma once
// Shared by the tests of the image kernels: patterned pictures of every store and pixel size, and their
// pixel bytes for comparison.

#include "ov/image_unified.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace vexora_test {

/// The pixel bytes, row after row, without row padding.
template <typename Impl>
std::vector<uint8_t> pixel_bytes(const ov::image_unified<Impl>& image)
{
    const ov::pixel_rows rows = image.readable_rows();
    std::vector<uint8_t> bytes;
    const size_t row_bytes = size_t(rows.width) * size_t(rows.bytes_per_pixel);
    for (int y = 0; y < rows.height; ++y)
        bytes.insert(bytes.end(), rows.row(y), rows.row(y) + row_bytes);
    return bytes;
}

/// Writes `bytes` (row after row, as pixel_bytes gives them) into the image.
template <typename Impl>
void set_pixel_bytes(ov::image_unified<Impl>& image, const std::vector<uint8_t>& bytes)
{
    const ov::pixel_rows rows = image.writable_rows();
    const size_t row_bytes = size_t(rows.width) * size_t(rows.bytes_per_pixel);
    ASSERT_EQ(bytes.size(), row_bytes * size_t(rows.height));
    for (int y = 0; y < rows.height; ++y)
        std::memcpy(rows.row(y), bytes.data() + row_bytes * size_t(y), row_bytes);
}

/// A byte pattern in which neighbouring pixels and channels differ.
template <typename Impl>
void paint_pattern(ov::image_unified<Impl>& image, int seed = 0)
{
    const ov::pixel_rows rows = image.writable_rows();
    for (int y = 0; y < rows.height; ++y)
        for (int x = 0; x < rows.width; ++x)
            for (int c = 0; c < rows.bytes_per_pixel; ++c)
                rows.at(x, y)[c] = uint8_t(x * 31 + y * 17 + c * 7 + seed + (x * y) / 3);
}

/// A FreeImage image of `bytes` per pixel: 1 (grey), 3 (BGR), 4 (BGRA) or 8 (RGBA16), pixels zero.
inline ov::image_unified<ov::image_freeimage> freeimage_of_depth(int width, int height, int bytes)
{
    ov::image_unified<ov::image_freeimage> image;
    if (bytes == 8)
        image.bitmap = FreeImage_AllocateT(FIT_RGBA16, width, height, 64);
    else
        image.bitmap = FreeImage_Allocate(width, height, bytes * 8, FI_RGBA_RED_MASK, FI_RGBA_GREEN_MASK,
                                          FI_RGBA_BLUE_MASK);
    return image;
}

/// 16-bit channel c of a 64-bit FreeImage pixel.
inline uint16_t& word_at(ov::image_unified<ov::image_freeimage>& image, int x, int y, int c)
{
    return reinterpret_cast<uint16_t*>(image.scan_line(y))[x * 4 + c];
}

} // namespace vexora_test
