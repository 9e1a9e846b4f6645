/*
 * Decodes PNG, TIFF and JPEG files into top-down RGB or RGBA samples and encodes such samples
 * back, with FreeImage doing the codec work in memory. Reading takes the whole file within a size
 * bound, tells the format from its content, checks the dimensions from the header alone, then
 * decodes and normalises the bitmap so that `take_samples` meets only the layouts it can copy.
 * Writing goes the other way: it fills a bitmap, encodes it to memory and hands the finished bytes
 * to `regular_file::replace`. Both report failure through `error`.
 */
#include "picture_file.h"

#include "files/regular_file.h"

#include <FreeImage.h>

#include <memory>

namespace host_files {
namespace {

// A 100-megapixel TIFF of 16-bit RGBA without compression is 800 MB.
constexpr uint64_t largest_file = uint64_t(1) << 30;

// Ties a FreeImage bitmap to a `unique_ptr`, so the early returns below release it without cleanup
// code of their own.
struct unload_bitmap {
    void operator()(FIBITMAP* b) const { FreeImage_Unload(b); }
};
using bitmap_ptr = std::unique_ptr<FIBITMAP, unload_bitmap>;
// Closes the memory stream. A stream opened over the caller's bytes only refers to them, so those
// bytes must outlive it; a stream opened empty owns the buffer it grows.
struct close_memory {
    void operator()(FIMEMORY* m) const { FreeImage_CloseMemory(m); }
};
using memory_ptr = std::unique_ptr<FIMEMORY, close_memory>;

// Shared gate for reading and writing. FIF_UNKNOWN fails it too, so an unrecognised signature or
// suffix needs no test of its own.
bool known_format(FREE_IMAGE_FORMAT format)
{
    return format == FIF_PNG || format == FIF_TIFF || format == FIF_JPEG;
}

// The picture's samples from a decoded bitmap of 8-bit BGR(A) layout (FIT_BITMAP, 24 or 32 bits) or of 16-bit RGB(A)
// (FIT_RGB16, FIT_RGBA16). FreeImage keeps rows from the bottom.
void take_samples(FIBITMAP* bitmap, picture& out)
{
    // The caller must have set `width`, `height`, `depth` and `alpha` to match the bitmap: they
    // size the buffer and decide how each pixel is interpreted.
    const bool deep = out.depth == 16;
    // Gives 3 or 4 bytes for 8-bit pixels and 6 or 8 for 16-bit ones.
    const unsigned bytes_per_pixel = FreeImage_GetBPP(bitmap) / 8;
    out.samples.assign(size_t(out.width) * size_t(out.height) * size_t(out.channels()), 0);
    for (int y = 0; y < out.height; ++y) {
        const BYTE* row = FreeImage_GetScanLine(bitmap, out.height - 1 - y);
        for (int x = 0; x < out.width; ++x) {
            const BYTE* p = row + size_t(x) * bytes_per_pixel;
            if (deep) {
                const auto* s = reinterpret_cast<const uint16_t*>(p);
                for (int c = 0; c < out.channels(); ++c)
                    out.at(x, y, c) = s[c];
            } else {
                // The FI_RGBA_ constants give each channel's byte position on this platform, which
                // for 8-bit bitmaps differs from the red-first order of `samples`. The 16-bit
                // types already store red first, hence the plain index above.
                out.at(x, y, 0) = p[FI_RGBA_RED];
                out.at(x, y, 1) = p[FI_RGBA_GREEN];
                out.at(x, y, 2) = p[FI_RGBA_BLUE];
                if (out.alpha)
                    out.at(x, y, 3) = p[FI_RGBA_ALPHA];
            }
        }
    }
}

} // namespace

bool read_picture(const std::string& path, picture& out, std::string& error)
{
    // Passed on to the message when no bytes come back, so the user learns the reason the read was
    // refused.
    regular_file::status status;
    std::optional<std::string> bytes = regular_file::read(path, largest_file, &status);
    if (!bytes) {
        error = path + ": " + status.message();
        return false;
    }
    // The stream borrows the buffer in `bytes` without copying it. Being declared later, it is
    // also destroyed first on every early return. The file bound of 2^30 keeps the size within a
    // DWORD.
    memory_ptr memory(FreeImage_OpenMemory(reinterpret_cast<BYTE*>(bytes->data()), DWORD(bytes->size())));
    // Looks at the signature in the data, so a PNG named .jpg is still read as a PNG.
    const FREE_IMAGE_FORMAT format = FreeImage_GetFileTypeFromMemory(memory.get(), 0);
    if (!known_format(format)) {
        error = path + ": not a PNG, TIFF or JPEG picture";
        return false;
    }
    // A header may claim far more pixels than the file holds: the size is read first.
    bitmap_ptr header(FreeImage_LoadFromMemory(format, memory.get(), FIF_LOAD_NOPIXELS));
    if (!header) {
        error = path + ": the " + FreeImage_GetFormatFromFIF(format) + " file cannot be decoded";
        return false;
    }
    // Held in 64 bits because a 32-bit product could wrap past the limit: 65536 x 65536 would come
    // out as 0.
    const int64_t width = FreeImage_GetWidth(header.get()), height = FreeImage_GetHeight(header.get());
    header.reset();
    if (width <= 0 || height <= 0 || width * height > most_pixels) {
        error = path + ": " + std::to_string(width) + " x " + std::to_string(height) +
                " pixels, more than the hosts take (" + std::to_string(most_pixels) + ")";
        return false;
    }
    // The header load moved the stream's position; the full decode has to start at the first byte
    // again.
    FreeImage_SeekMemory(memory.get(), 0, SEEK_SET);
    bitmap_ptr bitmap(FreeImage_LoadFromMemory(format, memory.get(), format == FIF_JPEG ? JPEG_ACCURATE : 0));
    // The decoded bitmap stands on its own, so the encoded data can go before the conversions need
    // more memory. The stream is closed before the buffer it points into is freed.
    memory.reset();
    bytes.reset();
    if (!bitmap) {
        error = path + ": the " + std::string(FreeImage_GetFormatFromFIF(format)) + " file cannot be decoded";
        return false;
    }

    // Failures above leave `out` untouched; a refusal below leaves it with a size but no samples.
    out = picture{};
    out.width = int(FreeImage_GetWidth(bitmap.get()));
    out.height = int(FreeImage_GetHeight(bitmap.get()));
    switch (FreeImage_GetImageType(bitmap.get())) {
    case FIT_BITMAP: {
        out.depth = 8;
        // A 32-bit bitmap counts as having alpha whatever its values; the transparency test
        // catches palette pictures, whose transparency sits in a table beside the pixels.
        out.alpha = FreeImage_GetBPP(bitmap.get()) == 32 || FreeImage_IsTransparent(bitmap.get());
        // Palettes, grey levels and packed pixels all become plain 24 or 32 bits here, the only
        // 8-bit layouts `take_samples` understands. The result is a new bitmap, and the move below
        // unloads the old one.
        bitmap_ptr converted(out.alpha ? FreeImage_ConvertTo32Bits(bitmap.get()) : FreeImage_ConvertTo24Bits(bitmap.get()));
        if (!converted) {
            error = path + ": the picture cannot be converted to RGB";
            return false;
        }
        bitmap = std::move(converted);
        break;
    }
    // Grey is spread over three equal channels; `alpha` keeps its default of false.
    case FIT_UINT16: {
        out.depth = 16;
        bitmap_ptr converted(FreeImage_ConvertToRGB16(bitmap.get()));
        if (!converted) {
            error = path + ": the picture cannot be converted to RGB";
            return false;
        }
        bitmap = std::move(converted);
        break;
    }
    case FIT_RGB16:
        out.depth = 16;
        break;
    case FIT_RGBA16:
        out.depth = 16;
        out.alpha = true;
        break;
    default:
        error = path + ": only pictures of 8 or 16 bits per channel are taken";
        return false;
    }
    take_samples(bitmap.get(), out);
    return true;
}

bool write_picture(const std::string& path, const picture& p, std::string& error)
{
    // Goes by the name alone, since the file may not exist yet.
    const FREE_IMAGE_FORMAT format = FreeImage_GetFIFFromFilename(path.c_str());
    if (!known_format(format)) {
        error = path + ": name a .png, .tif or .jpg file";
        return false;
    }
    // Refused rather than silently reduced to 8 bits or stripped of its alpha.
    if (format == FIF_JPEG && (p.depth != 8 || p.alpha)) {
        error = path + ": a JPEG holds neither 16 bits per channel nor transparency; name a .png or .tif file";
        return false;
    }
    const bool deep = p.depth == 16;
    // For example 16 x 3 = 48 bits for deep RGB and 8 x 4 = 32 for 8-bit RGBA.
    const int bits = (deep ? 16 : 8) * p.channels();
    bitmap_ptr bitmap(FreeImage_AllocateT(deep ? (p.alpha ? FIT_RGBA16 : FIT_RGB16) : FIT_BITMAP, p.width, p.height,
                                          bits));
    if (!bitmap) {
        error = path + ": no memory for a picture of " + std::to_string(p.width) + " x " + std::to_string(p.height);
        return false;
    }
    const unsigned bytes_per_pixel = unsigned(bits / 8);
    for (int y = 0; y < p.height; ++y) {
        // Same flip as in `take_samples`: the top row goes into the last scan line.
        BYTE* row = FreeImage_GetScanLine(bitmap.get(), p.height - 1 - y);
        for (int x = 0; x < p.width; ++x) {
            BYTE* out = row + size_t(x) * bytes_per_pixel;
            if (deep) {
                auto* s = reinterpret_cast<uint16_t*>(out);
                for (int c = 0; c < p.channels(); ++c)
                    s[c] = p.at(x, y, c);
            } else {
                // The cast keeps only the low byte, so samples of an 8-bit picture must lie in
                // 0..255; 256 would be stored as 0.
                out[FI_RGBA_RED] = BYTE(p.at(x, y, 0));
                out[FI_RGBA_GREEN] = BYTE(p.at(x, y, 1));
                out[FI_RGBA_BLUE] = BYTE(p.at(x, y, 2));
                if (p.alpha)
                    out[FI_RGBA_ALPHA] = BYTE(p.at(x, y, 3));
            }
        }
    }
    // Encoding to memory first means that a failed encode never touches the file at `path`.
    memory_ptr memory(FreeImage_OpenMemory());
    BYTE* data = nullptr;
    DWORD size = 0;
    // `data` points into the stream's own buffer, so `memory` must stay open until the bytes are
    // written, and `data` must not be freed here.
    if (!FreeImage_SaveToMemory(format, bitmap.get(), memory.get(), format == FIF_JPEG ? JPEG_QUALITYSUPERB : 0) ||
        !FreeImage_AcquireMemory(memory.get(), &data, &size)) {
        error = path + ": the picture cannot be encoded";
        return false;
    }
    const regular_file::status written =
        regular_file::replace(path, std::string_view(reinterpret_cast<const char*>(data), size));
    if (!written.ok()) {
        error = path + ": " + written.message();
        return false;
    }
    return true;
}

} // namespace host_files
