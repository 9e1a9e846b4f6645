#pragma once

#include "ov/image_simple.h"

#include <QImage>

namespace ov {

/// A QImage that Qt can paint, always Format_ARGB32 when the toolkit makes it (bytes B, G, R, A), in one
/// object with an `ov::image_simple<4>` part that stays empty. `width()` and `height()` are the QImage's.
class image_crossbreed : public image_simple<4>, public QImage {
public:
    using QImage::height;
    using QImage::width;

    /// A null QImage.
    image_crossbreed() = default;
    /// A deep copy of the other image's pixels.
    image_crossbreed(const image_crossbreed& other);
    image_crossbreed(image_crossbreed&& other) noexcept = default;
    image_crossbreed& operator=(const image_crossbreed& other);
    image_crossbreed& operator=(image_crossbreed&& other) noexcept = default;
    /// Releases the QImage, then the simple part's buffer when one is set.
    ~image_crossbreed() override;

    /// Makes `image` this image's QImage (shared until either is written; a null source gives a null image).
    /// Shows the out-of-memory box when the result's rectangle differs from the source's. GUI thread.
    image_crossbreed& assign(const QImage& image);

    /// Bytes per pixel of the QImage (4 for the toolkit's images).
    int bytes_per_pixel() const { return QImage::depth() / 8; }

protected:
    /// A white ARGB32 QImage of the source's size, then the source's pixels as 32 bits (no copy when the
    /// QImage cannot be allocated; the out-of-memory box is shown instead).
    void take_pixels_of(const image_freeimage& source);
    void take_pixels_of(const image_simple<4>& source);
};

} // namespace ov
