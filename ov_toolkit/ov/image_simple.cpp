/*
 * Fills plain pixel buffers from a decoded image file or from a FreeImage bitmap. Both
 * constructors first bring the input to a layout they can read, then allocate the buffer, then
 * copy. An input that fails to decode leaves the object without pixels, while an unsuitable bitmap
 * throws.
 */
#include "ov/image_simple.h"

#include "ov/image_freeimage.h"
#include "ov/out_of_memory.h"

#include <QImage>

#include <memory>

namespace ov {

template <int N, typename T>
image_simple<N, T>::image_simple(const QString& file, bool, const exif_tag_map&)
{
    auto decoded = std::make_shared<QImage>(read_image_file(file.trimmed()));
    // Returning before allocate leaves the members at their defaults, so callers detect failure by
    // the missing pixels.
    if (decoded->isNull())
        return;
    *decoded = decoded->convertToFormat(QImage::Format_ARGB32);
    if (decoded->isNull())
        return;
    allocate(decoded->width(), decoded->height());
    // Format_ARGB32 rows are unpadded: the pixels are width * height consecutive words B, G, R, A.
    const auto* words = reinterpret_cast<const pixel_argb*>(decoded->constBits());
    for (int64_t i = 0; i < pixel_count; ++i) {
        const pixel_argb p = words[i];
        T* out = data + i * N;
        if constexpr (N == 1) {
            // The plain integer mean of the three colours, ignoring alpha: 10, 20 and 60 give 30.
            out[0] = T((p.b + p.g + p.r) / 3);
        } else if constexpr (N == 3) {
            // Three-channel pixels are stored R, G, B, the reverse of the colour order in the
            // four-channel copy below.
            out[0] = p.r;
            out[1] = p.g;
            out[2] = p.b;
        } else {
            std::memcpy(out, &p, 4);
        }
    }
}

template <int N, typename T>
image_simple<N, T>::image_simple(const image_freeimage& source)
{
    // Bitmaps below 8 bits per pixel never come out of a load as valid images; they are refused here
    // rather than read with a guessed layout.
    if (source.bitmap != nullptr && source.bytes_per_pixel() == 0)
        throw exception("ERROR: unsupported image conversion.");
    const image_freeimage* from = &source;
    image_freeimage converted;
    if constexpr (N == 3) {
        if (source.bitmap != nullptr && source.bytes_per_pixel() != 3)
            throw exception("ERROR: unsupported image conversion.");
    } else if constexpr (N == 1) {
        if (source.bytes_per_pixel() != 1 && source.bitmap != nullptr) {
            // The conversion works in place, so it is given a clone and the caller's bitmap stays
            // unchanged.
            converted.bitmap = FreeImage_Clone(source.bitmap);
            converted.convert_to_8_bits();
            from = &converted;
        }
    } else {
        if (source.bytes_per_pixel() != 4 && source.bitmap != nullptr) {
            converted.bitmap = FreeImage_Clone(source.bitmap);
            converted.convert_to_32_bits();
            from = &converted;
        }
    }
    allocate(from->width(), from->height());
    // Rows are copied one by one because bitmap rows may be padded, while the rows of this buffer
    // are packed.
    const size_t row_bytes = size_t(width) * N;
    for (int y = 0; y < height; ++y)
        std::memcpy(scan_line(y), from->scan_line(y), row_bytes);
}

template class image_simple<1>;
template class image_simple<3>;
template class image_simple<4>;

} // namespace ov
