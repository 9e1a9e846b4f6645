#pragma once

// The editor's bitmaps: a PNG resource at a chosen scale factor, and a nine-part background composed once per
// size it is prepared for.
#include "vstgui/vstgui.h"

#include <map>

namespace ov1 {

/// A picture from the module's PNG resources, `scaleFactor` pixels per view unit (2: drawn at half its pixels).
class COVBitmap : public VSTGUI::CBitmap {
public:
    COVBitmap(const VSTGUI::CResourceDescription& desc, double scaleFactor);
    /// A new bitmap of the resource `name` (any kind of text).
    template <typename Name>
    static VSTGUI::SharedPointer<COVBitmap> create(const Name& name, double scaleFactor)
    {
        return VSTGUI::owned(new COVBitmap(VSTGUI::CResourceDescription(name), scaleFactor));
    }
};

/// A container background: a nine-part picture composed into one finished bitmap per prepared size; a size
/// never prepared draws magenta.
class CCachedNinePartTiledBitmap : public VSTGUI::CBitmap {
public:
    static VSTGUI::SharedPointer<CCachedNinePartTiledBitmap>
    create(VSTGUI::SharedPointer<VSTGUI::CNinePartTiledBitmap> source);

    /// Composes the picture for width × height once (nothing without a frame or with a side below 1).
    void prepare(VSTGUI::CFrame* frame, VSTGUI::CCoord width, VSTGUI::CCoord height);
    void draw(VSTGUI::CDrawContext* context, const VSTGUI::CRect& rect,
              const VSTGUI::CPoint& offset = VSTGUI::CPoint(0, 0), float alpha = 1.f) override;

    /// The finished bitmaps, by size.
    struct size_order {
        bool operator()(const VSTGUI::CPoint& a, const VSTGUI::CPoint& b) const
        {
            return a.x < b.x || (a.x == b.x && a.y < b.y);
        }
    };
    const std::map<VSTGUI::CPoint, VSTGUI::SharedPointer<VSTGUI::CBitmap>, size_order>& prepared() const
    {
        return cache;
    }

private:
    explicit CCachedNinePartTiledBitmap(VSTGUI::SharedPointer<VSTGUI::CNinePartTiledBitmap> source);

    std::map<VSTGUI::CPoint, VSTGUI::SharedPointer<VSTGUI::CBitmap>, size_order> cache;
    VSTGUI::SharedPointer<VSTGUI::CNinePartTiledBitmap> source;
};

} // namespace ov1
