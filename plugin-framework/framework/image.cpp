/*
 * Gives a pixel buffer a single owner: the allocating constructor checks the sizes and reserves
 * zeroed memory, a move carries the buffer together with the duty to free it, and the destructor
 * frees only while that duty is held.
 */
#include "framework/image.h"

#include "memory/huge_pages.h"

#include <cstdlib>
#include <new>
#include <stdexcept>
#include <utility>

namespace ov1 {

image::image(int64_t width, int64_t height, uint32_t format) : width(width), height(height), format(format)
{
    const int64_t bpp = image_bytes_per_pixel(format);
    if (bpp == 0)
        throw std::invalid_argument("ov1::image: unknown pixel format");
    int64_t row = 0;
    int64_t total = 0;
    // The products are checked before the cast to size_t: 1920 x 1080 at 8 bytes per pixel gives a
    // row of 15360 and a total of 16588800.
    if (width < 0 || height < 0 || __builtin_mul_overflow(width, bpp, &row) ||
        __builtin_mul_overflow(row, height, &total))
        throw std::bad_alloc();
    if (total > 0) {
        // calloc, not new[]: a refused request comes back as null (also under the sanitizers), never as an abort.
        data = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(total), 1));
        if (data == nullptr)
            throw std::bad_alloc();
        huge_pages::advise(data, static_cast<size_t>(total));
    }
    row_bytes = row;
    owns_data = true;
}

image::~image()
{
    if (owns_data)
        std::free(data);
}

image::image(image&& other) noexcept
    : data(std::exchange(other.data, nullptr)), width(other.width), height(other.height), row_bytes(other.row_bytes),
      format(other.format), bottom_up(other.bottom_up), owns_data(std::exchange(other.owns_data, false))
{
}

image& image::operator=(image&& other) noexcept
{
    // Without this check a self-move would free the buffer and then keep its address.
    if (this != &other) {
        if (owns_data)
            std::free(data);
        data = std::exchange(other.data, nullptr);
        width = other.width;
        height = other.height;
        row_bytes = other.row_bytes;
        format = other.format;
        bottom_up = other.bottom_up;
        owns_data = std::exchange(other.owns_data, false);
    }
    return *this;
}

} // namespace ov1
