#pragma once

#include <cstdint>
#include <vector>

// The PNG encoder the toolkit calls for fast 32-bit PNG saving, written over libpng.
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

} // namespace fpng
