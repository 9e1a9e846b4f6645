/*
 * Holds a private copy of a frame and shows it, fitted and centred, inside a scroll view. setImage
 * copies the pixels and raises bitmapDirty; updateBitmap later takes the flag down, converts the
 * copy and builds a premultiplied bitmap as the view's background; draw only places that bitmap.
 * Resizing changes the bitmap's scale factor and leaves the pixels alone, so zooming costs no
 * rebuild.
 */
#include "vexora/controls/image_preview.h"

#include "framework/host.h"
#include "framework/parallel_rows.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace ov1 {

using namespace VSTGUI;

double fitScale(double w, double h, double W, double H)
{
    // The smaller ratio wins so that both sides fit: 2000 × 1000 into 1000 × 800 gives min(0.5,
    // 0.8) = 0.5. A zero-sized picture can give infinity or NaN, so test the result before taking
    // its reciprocal.
    return std::min(W / w, H / h);
}

namespace {

// A channel as a byte: held at 0 … 255 (NaN gives 0), then truncated.
uint8_t to_byte(float value)
{
    if (!(value > 0))
        return 0;
    return value >= 255 ? 255 : uint8_t(value);
}

// The four channels A, R, G, B of pixel x of a stored row.
void read_pixel(const uint8_t* row, int64_t x, uint32_t format, uint8_t argb[4])
{
    switch (format) {
    case image_format_argb8:
        std::memcpy(argb, row + x * 4, 4);
        return;
    case image_format_argb16:
    case image_format_argb16_ae: {
        uint16_t v[4];
        std::memcpy(v, row + x * 8, 8);
        // The factors are 1/256 and 255/32768: 65535 lands just under 256 and truncates to 255,
        // 32768 gives 255.
        const float scale = format == image_format_argb16 ? 0.00390625f : 0.0077819824f;
        for (int i = 0; i < 4; ++i)
            argb[i] = to_byte(float(v[i]) * scale);
        return;
    }
    default: {
        float v[4];
        std::memcpy(v, row + x * 16, 16);
        for (int i = 0; i < 4; ++i)
            argb[i] = to_byte(v[i] * 255.f);
        return;
    }
    }
}

uint8_t premultiplied(uint8_t c, uint8_t a)
{
    // Adding 127 rounds to the nearest: 200 at alpha 128 gives 25727 / 255 = 100. At alpha 255 the
    // channel comes back unchanged.
    return uint8_t((c * a + 127) / 255);
}

} // namespace

image_preview::image_preview(const CRect& size, std::weak_ptr<icomponent_v1> owner)
    : CView(size), owner(std::move(owner))
{
    image.format = no_image;
}

image_preview::image_preview(const image_preview& other)
    : CView(other), displayTransform(other.displayTransform), bitmapDirty(other.bitmapDirty), owner(other.owner)
{
    image.format = no_image;
    if (other.image.format != no_image && other.image.data) {
        try {
            ov1::image copy(other.image.width, other.image.height, other.image.format);
            std::memcpy(copy.data, other.image.data, size_t(copy.row_bytes * copy.height));
            copy.bottom_up = other.image.bottom_up;
            image = std::move(copy);
        } catch (const std::exception&) {
            // The copy shows nothing until its next image.
        }
    }
}

void image_preview::setImage(const ov1::image& source)
{
    const int64_t pixel = image_bytes_per_pixel(source.format);
    // The division keeps width × pixel from overflowing before the next test multiplies them; a
    // negative row_bytes fails that test as well.
    if (pixel == 0 || !source.data || source.width <= 0 || source.height <= 0 || source.width > INT64_MAX / pixel ||
        source.row_bytes < source.width * pixel)
        return;
    // Built aside and moved in only when complete, so a failed allocation leaves the present
    // picture in place.
    ov1::image copy;
    try {
        copy = ov1::image(source.width, source.height, source.format);
    } catch (const std::exception&) {
        return;
    }
    copy.bottom_up = source.bottom_up;
    // Both keep the same row order, so stored row i goes to stored row i; bytes past a row's pixels are dropped.
    for (int64_t i = 0; i < source.height; ++i)
        std::memcpy(copy.data + i * copy.row_bytes, source.data + i * source.row_bytes, size_t(copy.row_bytes));
    image = std::move(copy);

    if (CView* container = getParentView())
        if (auto* scroll = dynamic_cast<COVScrollView*>(container->getParentView()); scroll && scroll->zoom <= 0) {
            // A zoom of 0 or less means none has been chosen yet. For 2000 × 1000 in a 1000 × 800
            // view it becomes 0.91 × 0.5 = 0.455, which leaves a margin; later images keep the
            // zoom in use.
            scroll->zoom = 0.91 * fitScale(double(image.width), double(image.height), getViewSize().getWidth(),
                                           getViewSize().getHeight());
            scroll->applyZoom();
        }
    bitmapDirty = true;
}

