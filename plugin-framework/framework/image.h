#pragma once

#include <cstdint>

namespace ov1 {

/// Pixel formats of ov1::image: four channels A, R, G, B per pixel.
enum image_format : uint32_t {
    image_format_argb8 = 0,      ///< 8-bit channels, 0..255; 4 bytes per pixel
    image_format_argb16 = 1,     ///< 16-bit channels, 0..65535; 8 bytes per pixel
    image_format_argb16_ae = 2,  ///< 16-bit channels, 0..32768 (the After Effects range); 8 bytes per pixel
    image_format_argb_float = 3, ///< 32-bit float channels, 0..1; 16 bytes per pixel
};

/// Bytes per pixel of a format; 0 for a format outside 0..3.
constexpr int64_t image_bytes_per_pixel(uint32_t format)
{
    switch (format) {
    case image_format_argb8:
        return 4;
    case image_format_argb16:
    case image_format_argb16_ae:
        return 8;
    case image_format_argb_float:
        return 16;
    default:
        return 0;
    }
}

/// A block of pixels, held through std::shared_ptr. An adapter wraps pixels the host owns by filling the fields
/// (owns_data false: the image never frees them); the allocating constructor makes pixels the image owns. Not
/// copyable (two owners would free one buffer twice); a move hands the pixels over. One thread at a time.
class image {
public:
    uint8_t* data = nullptr; ///< first byte of the first stored row
    int64_t width = 0;       ///< pixels per row
    int64_t height = 0;      ///< rows
    int64_t row_bytes = 0;   ///< bytes from the start of one stored row to the next
    uint32_t format = 0;     ///< an image_format
    uint32_t bottom_up = 0;  ///< non-zero: row y of the picture is stored row height - 1 - y
    bool owns_data = false;  ///< the image frees `data` when destroyed

    /// An empty wrapper: the caller fills the fields.
    image() = default;

    /// Allocates width × height pixels of `format`, zero-filled, rows packed (row_bytes = width × bytes per
    /// pixel), top row first, owned. Throws std::bad_alloc when a size is negative, the byte count overflows or
    /// memory runs out, std::invalid_argument for a format outside 0..3.
    image(int64_t width, int64_t height, uint32_t format);

    ~image();
    image(const image&) = delete;
    image& operator=(const image&) = delete;
    image(image&& other) noexcept;
    image& operator=(image&& other) noexcept;

    /// The first byte of row y of the picture (0 = top), honouring bottom_up. y must lie in 0..height-1.
    uint8_t* row(int64_t y) const { return data + (bottom_up ? height - 1 - y : y) * row_bytes; }
};

} // namespace ov1
