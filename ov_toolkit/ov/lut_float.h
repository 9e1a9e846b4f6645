#pragma once

#include "ov/lut_grid.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ov {

/// A LUT of any edge length in floats (normally 0..1), entries in lattice_index order, with a title. A
/// complete 256-edge table may instead live in `full`, one 32-bit ARGB pixel per 8-bit input colour.
/// Move-only (the full table is 64 MiB); one thread at a time.
class lut_float {
public:
    /// One entry: blue, green, red, alpha.
    struct entry {
        float b = 0, g = 0, r = 0, a = 0;
        bool operator==(const entry&) const = default;
    };

    /// 16-byte aligned 32-bit pixels in an owned allocation of count·4 + 32 bytes.
    class aligned_pixels {
    public:
        /// Replaces the buffer by `count` pixels (contents undefined). Throws std::bad_alloc on failure.
        void allocate(size_t count);
        void release();
        uint32_t* data() const { return pixels; }
        size_t size() const { return count; }

    private:
        std::unique_ptr<uint8_t[]> raw;
        uint32_t* pixels = nullptr;
        size_t count = 0;
    };

    lut_float() = default;
    lut_float(lut_float&&) = default;
    lut_float& operator=(lut_float&&) = default;

    /// The entry of red node r, green node g, blue node b.
    entry& at(int r, int g, int b) { return values[lattice_index(r, g, b, edge_length)]; }
    const entry& at(int r, int g, int b) const { return values[lattice_index(r, g, b, edge_length)]; }

    int32_t edge_length = 0;
    std::vector<entry> values;
    aligned_pixels full;
    std::string title;
};

} // namespace ov
