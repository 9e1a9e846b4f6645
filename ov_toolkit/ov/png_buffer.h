#pragma once

#include <cstdint>
#include <cstdlib>
#include <utility>

namespace ov {

/// A block of bytes obtained with malloc that the buffer owns and frees: the PNG file image that
/// `encode_png_to_memory` makes. Empty: null data and size 0. Move-only; one thread at a time.
class png_buffer {
public:
    png_buffer() = default;
    /// Takes over `data` (from malloc) holding `size` bytes.
    png_buffer(uint8_t* data, uint64_t size) : data_(data), size_(size) {}
    png_buffer(png_buffer&& other) noexcept
        : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0))
    {
    }
    png_buffer& operator=(png_buffer&& other) noexcept
    {
        if (this != &other) {
            std::free(data_);
            data_ = std::exchange(other.data_, nullptr);
            size_ = std::exchange(other.size_, 0);
        }
        return *this;
    }
    png_buffer(const png_buffer&) = delete;
    png_buffer& operator=(const png_buffer&) = delete;
    ~png_buffer() { std::free(data_); }

    const uint8_t* data() const { return data_; }
    uint64_t size() const { return size_; }
    bool empty() const { return data_ == nullptr; }

private:
    uint8_t* data_ = nullptr;
    uint64_t size_ = 0;
};

} // namespace ov
