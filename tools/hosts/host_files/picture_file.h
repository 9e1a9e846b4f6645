#pragma once

// Pictures as the simulated hosts take them in (--image) and give them out (--output): PNG, TIFF or JPEG files of 8
// or 16 bits per channel, read and written through FreeImage. A file named by the user is opened as outside data
// (regular, bounded, never blocking) and written whole or not at all.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace host_files {

/// RGB or RGBA samples of 8 or 16 bits, interleaved, rows from the top, each sample at its full range (255 or
/// 65535).
struct picture {
    int width = 0, height = 0;
    int depth = 8; ///< bits per channel: 8 or 16
    bool alpha = false;
    std::vector<uint16_t> samples;

    int channels() const { return alpha ? 4 : 3; }
    /// Sample `c` (0 red, 1 green, 2 blue, 3 alpha) of pixel (x, y).
    uint16_t& at(int x, int y, int c) { return samples[(size_t(y) * size_t(width) + size_t(x)) * channels() + c]; }
    uint16_t at(int x, int y, int c) const
    {
        return samples[(size_t(y) * size_t(width) + size_t(x)) * channels() + c];
    }
};

/// The most pixels a picture may have; a header that claims more is refused before any pixel is decoded.
inline constexpr int64_t most_pixels = 100'000'000;

/// Reads a PNG, TIFF or JPEG file. Palette, grey and other 8-bit layouts come as 8-bit RGB (RGBA when the file
/// holds transparency), 16-bit grey as 16-bit RGB; other sample types are refused. False with `error` saying why
/// (the path first).
bool read_picture(const std::string& path, picture& out, std::string& error);

/// Writes `p` in the format the path's suffix names (.png, .tif/.tiff, .jpg/.jpeg), at its own depth: a 16-bit
/// picture or one with transparency cannot be a JPEG. The file is replaced whole; on failure the old one stays.
bool write_picture(const std::string& path, const picture& p, std::string& error);

/// A 16-bit sample of full range (0..65535) as the hosts keep it (0..32768), rounded; and back.
inline uint16_t to_host16(uint16_t v)
{
    return uint16_t((uint32_t(v) * 32768u + 32767u) / 65535u);
}
inline uint16_t from_host16(uint32_t v)
{
    return uint16_t((std::min<uint32_t>(v, 32768u) * 65535u + 16384u) / 32768u);
}

} // namespace host_files
