#include "ov/image_unified.h"

#include <fpng/fpng.h>

#include <cstring>
#include <vector>

namespace ov {

void copy_qimage_pixels(image_freeimage& target, const QImage& source)
{
    // Four bytes a pixel in packed rows is what the copy reads: any other layout is made ARGB32 first.
    const bool four_bytes = source.depth() == 32;
    const QImage converted = four_bytes || source.isNull() ? QImage() : source.convertToFormat(QImage::Format_ARGB32);
    const QImage& pixels = four_bytes ? source : converted;
    const int width = source.width();
    const int height = source.height();
    target = image_freeimage(width, height);
    if (width <= 0 || height <= 0)
        return;
    if (target.bitmap == nullptr || pixels.isNull()) {
        report_out_of_memory(QSize(width, height));
        return;
    }
    for (int y = 0; y < height; ++y)
        std::memcpy(target.scan_line(y), pixels.constScanLine(y), size_t(width) * 4);
}

namespace {

// The encoder's vector in a malloc block of exactly its size.
png_buffer to_buffer(const std::vector<uint8_t>& bytes)
{
    if (bytes.empty())
        return {};
    auto* block = static_cast<uint8_t*>(std::malloc(bytes.size()));
    if (block == nullptr)
        throw_bad_alloc();
    std::memcpy(block, bytes.data(), bytes.size());
    return png_buffer(block, bytes.size());
}

// Pixels B, G, R, A in rows `stride` bytes apart, as packed R, G, B, A rows for the encoder.
png_buffer encode_bgra(const uint8_t* first, int64_t stride, int width, int height)
{
    std::vector<uint8_t> rgba(size_t(width) * size_t(height) * 4);
    for (int y = 0; y < height; ++y) {
        const uint8_t* in = first + y * stride;
        uint8_t* out = rgba.data() + size_t(y) * size_t(width) * 4;
        for (int x = 0; x < width; ++x, in += 4, out += 4) {
            out[0] = in[2];
            out[1] = in[1];
            out[2] = in[0];
            out[3] = in[3];
        }
    }
    std::vector<uint8_t> png;
    if (!fpng::fpng_encode_image_to_memory(rgba.data(), uint32_t(width), uint32_t(height), 4, png, 0))
        return {};
    return to_buffer(png);
}

} // namespace

template <typename Impl>
png_buffer image_unified<Impl>::encode_png_to_memory() const
{
    const int width = pixel_width();
    const int height = pixel_height();
    if (width <= 0 || height <= 0)
        return {};
    if constexpr (std::is_same_v<Impl, image_crossbreed>) {
        if (this->format() != QImage::Format_ARGB32 && this->format() != QImage::Format_RGB32)
            return image_unified(this->convertToFormat(QImage::Format_ARGB32)).encode_png_to_memory();
        return encode_bgra(this->constBits(), this->bytesPerLine(), width, height);
    } else if constexpr (std::is_same_v<Impl, image_freeimage>) {
        // Only 32-bit bitmaps: other depths have no pixel layout the encoder takes as it is.
        if (this->bytes_per_pixel() != 4)
            return {};
        return encode_bgra(this->scan_line(0), this->pitch(), width, height);
    } else if constexpr (Impl::bytes_per_pixel() == 4) {
        return encode_bgra(reinterpret_cast<const uint8_t*>(this->data), int64_t(width) * 4, width, height);
    } else if constexpr (Impl::bytes_per_pixel() == 3) {
        std::vector<uint8_t> png;
        if (!fpng::fpng_encode_image_to_memory(this->data, uint32_t(width), uint32_t(height), 3, png, 0))
            return {};
        return to_buffer(png);
    } else {
        // One channel is no layout the encoder takes.
        return {};
    }
}

template png_buffer image_unified<image_simple<1>>::encode_png_to_memory() const;
template png_buffer image_unified<image_simple<3>>::encode_png_to_memory() const;
template png_buffer image_unified<image_simple<4>>::encode_png_to_memory() const;
template png_buffer image_unified<image_freeimage>::encode_png_to_memory() const;
template png_buffer image_unified<image_crossbreed>::encode_png_to_memory() const;

} // namespace ov
