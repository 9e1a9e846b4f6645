#pragma once

#include <FreeImage.h>

#include <cstdint>
#include <mutex>

namespace ov {

/// Load flags of the camera RAW loader (bits of FreeImage's flags argument).
enum raw_load_flag : int {
    raw_preview = 0x0001,     ///< the embedded preview; without one, the 8-bit processed image
    raw_display = 0x0002,     ///< processed with 8 bits per sample (BT.709 curve)
    raw_half_size = 0x0004,   ///< LibRaw half_size
    raw_unprocessed = 0x0008, ///< the sensor data as it was recorded (colour-filter sensors only)
    raw_fbdd_off = 0x0010,    ///< FBDD noise reduction off
    raw_fbdd_light = 0x0020,  ///< FBDD level 1, unless raw_fbdd_off
    raw_fbdd_full = 0x0040,   ///< FBDD level 2, unless one of the two above
    raw_wavelet_100 = 0x0080, ///< wavelet denoising threshold 100
    raw_wavelet_150 = 0x0100, ///< threshold 150, unless raw_wavelet_100
    raw_wavelet_180 = 0x0200, ///< threshold 180, unless one of the two above
    raw_header_only = FIF_LOAD_NOPIXELS, ///< 0x8000: the size without pixels
};

/// The flags the program loads camera RAW files with: full FBDD noise reduction and wavelet threshold 150,
/// decoded to 16-bit linear RGB.
constexpr int raw_program_flags = raw_fbdd_full | raw_wavelet_150;

/// The FreeImage format id of the toolkit's camera RAW loader, a FreeImage plug-in over LibRaw registered
/// beside FreeImage's own RAW plug-in (which stays for content detection). Loads of FIF_RAW contents are
/// routed here; its messages are reported under FIF_RAW, so they read "fif=34 … RAW". Any thread.
FREE_IMAGE_FORMAT raw_loader_format();

/// True when the first 32 bytes of a stream start with the signature of a camera format the loader knows
/// without asking LibRaw (Canon CR2 and CRW, Minolta MRW, Olympus ORF, Fujifilm RAF, Panasonic RW2 and RAW,
/// Sigma X3F).
bool raw_signature_matches(const uint8_t (&first)[32]);

/// Registers the loader with FreeImage; `freeimage_init` calls it once, right after FreeImage starts.
void register_raw_loader();

/// LibRaw here is the build FreeImage itself links, which is not reentrant: every way into it (the loader's
/// validation and load, and FreeImage's content detection, which asks its own RAW plug-in) holds this lock.
/// Recursive, since a load detects the format of an embedded preview. Any thread.
std::recursive_mutex& raw_decoder_mutex();

} // namespace ov