void image_preview::updateBitmap()
{
    if (!bitmapDirty)
        return;
    bitmapDirty = false;
    std::shared_ptr<icomponent_v1> component = owner.lock();
    if (!component || image.format == no_image || !isAttached() || !isVisible())
        return;
    // The stored image itself is converted, so this has to come before its size and format are
    // read below, and bitmapDirty keeps a second call from converting it twice.
    if (std::shared_ptr<ihost_v1> host = component->get_host(); host && displayTransform && host->has_preview())
        host->convert_image(image);

    SharedPointer<CBitmap> bitmap(owned(new CBitmap(CCoord(image.width), CCoord(image.height))));
    if (IPlatformBitmap* pixels = bitmap->getPlatformBitmap()) {
        SharedPointer<IPlatformBitmapPixelAccess> access = pixels->lockPixels(true);
        if (access) {
            // Where A, R, G and B go within a destination pixel.
            int at[4] = {3, 2, 1, 0};
            switch (access->getPixelFormat()) {
            case PixelFormat::kARGB: at[0] = 0, at[1] = 1, at[2] = 2, at[3] = 3; break;
            case PixelFormat::kRGBA: at[0] = 3, at[1] = 0, at[2] = 1, at[3] = 2; break;
            case PixelFormat::kABGR: at[0] = 0, at[1] = 3, at[2] = 2, at[3] = 1; break;
            case PixelFormat::kBGRA: break;
            }
            uint8_t* const top = access->getAddress();
            const int64_t stride = access->getBytesPerRow();
            // Captured by value (the array too): each part reads its own copies per pixel.
            for_rows_in_parallel(0, image.height, [source = &image, width = image.width, format = image.format, top,
                                                   stride, at](int64_t first, int64_t last) {
                for (int64_t r = first; r < last; ++r) {
                    const uint8_t* in = source->row(r);
                    uint8_t* out = top + r * stride;
                    for (int64_t x = 0; x < width; ++x) {
                        uint8_t argb[4];
                        read_pixel(in, x, format, argb);
                        // The lock hands out premultiplied pixels.
                        uint8_t* p = out + x * 4;
                        p[at[0]] = argb[0];
                        for (int c = 1; c < 4; ++c)
                            p[at[c]] = premultiplied(argb[c], argb[0]);
                    }
                }
            });
        }
        const double fit = fitScale(double(image.width), double(image.height), getViewSize().getWidth(),
                                    getViewSize().getHeight());
        // A bitmap's drawn size is its pixel size divided by the scale factor: fit 0.5 gives
        // factor 2, so 2000 × 1000 pixels cover 1000 × 500.
        if (fit > 0 && std::isfinite(fit))
            pixels->setScaleFactor(1 / fit);
    }
    setBackground(bitmap.get());
}

CRect image_preview::getContentRect()
{
    if (image.format == no_image)
        return CRect(0, 0, 0, 0);
    // In unscaled pixels from the origin; COVScrollView multiplies the right and bottom edges by
    // its zoom.
    return CRect(0, 0, double(image.width), double(image.height));
}

void image_preview::setDisplayTransform(bool on)
{
    if (on != displayTransform) {
        // No bitmap is rebuilt here: updateBitmap reads the flag when it next handles an image.
        displayTransform = on;
        setDirty(true);
    }
}

void image_preview::draw(CDrawContext* context)
{
    setDirty(false);
    CBitmap* bitmap = getDrawBackground();
    if (!bitmap)
        return;
    const CRect& r = getViewSize();
    // These are sizes after the scale factor, so halving the rest centres the picture along the
    // side it does not fill.
    const CCoord w = bitmap->getWidth(), h = bitmap->getHeight();
    const CCoord left = r.left + (r.getWidth() - w) / 2, top = r.top + (r.getHeight() - h) / 2;
    bitmap->draw(context, CRect(left, top, left + w, top + h), CPoint(0, 0), 1.f);
}

void image_preview::setViewSize(const CRect& rect, bool invalid)
{
    if (CBitmap* bitmap = getDrawBackground())
        if (IPlatformBitmap* pixels = bitmap->getPlatformBitmap()) {
            // getSize gives raw pixels, independent of the scale factor set before, so repeated
            // resizing does not accumulate. A view of zero size keeps the old factor.
            const CPoint size = pixels->getSize();
            const double fit = fitScale(size.x, size.y, rect.getWidth(), rect.getHeight());
            if (fit > 0 && std::isfinite(fit))
                pixels->setScaleFactor(1 / fit);
        }
    CView::setViewSize(rect, invalid);
}

} // namespace ov1
