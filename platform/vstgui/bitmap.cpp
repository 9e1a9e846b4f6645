/*
 * Turns embedded PNG resources or plain sizes into cairo ARGB32 surfaces and gives views a
 * unit-sized picture over them. A surface is owned by a platform bitmap, which also keeps the
 * scale factor; CBitmap divides pixels by that factor to get units and leaves the painting to the
 * draw context. Pixels are reached through a lock object that prepares the surface when made and
 * hands it back to cairo when its last reference goes, so drawing has to wait until the lock is
 * released.
 */
#include "vstgui/bitmap.h"

#include "vstgui/draw_context.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <vector>

namespace VSTGUI {
namespace resources {
namespace {

// Constant-initialised, so add_table can lock it during load, whatever order static objects are
// built in.
std::mutex tables_mutex;
std::vector<std::span<const entry>>& tables()
{
    // Built on first use, because a table may be registered before the other statics of this unit
    // exist.
    static std::vector<std::span<const entry>> registered;
    return registered;
}

bool same_name(const char* a, const std::string& b)
{
    size_t i = 0;
    for (; a[i] && i < b.size(); ++i) {
        // Folds A to Z only, independent of the locale; bytes of UTF-8 sequences must match
        // exactly.
        auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; };
        if (lower(static_cast<unsigned char>(a[i])) != lower(static_cast<unsigned char>(b[i])))
            return false;
    }
    // Both names must end together: "ab" against "abc" stops at i = 2 with a letter left over, so
    // a prefix does not match.
    return a[i] == 0 && i == b.size();
}

} // namespace

void add_table(const entry* entries, size_t count)
{
    std::lock_guard lock(tables_mutex);
    tables().emplace_back(entries, count);
}

std::optional<std::span<const unsigned char>> find(const std::string& name)
{
    std::lock_guard lock(tables_mutex);
    // Searched in order of registration, so the first of two equal names wins. The result points
    // into the table's own bytes and stays usable after the lock is dropped.
    for (const auto& table : tables())
        for (const entry& e : table)
            if (same_name(e.name, name))
                return std::span<const unsigned char>(e.data, e.size);
    return std::nullopt;
}

} // namespace resources

namespace {

// Straight colours from premultiplied ones, and back, for locks that ask for straight alpha.
void unpremultiply(uint8* row, int width)
{
    for (int x = 0; x < width; ++x, row += 4) {
        const unsigned a = row[3];
        // Alpha 0 would divide by zero and has no colour to recover; at 255 both forms are equal.
        if (a == 0 || a == 255)
            continue;
        // Adding a / 2 rounds to nearest: 64 at alpha 128 gives (16320 + 64) / 128 = 128. The cap
        // catches a channel larger than its alpha, which would not fit a byte.
        for (int c = 0; c < 3; ++c)
            row[c] = static_cast<uint8>(std::min(255u, (row[c] * 255u + a / 2) / a));
    }
}

void premultiply(uint8* row, int width)
{
    for (int x = 0; x < width; ++x, row += 4) {
        const unsigned a = row[3];
        if (a == 255)
            continue;
        // The inverse step: 128 at alpha 128 gives (16384 + 127) / 255 = 64. At alpha 0 the
        // channels become 0, so a colour written to a fully transparent pixel is not kept.
        for (int c = 0; c < 3; ++c)
            row[c] = static_cast<uint8>((row[c] * a + 127) / 255);
    }
}

class cairo_pixel_access final : public IPlatformBitmapPixelAccess {
public:
    // Takes its own surface reference, so the pixels outlive the bitmap if that goes first. Hold
    // one straight lock per surface at a time: a second would convert pixels that are already
    // straight.
    cairo_pixel_access(cairo_surface_t* surface, bool premultiplied)
        : surface(cairo_surface_reference(surface)), premultiplied(premultiplied)
    {
        // Cairo must finish pending drawing before the bytes are touched directly.
        cairo_surface_flush(surface);
        if (!premultiplied)
            for_rows(unpremultiply);
    }
    ~cairo_pixel_access() override
    {
        // Converts back before marking dirty, so that cairo next sees premultiplied pixels; the
        // reference goes last because both steps need the surface.
        if (!premultiplied)
            for_rows(premultiply);
        cairo_surface_mark_dirty(surface);
        cairo_surface_destroy(surface);
    }
    uint8* getAddress() const override { return cairo_image_surface_get_data(surface); }
    uint32 getBytesPerRow() const override { return static_cast<uint32>(cairo_image_surface_get_stride(surface)); }
    PixelFormat getPixelFormat() const override { return PixelFormat::kBGRA; }

private:
    void for_rows(void (*step)(uint8*, int))
    {
        const int w = cairo_image_surface_get_width(surface);
        const int h = cairo_image_surface_get_height(surface);
        uint8* data = getAddress();
        // Steps by the stride, not width * 4, since cairo may pad rows.
        for (int y = 0; y < h; ++y)
            step(data + size_t(y) * getBytesPerRow(), w);
    }
    cairo_surface_t* surface;
    bool premultiplied;
};

class cairo_platform_bitmap final : public IPlatformBitmap {
public:
    // Takes over the caller's surface reference, which the destructor drops.
    explicit cairo_platform_bitmap(cairo_surface_t* surface) : surface(surface) {}
    ~cairo_platform_bitmap() override { cairo_surface_destroy(surface); }
    CPoint getSize() const override
    {
        return {double(cairo_image_surface_get_width(surface)), double(cairo_image_surface_get_height(surface))};
    }
    void setScaleFactor(double factor) override
    {
        // Sizes are divided by the factor, so zero, negative, infinite and NaN values leave the
        // old one in place.
        if (factor > 0 && std::isfinite(factor))
            scale = factor;
    }
    double getScaleFactor() const override { return scale; }
    SharedPointer<IPlatformBitmapPixelAccess> lockPixels(bool alphaPremultiplied) override
    {
        return owned<IPlatformBitmapPixelAccess>(new cairo_pixel_access(surface, alphaPremultiplied));
    }
    cairo_surface_t* getSurface() const override { return surface; }

private:
    cairo_surface_t* surface;
    double scale = 1;
};

// A surface of that pixel size, or null.
IPlatformBitmap* make_platform_bitmap(double width, double height)
{
    // The negated comparisons also refuse NaN, which would pass a plain "width < 1" test. 32767 is
    // the largest side of a cairo image surface.
    if (!(width >= 1) || !(height >= 1) || width > 32767 || height > 32767)
        return nullptr;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(std::ceil(width)),
                                                          int(std::ceil(height)));
    // Cairo reports failure through an error surface instead of null, and that too is destroyed.
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    return new cairo_platform_bitmap(surface);
}

