#include "fpng/fpng.h"

#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <cstdio>
#include <new>
#include <stdexcept>
#include <vector>

namespace fpng {

namespace {

struct sink {
    std::vector<unsigned char>* bytes;
    bool failed;
};

void append(png_structp png, png_bytep data, size_t length)
{
    auto* out = static_cast<sink*>(png_get_io_ptr(png));
    try {
        out->bytes->insert(out->bytes->end(), data, data + length);
    } catch (const std::bad_alloc&) {
        out->failed = true;
        png_error(png, "out of memory");
    }
}

void flush(png_structp) {}

// libpng reports errors by longjmp: only plain data lives in this frame, so nothing is skipped by it.
bool encode_rows(png_structp png, png_infop info, const unsigned char* image, uint32_t w, uint32_t h,
                 uint32_t channels, uint32_t flags)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_IHDR(png, info, w, h, 8, channels == 4 ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (flags & FPNG_FORCE_UNCOMPRESSED) {
        png_set_compression_level(png, 0);
        png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    } else if (flags & FPNG_ENCODE_SLOWER) {
        png_set_compression_level(png, 9);
        png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_ALL_FILTERS);
    } else {
        // The fastest settings: one cheap filter and zlib's quickest level.
        png_set_compression_level(png, 1);
        png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    }
    png_write_info(png, info);
    const size_t row_bytes = size_t(w) * channels;
    for (uint32_t y = 0; y < h; ++y)
        png_write_row(png, image + size_t(y) * row_bytes);
    png_write_end(png, info);
    return true;
}

bool encode_to_memory(const void* image, uint32_t w, uint32_t h, uint32_t channels, uint32_t flags,
                      std::vector<unsigned char>& out)
{
    if (image == nullptr || w == 0 || h == 0 || (channels != 3 && channels != 4))
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr)
        return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // Room for the file from the start, so the output is not copied as it grows: at most the rows with their
    // filter bytes as zlib may expand them, the chunk headers of libpng's 8 KiB IDAT chunks and the rest of
    // the file. Pages of the reserve that stay unwritten cost nothing.
    const uLong raw = uLong(h) * (uLong(w) * channels + 1);
    try {
        out.reserve(size_t(compressBound(raw)) + raw / 8192 * 12 + 4096);
    } catch (const std::exception&) {
        // Growing as it goes still works where the reserve cannot be had at once.
    }
    sink target{&out, false};
    png_set_write_fn(png, &target, append, flush);
    const bool encoded = encode_rows(png, info, static_cast<const unsigned char*>(image), w, h, channels, flags);
    png_destroy_write_struct(&png, &info);
    return encoded && !target.failed;
}

} // namespace

void fpng_init() {}

bool fpng_encode_image_to_memory(const void* image, uint32_t w, uint32_t h, uint32_t num_chans,
                                 std::vector<uint8_t>& out, uint32_t flags)
{
    out.clear();
    if (encode_to_memory(image, w, h, num_chans, flags, out))
        return true;
    out.clear();
    return false;
}

bool fpng_encode_image_to_file(const char* filename, const void* image, uint32_t w, uint32_t h, uint32_t num_chans,
                               uint32_t flags)
{
    std::vector<unsigned char> bytes;
    if (filename == nullptr || !encode_to_memory(image, w, h, num_chans, flags, bytes))
        return false;
    std::FILE* file = std::fopen(filename, "wb");
    if (file == nullptr)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    const bool closed = std::fclose(file) == 0;
    return written && closed;
}

} // namespace fpng
