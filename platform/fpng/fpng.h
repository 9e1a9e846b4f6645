#pragma once

#include <cstdint>

// The PNG encoder the toolkit calls for fast 32-bit PNG saving, written over libpng.
namespace fpng {

/// Flag: spend more time for a smaller file (strongest compression).
constexpr uint32_t FPNG_ENCODE_SLOWER = 1;

/// Writes `image` (rows packed top row first, 8-bit channels R, G, B[, A]; `num_chans` 3 or 4) as a PNG file
/// named `filename` (bytes as given, UTF-8 here). Flags 0 encode as fast as possible. True only when the
/// encoding, opening, writing every byte and closing all succeeded. Thread-safe for different files.
bool fpng_encode_image_to_file(const char* filename, const void* image, uint32_t w, uint32_t h, uint32_t num_chans,
                               uint32_t flags = 0);

} // namespace fpng
