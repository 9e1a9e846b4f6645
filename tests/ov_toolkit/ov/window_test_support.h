#pragma once
// Shared by the tests of the windowed image operations: the stores filled from a reference picture and read
// back, the instruction-set switch for a scope, and ImageMagick's answer for a grey picture.

#include "ov/image_unified.h"
#include "ov/simd_support.h"
#include "ov_toolkit/ov/pixel_test_support.h"
#include "ov_toolkit/ov/window_reference.h"
#include "support/image_fixtures.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <iostream>
#include <mutex>
#include <streambuf>
#include <string>
#include <type_traits>
#include <vector>

namespace vexora_test {

/// An image of the store holding the picture's bytes (FreeImage: 8- or 32-bit bitmaps).
template <typename Impl>
ov::image_unified<Impl> to_image(const byte_image& picture)
{
    ov::image_unified<Impl> image;
    if constexpr (std::is_same_v<Impl, ov::image_freeimage>)
        image = freeimage_of_depth(picture.width, picture.height, picture.bytes);
    else
        image = ov::image_unified<Impl>(picture.width, picture.height, false);
    set_pixel_bytes(image, picture.data);
    return image;
}

/// The image's bytes as a picture.
template <typename Impl>
byte_image from_image(const ov::image_unified<Impl>& image)
{
    byte_image picture(image.pixel_width(), image.pixel_height(), image.bytes_per_pixel());
    picture.data = pixel_bytes(image);
    return picture;
}

/// Forces the SSE2 kernels (or lets the probe decide) while it lives.
class instruction_set_scope {
public:
    explicit instruction_set_scope(bool sse2) : previous(ov::sse2_forced()) { ov::force_sse2(sse2); }
    ~instruction_set_scope() { ov::force_sse2(previous); }
    instruction_set_scope(const instruction_set_scope&) = delete;
    instruction_set_scope& operator=(const instruction_set_scope&) = delete;

private:
    bool previous;
};

/// Both switch positions for a loop: forced SSE2, then the probe's choice (AVX2 where it runs).
inline std::vector<bool> switch_positions()
{
    return {true, false};
}

/// Redirects std::cout into a string for the lifetime of the object, for output written from several threads
/// at once (each write whole, under a lock).
class shared_output_capture : public std::streambuf {
public:
    shared_output_capture() : previous(std::cout.rdbuf(this)) {}
    ~shared_output_capture() override { std::cout.rdbuf(previous); }
    shared_output_capture(const shared_output_capture&) = delete;
    shared_output_capture& operator=(const shared_output_capture&) = delete;
    std::string text()
    {
        std::lock_guard lock(mutex);
        return captured;
    }

protected:
    int overflow(int c) override
    {
        std::lock_guard lock(mutex);
        if (c != traits_type::eof())
            captured += char(c);
        return c;
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override
    {
        std::lock_guard lock(mutex);
        captured.append(s, size_t(n));
        return n;
    }

private:
    std::mutex mutex;
    std::string captured;
    std::streambuf* previous;
};

/// ImageMagick's `convert` of a one-byte picture (as PGM) with the given operator arguments, read back.
byte_image imagemagick_grey(const byte_image& grey, const std::vector<std::string>& operators);

} // namespace vexora_test
