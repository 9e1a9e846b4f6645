#pragma once

#include "ov/exception.h"
#include "ov/exiftool.h"
#include "ov/pixel.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace ov {

class image_freeimage;

/// A plain pixel buffer of N channels of T per pixel: rows packed top row first, pixel (x, y) at
/// data + (y * width + x) * N. `data` is 16-byte aligned and at least 16 bytes of slack follow the last pixel,
/// so SIMD kernels may read a whole vector past the end. Not thread-safe; kernels write disjoint stripes.
template <int N, typename T = unsigned char>
class image_simple {
public:
    using pixel_type = pixel<N, T>;
    static constexpr int channels = N;

    int width = 0;           ///< pixels per row
    int height = 0;          ///< rows
    void* buffer = nullptr;  ///< the owned malloc block, null without pixels
    T* data = nullptr;       ///< first pixel, 16-byte aligned, 1 to 16 bytes into `buffer`
    int64_t pixel_count = 0; ///< width * height

    /// No pixels.
    image_simple() = default;
    /// Uninitialised pixels of the given size; throws std::bad_alloc when the block cannot be had (negative
    /// sizes included).
    image_simple(int width, int height) { allocate(width, height); }
    /// Decoded through QImage from the trimmed file name; no pixels when the file does not decode. The bool
    /// and the tags are not used.
    image_simple(const QString& file, bool, const exif_tag_map&);
    /// The pixels of a FreeImage bitmap (N = 1: grey plane, N = 3: 24-bit bitmaps only, N = 4: 32-bit copy).
    explicit image_simple(const image_freeimage& source);

    image_simple(const image_simple& other) : image_simple(other.width, other.height)
    {
        if (pixel_count > 0)
            std::memcpy(data, other.data, byte_count());
    }
    image_simple(image_simple&& other) noexcept { take(other); }
    image_simple& operator=(const image_simple& other)
    {
        if (this != &other) {
            image_simple copy(other);
            release();
            take(copy);
        }
        return *this;
    }
    image_simple& operator=(image_simple&& other) noexcept
    {
        if (this != &other) {
            release();
            take(other);
        }
        return *this;
    }
    ~image_simple() { release(); }

    /// Bytes per pixel.
    static constexpr int bytes_per_pixel() { return N * int(sizeof(T)); }
    /// Bytes of all pixels, slack excluded.
    size_t byte_count() const { return size_t(pixel_count) * N * sizeof(T); }
    /// Row y, counted from the top.
    T* scan_line(int y) const { return data + int64_t(y) * width * N; }
    /// The pixel at column x of row y; no bounds check.
    pixel_type& get(int x, int y) const { return *reinterpret_cast<pixel_type*>(scan_line(y) + int64_t(x) * N); }

    /// The whole image as a view {data, width, height, 0}; four 8-bit channels only.
    image_access_argb32 to_image_access_argb32() const
        requires(N == 4 && sizeof(T) == 1)
    {
        return {reinterpret_cast<pixel_argb*>(data), width, height, 0};
    }

protected:
    void allocate(int w, int h)
    {
        if (w < 0 || h < 0)
            throw_bad_alloc();
        const int64_t count = int64_t(w) * h;
        if (count == 0) {
            width = w;
            height = h;
            return;
        }
        // 64-bit sizes throughout: the block of a huge picture must not wrap around to a small one.
        constexpr uint64_t limit = (uint64_t(std::numeric_limits<ptrdiff_t>::max()) - 32) / (N * sizeof(T));
        if (uint64_t(count) > limit)
            throw_bad_alloc();
        void* block = std::malloc(size_t(count) * N * sizeof(T) + 32);
        if (block == nullptr)
            throw_bad_alloc();
        buffer = block;
        data = reinterpret_cast<T*>((reinterpret_cast<uintptr_t>(block) & ~uintptr_t(15)) + 16);
        width = w;
        height = h;
        pixel_count = count;
    }

    void release() noexcept
    {
        std::free(buffer);
        buffer = nullptr;
        data = nullptr;
        width = height = 0;
        pixel_count = 0;
    }

    void take(image_simple& other) noexcept
    {
        width = other.width;
        height = other.height;
        buffer = other.buffer;
        data = other.data;
        pixel_count = other.pixel_count;
        other.buffer = nullptr;
        other.data = nullptr;
        other.width = other.height = 0;
        other.pixel_count = 0;
    }
};

extern template class image_simple<1>;
extern template class image_simple<3>;
extern template class image_simple<4>;

} // namespace ov
