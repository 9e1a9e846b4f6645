/*
 * Fills the QImage half of an image with two bases; the simple half gets no pixels here. Copies
 * and conversions from the other stores go through assign, which replaces the QImage and compares
 * its rectangle with the source's. The take_pixels_of overloads first assign a white image of the
 * source's size and then overwrite it row by row, so a source without pixels or a failed
 * conversion leaves it white.
 */
#include "ov/image_crossbreed.h"

#include "ov/image_freeimage.h"
#include "ov/out_of_memory.h"

#include <cstring>

namespace ov {

image_crossbreed::image_crossbreed(const image_crossbreed& other) : image_simple<4>(), QImage()
{
    // QImage's own copy would share the pixel data until a write; copy() duplicates it now.
    assign(other.QImage::copy());
}

image_crossbreed& image_crossbreed::operator=(const image_crossbreed& other)
{
    if (this != &other)
        assign(other.QImage::copy());
    return *this;
}

image_crossbreed::~image_crossbreed() = default;

image_crossbreed& image_crossbreed::assign(const QImage& image)
{
    const QRect source_rect = image.rect();
    if (image.isNull())
        static_cast<QImage&>(*this) = QImage();
    else
        static_cast<QImage&>(*this) = image;
    if (QImage::rect() != source_rect)
        report_out_of_memory(QSize(QImage::width(), QImage::height()));
    return *this;
}

namespace {

// A white ARGB32 image of the given size, or a null one after the out-of-memory box.
QImage white_image(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32);
    if (image.isNull()) {
        // A zero side also makes a null QImage, which is no allocation failure.
        if (w != 0 && h != 0)
            report_out_of_memory(QSize(w, h));
        return image;
    }
    image.fill(0xFFFFFFFFu);
    return image;
}

} // namespace

void image_crossbreed::take_pixels_of(const image_freeimage& source)
{
    const int w = source.width();
    const int h = source.height();
    assign(white_image(w, h));
    // After an out-of-memory report there is nothing to copy into.
    if (isNull() || w <= 0 || h <= 0 || !FreeImage_HasPixels(source.bitmap))
        return;
    const image_freeimage* from = &source;
    // Declared outside the if block so that the pointer to it stays valid through the row loop.
    image_freeimage converted;
    if (source.bytes_per_pixel() != 4) {
        converted.bitmap = FreeImage_ConvertTo32Bits(source.bitmap);
        if (converted.bitmap == nullptr)
            return;
        from = &converted;
    }
    for (int y = 0; y < h; ++y)
        std::memcpy(scanLine(y), from->scan_line(y), size_t(w) * 4);
}

void image_crossbreed::take_pixels_of(const image_simple<4>& source)
{
    const int w = source.width;
    const int h = source.height;
    assign(white_image(w, h));
    if (isNull() || w <= 0 || h <= 0)
        return;
    for (int y = 0; y < h; ++y)
        std::memcpy(scanLine(y), source.scan_line(y), size_t(w) * 4);
}

} // namespace ov
