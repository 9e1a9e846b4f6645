#pragma once

#include <cstdint>
#include <vector>

// The PNG encoder and decoder the toolkit calls for fast 32-bit PNG saving and for PNGs held in memory,
// written over libpng.
namespace fpng {

/// Flag: spend more time for a smaller file (strongest compression).
constexpr uint32_t FPNG_ENCODE_SLOWER = 1;
/// Flag: store the pixels without compression (zlib's stored blocks).
constexpr uint32_t FPNG_FORCE_UNCOMPRESSED = 2;

/// Prepares the encoder; nothing needs preparing here, so callers may call it any number of times or never.
void fpng_init();

/// Encodes `image` as above into `out` (replaced by the PNG file image). True when encoded; false, with `out`
/// empty, for a zero width or height, a null pointer, a channel count other than 3 or 4, or a failed encoding.
/// Thread-safe.
bool fpng_encode_image_to_memory(const void* image, uint32_t w, uint32_t h, uint32_t num_chans,
                                 std::vector<uint8_t>& out, uint32_t flags = 0);

/// Writes `image` (rows packed top row first, 8-bit channels R, G, B[, A]; `num_chans` 3 or 4) as a PNG file
/// named `filename` (bytes as given, UTF-8 here). Flags 0 encode as fast as possible. True only when the
/// encoding, opening, writing every byte and closing all succeeded. Thread-safe for different files.
bool fpng_encode_image_to_file(const char* filename, const void* image, uint32_t w, uint32_t h, uint32_t num_chans,
                               uint32_t flags = 0);

/// Results of `fpng_decode_memory`; anything but `decode_success` means nothing was decoded.
enum decode_status : int {
    decode_success = 0,
    decode_invalid_arguments = 1,
    decode_not_png = 2,
    decode_too_large = 3,
    decode_failed = 4,
};

/// Decodes a PNG held in memory (any standard PNG: grey, palette, RGB, with or without alpha, 1 to 16 bits,
/// interlaced or not) into `out` as 8-bit channels R, G, B (`desired_channels` 3) or R, G, B, A (4; alpha 255
/// where the file has none), rows packed top row first. `channels_in_file` is the file's colour channel count:
/// 1 grey, 2 grey and alpha, 3 RGB or palette, 4 with alpha (a transparency chunk counts as alpha). Pictures
/// above `decode_pixel_limit` pixels are refused before anything is allocated. Any other channel request,
/// damaged data or a failed allocation gives a non-zero status with `out` empty. Thread-safe.
int fpng_decode_memory(const void* image, uint32_t image_size, std::vector<uint8_t>& out, uint32_t& width,
                       uint32_t& height, uint32_t& channels_in_file, uint32_t desired_channels);

/// The largest picture `fpng_decode_memory` accepts, in pixels.
constexpr uint64_t decode_pixel_limit = uint64_t(1) << 28;

} // namespace fpng
