#pragma once

// Bitmaps: pictures from the module's embedded PNG resources, or empty ones of a pixel size, on cairo image
// surfaces (ARGB32: premultiplied, bytes B, G, R, A in memory, as the Windows kit's bitmaps).
#include "vstgui/base.h"

#include <cairo.h>

#include <cstddef>
#include <optional>
#include <span>
#include <string>

namespace VSTGUI {

class CDrawContext;

/// The module's embedded resources: tables of (name, bytes) registered at load, looked up by name without
/// regard to ASCII case.
namespace resources {
struct entry {
    const char* name;
    const unsigned char* data;
    size_t size;
};
/// Registers a table (generated code does this at load); the table must outlive the module.
void add_table(const entry* entries, size_t count);
/// The bytes of the resource `name`; none when no table holds it.
std::optional<std::span<const unsigned char>> find(const std::string& name);
} // namespace resources

/// Pixel order of locked pixels, named by bytes in memory.
enum class PixelFormat { kARGB, kRGBA, kABGR, kBGRA };

/// Direct access to a bitmap's pixels; the changes are committed when the access is released.
class IPlatformBitmapPixelAccess : public CBaseObject {
public:
    virtual uint8* getAddress() const = 0;
    virtual uint32 getBytesPerRow() const = 0;
    virtual PixelFormat getPixelFormat() const = 0;
};

/// The pixels behind a CBitmap.
class IPlatformBitmap : public CBaseObject {
public:
    /// Pixel width and height.
    virtual CPoint getSize() const = 0;
    /// Pixels per view unit: a bitmap is getSize() / scale factor units large.
    virtual void setScaleFactor(double factor) = 0;
    virtual double getScaleFactor() const = 0;
    /// Locks the pixels; with alphaPremultiplied false the caller sees and writes straight colours, which are
    /// premultiplied again when the access is released. None when the bitmap has no pixels.
    virtual SharedPointer<IPlatformBitmapPixelAccess> lockPixels(bool alphaPremultiplied) = 0;
    virtual cairo_surface_t* getSurface() const = 0;
};

/// A picture. Counted by references; a view's background takes one.
class CBitmap : public CBaseObject {
public:
    /// Loads the PNG resource of that name; without it (or when it does not decode) there is no platform
    /// bitmap and the size is 0 × 0.
    explicit CBitmap(const CResourceDescription& desc);
    /// Transparent pixels of that pixel size (rounded up), scale factor 1.
    CBitmap(CCoord width, CCoord height);
    /// Transparent pixels for `size` units at `scaleFactor` pixels per unit.
    CBitmap(const CPoint& size, double scaleFactor);
    /// A bitmap on existing pixels (one more reference to them).
    explicit CBitmap(IPlatformBitmap* platformBitmap);
    ~CBitmap() override;

    /// Draws the part of the picture that starts at `offset` (units) into `rect`. Containers draw their
    /// background through this, so a subclass can draw differently.
    virtual void draw(CDrawContext* context, const CRect& rect, const CPoint& offset = CPoint(0, 0),
                      float alpha = 1.f);

    /// Size in units: pixels divided by the scale factor; 0 without pixels.
    CCoord getWidth() const;
    CCoord getHeight() const;
    CPoint getSize() const { return {getWidth(), getHeight()}; }
    /// The pixels, or null.
    IPlatformBitmap* getPlatformBitmap() const { return platformBitmap.get(); }
    void setPlatformBitmap(IPlatformBitmap* bitmap) { platformBitmap = bitmap; }
    bool isLoaded() const { return platformBitmap != nullptr; }
    const CResourceDescription& getResourceDescription() const { return resourceDesc; }

protected:
    CBitmap();

private:
    CResourceDescription resourceDesc;
    SharedPointer<IPlatformBitmap> platformBitmap;
};

/// How far the fixed parts of a nine-part picture reach in from each edge, in units.
struct CNinePartTiledDescription {
    CCoord left = 0;
    CCoord top = 0;
    CCoord right = 0;
    CCoord bottom = 0;
};

/// A picture drawn over any size: its four corners as they are, its edges and centre tiled.
class CNinePartTiledBitmap : public CBitmap {
public:
    using PartOffsets = CNinePartTiledDescription;
    CNinePartTiledBitmap(const CResourceDescription& desc, const PartOffsets& offsets);
    void draw(CDrawContext* context, const CRect& rect, const CPoint& offset = CPoint(0, 0),
              float alpha = 1.f) override;
    const PartOffsets& getPartOffsets() const { return offsets; }

private:
    PartOffsets offsets;
};

/// Reads and writes single pixels of a bitmap as colours.
class CBitmapPixelAccess : public CBaseObject {
public:
    /// None when the bitmap has no pixels.
    static SharedPointer<CBitmapPixelAccess> create(CBitmap* bitmap, bool alphaPremultiplied = true);
    /// Moves to pixel (x, y); false, staying where it was, outside the bitmap.
    bool setPosition(uint32 x, uint32 y);
    void getColor(CColor& color) const;
    void setColor(const CColor& color);
    uint32 getX() const { return x; }
    uint32 getY() const { return y; }
    uint32 getBitmapWidth() const { return width; }
    uint32 getBitmapHeight() const { return height; }

private:
    CBitmapPixelAccess(SharedPointer<IPlatformBitmapPixelAccess> access, uint32 width, uint32 height);
    SharedPointer<IPlatformBitmapPixelAccess> access;
    uint32 width;
    uint32 height;
    uint32 x = 0;
    uint32 y = 0;
};

} // namespace VSTGUI