struct png_reader {
    std::span<const unsigned char> bytes;
    size_t at = 0;
};

cairo_status_t read_png(void* closure, unsigned char* data, unsigned int length)
{
    auto* reader = static_cast<png_reader*>(closure);
    // Subtracting cannot wrap, as `at` never passes the size. A short read is an error, so a
    // truncated picture fails to decode.
    if (reader->bytes.size() - reader->at < length)
        return CAIRO_STATUS_READ_ERROR;
    std::memcpy(data, reader->bytes.data() + reader->at, length);
    reader->at += length;
    return CAIRO_STATUS_SUCCESS;
}

IPlatformBitmap* load_png(const std::string& name)
{
    const auto bytes = resources::find(name);
    if (!bytes)
        return nullptr;
    png_reader reader{*bytes};
    cairo_surface_t* decoded = cairo_image_surface_create_from_png_stream(read_png, &reader);
    if (cairo_surface_status(decoded) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(decoded);
        return nullptr;
    }
    // Pictures without alpha decode as RGB24; every bitmap of the kit is ARGB32.
    if (cairo_image_surface_get_format(decoded) != CAIRO_FORMAT_ARGB32) {
        cairo_surface_t* converted = cairo_image_surface_create(
            CAIRO_FORMAT_ARGB32, cairo_image_surface_get_width(decoded), cairo_image_surface_get_height(decoded));
        cairo_t* cr = cairo_create(converted);
        // Painting an RGB24 source gives each pixel alpha 255.
        cairo_set_source_surface(cr, decoded, 0, 0);
        cairo_paint(cr);
        cairo_destroy(cr);
        cairo_surface_destroy(decoded);
        decoded = converted;
    }
    return new cairo_platform_bitmap(decoded);
}

} // namespace

CBitmap::CBitmap() = default;

CBitmap::CBitmap(const CResourceDescription& desc) : resourceDesc(desc)
{
    // The loader's object already carries one reference; adopting it avoids a second that nobody
    // would forget. Null leaves the bitmap empty.
    platformBitmap.adopt(load_png(desc.getName()));
}

CBitmap::CBitmap(CCoord width, CCoord height)
{
    platformBitmap.adopt(make_platform_bitmap(width, height));
}

