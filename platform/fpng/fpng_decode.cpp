#include "fpng/fpng.h"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <new>

namespace fpng {

namespace {

struct source {
    const unsigned char* data;
    size_t size;
    size_t position;
};

void read_bytes(png_structp png, png_bytep target, size_t length)
{
    auto* in = static_cast<source*>(png_get_io_ptr(png));
    if (length > in->size - in->position)
        png_error(png, "truncated");
    std::memcpy(target, in->data + in->position, length);
    in->position += length;
}

// libpng's messages say nothing the caller could act on: a failure is the status, a warning nothing.
void ignore_warning(png_structp, png_const_charp) {}

[[noreturn]] void fail_quietly(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

// The most one byte of deflate data can give: a 258-byte match coded in two bits.
constexpr uint64_t max_deflate_expansion = 1032;

uint32_t big_endian_32(const unsigned char* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

// What survives libpng's longjmp: plain data here, the buffers owned by the caller's frame.
struct decode_state {
    std::vector<uint8_t>* out;
    std::vector<png_bytep>* rows;
    uint32_t width;
    uint32_t height;
    uint32_t channels_in_file;
    int status;
};

void decode(png_structp png, png_infop info, uint32_t desired, decode_state& state)
{
    if (setjmp(png_jmpbuf(png)))
        return;
    png_read_info(png, info);
    const png_uint_32 w = png_get_image_width(png, info);
    const png_uint_32 h = png_get_image_height(png, info);
    const int colour = png_get_color_type(png, info);
    const bool transparency = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    if (uint64_t(w) * h > decode_pixel_limit) {
        state.status = decode_too_large;
        return;
    }
    // The pixels come out of the deflate stream in the bytes still to come, which expands at most 1032-fold: a
    // short file claiming a large picture is cut short, and nothing is allocated for pixels it cannot hold.
    const auto* in = static_cast<const source*>(png_get_io_ptr(png));
    if (uint64_t(png_get_rowbytes(png, info)) * h > uint64_t(in->size - in->position) * max_deflate_expansion) {
        state.status = decode_failed;
        return;
    }
    uint32_t in_file = (colour & PNG_COLOR_MASK_COLOR) != 0 ? 3 : 1;
    if ((colour & PNG_COLOR_MASK_ALPHA) != 0 || transparency)
        ++in_file;

    png_set_expand(png);
    png_set_scale_16(png);
    if ((colour & PNG_COLOR_MASK_COLOR) == 0)
        png_set_gray_to_rgb(png);
    const bool alpha = in_file == 2 || in_file == 4;
    if (desired == 4 && !alpha)
        png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    if (desired == 3 && alpha)
        png_set_strip_alpha(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != size_t(w) * desired) {
        state.status = decode_failed;
        return;
    }
    const size_t row_bytes = size_t(w) * desired;
    try {
        state.out->resize(row_bytes * h);
        state.rows->resize(h);
    } catch (const std::bad_alloc&) {
        state.status = decode_too_large;
        return;
    }
    for (png_uint_32 y = 0; y < h; ++y)
        (*state.rows)[y] = state.out->data() + row_bytes * y;
    png_read_image(png, state.rows->data());
    png_read_end(png, nullptr);
    state.width = w;
    state.height = h;
    state.channels_in_file = in_file;
    state.status = decode_success;
}

} // namespace

int fpng_decode_memory(const void* image, uint32_t image_size, std::vector<uint8_t>& out, uint32_t& width,
                       uint32_t& height, uint32_t& channels_in_file, uint32_t desired_channels)
{
    out.clear();
    width = height = channels_in_file = 0;
    if (desired_channels != 3 && desired_channels != 4)
        return decode_invalid_arguments;
    const auto* bytes = static_cast<const unsigned char*>(image);
    if (bytes == nullptr || image_size < 8 || png_sig_cmp(bytes, 0, 8) != 0)
        return decode_not_png;
    // The size comes from outside: judged from the header chunk, which must come first, before libpng runs.
    if (image_size >= 24 && std::memcmp(bytes + 12, "IHDR", 4) == 0 &&
        uint64_t(big_endian_32(bytes + 16)) * big_endian_32(bytes + 20) > decode_pixel_limit)
        return decode_too_large;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, fail_quietly, ignore_warning);
    if (png == nullptr)
        return decode_failed;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return decode_failed;
    }
    source in{bytes, image_size, 0};
    png_set_read_fn(png, &in, read_bytes);
    std::vector<png_bytep> rows;
    decode_state state{&out, &rows, 0, 0, 0, decode_failed};
    decode(png, info, desired_channels, state);
    png_destroy_read_struct(&png, &info, nullptr);
    if (state.status != decode_success) {
        out.clear();
        return state.status;
    }
    width = state.width;
    height = state.height;
    channels_in_file = state.channels_in_file;
    return decode_success;
}

} // namespace fpng