CBitmap::CBitmap(const CPoint& size, double scaleFactor)
{
    // Whole pixels can make the bitmap slightly larger than asked: 10.5 units at 1.5 need 15.75
    // pixels, so 16 are made and getWidth gives about 10.67.
    if (scaleFactor > 0)
        platformBitmap.adopt(make_platform_bitmap(size.x * scaleFactor, size.y * scaleFactor));
    if (platformBitmap)
        platformBitmap->setScaleFactor(scaleFactor);
}

CBitmap::CBitmap(IPlatformBitmap* bitmap) : platformBitmap(bitmap) {}

CBitmap::~CBitmap() = default;

void CBitmap::draw(CDrawContext* context, const CRect& rect, const CPoint& offset, float alpha)
{
    if (context)
        context->drawBitmap(this, rect, offset, alpha);
}

CCoord CBitmap::getWidth() const
{
    return platformBitmap ? platformBitmap->getSize().x / platformBitmap->getScaleFactor() : 0;
}

CCoord CBitmap::getHeight() const
{
    return platformBitmap ? platformBitmap->getSize().y / platformBitmap->getScaleFactor() : 0;
}

CNinePartTiledBitmap::CNinePartTiledBitmap(const CResourceDescription& desc, const PartOffsets& offsets)
    : CBitmap(desc), offsets(offsets)
{
}

void CNinePartTiledBitmap::draw(CDrawContext* context, const CRect& rect, const CPoint&, float alpha)
{
    if (!context || !getPlatformBitmap())
        return;
    const CCoord w = getWidth();
    const CCoord h = getHeight();
    // Columns and rows of the picture and of the destination: fixed edge, tiled middle, fixed edge.
    const CCoord sx[4] = {0, offsets.left, w - offsets.right, w};
    const CCoord sy[4] = {0, offsets.top, h - offsets.bottom, h};
    // A picture 30 wide with edges of 10 drawn into 0 to 100 has source columns at 0, 10, 20, 30
    // and destination columns at 0, 10, 90, 100, so its 10-unit middle is tiled over 80.
    const CCoord dx[4] = {rect.left, rect.left + offsets.left, rect.right - offsets.right, rect.right};
    const CCoord dy[4] = {rect.top, rect.top + offsets.top, rect.bottom - offsets.bottom, rect.bottom};
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            context->drawBitmapTiled(this, CRect(sx[col], sy[row], sx[col + 1], sy[row + 1]),
                                     CRect(dx[col], dy[row], dx[col + 1], dy[row + 1]), alpha);
}

SharedPointer<CBitmapPixelAccess> CBitmapPixelAccess::create(CBitmap* bitmap, bool alphaPremultiplied)
{
    IPlatformBitmap* platform = bitmap ? bitmap->getPlatformBitmap() : nullptr;
    if (!platform)
        return nullptr;
    auto access = platform->lockPixels(alphaPremultiplied);
    if (!access)
        return nullptr;
    // Pixels, not units: positions ignore the scale factor.
    const CPoint size = platform->getSize();
    return owned(new CBitmapPixelAccess(access, uint32(size.x), uint32(size.y)));
}

CBitmapPixelAccess::CBitmapPixelAccess(SharedPointer<IPlatformBitmapPixelAccess> access, uint32 width,
                                       uint32 height)
    : access(std::move(access)), width(width), height(height)
{
}

bool CBitmapPixelAccess::setPosition(uint32 newX, uint32 newY)
{
    // The arguments are unsigned, so a negative value passed in arrives as a huge one and is
    // refused as well.
    if (newX >= width || newY >= height)
        return false;
    x = newX;
    y = newY;
    return true;
}

void CBitmapPixelAccess::getColor(CColor& color) const
{
    // No range check is needed, as setPosition accepts only pixels inside and the start is (0, 0).
    const uint8* p = access->getAddress() + size_t(y) * access->getBytesPerRow() + size_t(x) * 4;
    color = CColor(p[2], p[1], p[0], p[3]);
}

void CBitmapPixelAccess::setColor(const CColor& color)
{
    // Stores the bytes as given, so the colour must suit the lock: half-transparent red is (128,
    // 0, 0, 128) in a premultiplied one and (255, 0, 0, 128) in a straight one.
    uint8* p = access->getAddress() + size_t(y) * access->getBytesPerRow() + size_t(x) * 4;
    p[0] = color.blue;
    p[1] = color.green;
    p[2] = color.red;
    p[3] = color.alpha;
}

} // namespace VSTGUI
