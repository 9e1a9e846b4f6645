#pragma once

// Drawing on cairo, text with pango. A context draws into an image surface whose pixels are the window's (or an
// offscreen bitmap's); coordinates are view units, scaled by the context's scale factor (the frame's zoom).
#include "vstgui/base.h"

#include <cairo.h>

#include <vector>

namespace VSTGUI {

class CBitmap;
class CFrame;

/// Draw modes (setDrawMode). kAliasing: no anti-aliasing, and coordinates snap to device pixels, lines of odd
/// device width onto pixel centres. kAntiAliasing: smoothed edges, still snapped. Adding kNonIntegralMode keeps
/// coordinates exactly as given.
enum CDrawModeFlags : int32 { kAliasing = 0, kAntiAliasing = 1, kNonIntegralMode = 0x10000 };

enum CDrawStyle : int32 { kDrawStroked = 0, kDrawFilled, kDrawFilledAndStroked };

/// Line styles: solid, or dashed on and off by the line width.
enum class CLineStyleKind { solid, onOff };
struct CLineStyle {
    CLineStyleKind kind = CLineStyleKind::solid;
    bool operator==(const CLineStyle&) const = default;
};
inline const CLineStyle kLineSolid{CLineStyleKind::solid};
inline const CLineStyle kLineOnOffDash{CLineStyleKind::onOff};

/// An affine transform limited to scaling and translation: x' = x·m11 + dx, y' = y·m22 + dy.
struct CGraphicsTransform {
    double m11 = 1, m22 = 1, dx = 0, dy = 0;
    CGraphicsTransform& translate(double x, double y)
    {
        dx += x;
        dy += y;
        return *this;
    }
    CGraphicsTransform& translate(const CPoint& p) { return translate(p.x, p.y); }
    CGraphicsTransform& scale(double sx, double sy)
    {
        m11 *= sx;
        m22 *= sy;
        dx *= sx;
        dy *= sy;
        return *this;
    }
    CPoint transform(const CPoint& p) const { return {p.x * m11 + dx, p.y * m22 + dy}; }
};

/// A vector path (CDrawContext::createGraphicsPath, createRoundRectGraphicsPath). Counted by references: the
/// creator forgets it.
class CGraphicsPath : public CBaseObject {
public:
    void addRect(const CRect& rect);
    void addRoundRect(const CRect& rect, CCoord radius);
    void addEllipse(const CRect& rect);
    void beginSubpath(const CPoint& start);
    void addLine(const CPoint& to);
    void closeSubpath();

    /// Replays the path on a cairo context.
    void apply(cairo_t* cr) const;

private:
    enum class op { move, line, close, rect, round_rect, ellipse };
    struct element {
        op kind;
        CRect rect;
        CCoord radius = 0;
    };
    std::vector<element> elements;
};

enum PathDrawMode : int32 { kPathFilled = 0, kPathFilledEvenOdd, kPathStroked };

/// Draws into a cairo image surface.
class CDrawContext : public CBaseObject {
public:
    /// Draws into `target`; one view unit is `scaleFactor` device pixels.
    CDrawContext(cairo_surface_t* target, double scaleFactor);
    ~CDrawContext() override;
    CDrawContext(const CDrawContext&) = delete;
    CDrawContext& operator=(const CDrawContext&) = delete;

    void setDrawMode(int32 mode);
    int32 getDrawMode() const { return state.drawMode; }
    void setLineWidth(CCoord width);
    CCoord getLineWidth() const { return state.lineWidth; }
    void setLineStyle(const CLineStyle& style);
    const CLineStyle& getLineStyle() const { return state.lineStyle; }
    void setFrameColor(const CColor& color);
    const CColor& getFrameColor() const { return state.frameColor; }
    void setFillColor(const CColor& color);
    const CColor& getFillColor() const { return state.fillColor; }
    void setFontColor(const CColor& color);
    const CColor& getFontColor() const { return state.fontColor; }
    void setFont(const CFontDesc* font, CCoord size = 0, int32 style = -1);
    const CFontDesc* getFont() const { return state.font; }
    /// Multiplies every colour's alpha (0 … 1).
    void setGlobalAlpha(float alpha);
    float getGlobalAlpha() const { return state.globalAlpha; }

    void drawLine(const CPoint& start, const CPoint& end);
    void drawRect(const CRect& rect, int32 style = kDrawStroked);
    void drawEllipse(const CRect& rect, int32 style = kDrawStroked);
    /// Fills `rect` with transparent pixels.
    void clearRect(const CRect& rect);
    CGraphicsPath* createGraphicsPath();
    CGraphicsPath* createRoundRectGraphicsPath(const CRect& rect, CCoord radius);
    void drawGraphicsPath(CGraphicsPath* path, int32 mode = kPathFilled, const CGraphicsTransform* transform = nullptr);

    /// Draws one line of text in the font colour, vertically centred in `rect`, aligned horizontally.
    void drawString(UTF8StringPtr text, const CRect& rect, CHoriTxtAlign align = kCenterText, bool antialias = true);
    /// The width of one line of text in the current font.
    CCoord getStringWidth(UTF8StringPtr text);
    /// Draws text broken into lines at the width of `rect`, from its top, in the font colour.
    void drawMultilineString(UTF8StringPtr text, const CRect& rect, CHoriTxtAlign align = kLeftText,
                             bool antialias = true);
    /// The height that text takes broken into lines of `width`.
    CCoord getMultilineStringHeight(UTF8StringPtr text, CCoord width);

    /// Draws the part of `bitmap` that starts at `offset` (view units of the bitmap) into `dest`; the bitmap's
    /// pixels count 1 / its scale factor units each.
    void drawBitmap(CBitmap* bitmap, const CRect& dest, const CPoint& offset = CPoint(0, 0), float alpha = 1.f);
    /// Fills `dest` with copies of the part `source` (units of the bitmap) of `bitmap`, the first at the top-left.
    void drawBitmapTiled(CBitmap* bitmap, const CRect& source, const CRect& dest, float alpha = 1.f);

    /// Keeps the drawing state (colours, modes, font, clip, transform) for the matching restore.
    void saveGlobalState();
    void restoreGlobalState();
    /// Limits drawing to `rect` within the clip the context had at its last saved state.
    void setClipRect(const CRect& rect);
    CRect& getClipRect(CRect& rect) const;
    void resetClipRect();

    /// Shifts and scales all later drawing until the matching popTransform.
    void pushTransform(const CGraphicsTransform& transform);
    void popTransform();
    /// The transform from drawing units to the frame's units.
    const CGraphicsTransform& getCurrentTransform() const { return state.transform; }

    /// Device pixels per view unit.
    double getScaleFactor() const { return scaleFactor; }
    cairo_t* getCairo() const { return cr; }

    /// Keeps a transform for one scope.
    class Transform {
    public:
        Transform(CDrawContext& context, const CGraphicsTransform& transform) : context(context)
        {
            context.pushTransform(transform);
        }
        ~Transform() { context.popTransform(); }
        Transform(const Transform&) = delete;
        Transform& operator=(const Transform&) = delete;

    private:
        CDrawContext& context;
    };

protected:
    /// Applies the transform and clip of the current state to the cairo context.
    void applyState();

private:
    struct drawing_state {
        int32 drawMode = kAliasing;
        CCoord lineWidth = 1;
        CLineStyle lineStyle = kLineSolid;
        CColor frameColor = kBlackCColor;
        CColor fillColor = kWhiteCColor;
        CColor fontColor = kBlackCColor;
        const CFontDesc* font = nullptr;
        SharedPointer<CFontDesc> fontHolder;
        float globalAlpha = 1;
        CGraphicsTransform transform;
        CRect clip; ///< in the frame's units
    };
    bool snapping() const { return (state.drawMode & kNonIntegralMode) == 0; }
    bool antialiasing() const { return (state.drawMode & kAntiAliasing) != 0; }
    CPoint toDevice(const CPoint& p) const;
    /// Sets the cairo matrix (after a cairo_save) so that cairo works in drawing units.
    void useUnitMatrix();
    void setColor(const CColor& color);
    void strokeCurrentPath();
    /// `rect` in device pixels, snapped when the mode asks for it.
    void deviceRect(const CRect& rect, double& l, double& t, double& r, double& b) const;

    cairo_t* cr;
    double scaleFactor;
    drawing_state state;
    std::vector<drawing_state> saved;
    std::vector<CGraphicsTransform> transforms;
};

/// The width of one line of text in `font`, without a context at hand.
CCoord measureStringWidth(const CFontDesc* font, UTF8StringPtr text);

/// A context drawing into a bitmap of its own (pixel size = size × scale factor).
class COffscreenContext : public CDrawContext {
public:
    /// None without a frame or when a side is below 1.
    static SharedPointer<COffscreenContext> create(CFrame* frame, CCoord width, CCoord height,
                                                   double scaleFactor = 1.);
    /// Drawing goes to the bitmap between beginDraw and endDraw (which commits it).
    void beginDraw();
    void endDraw();
    CBitmap* getBitmap() const { return bitmap; }
    ~COffscreenContext() override;

private:
    COffscreenContext(CBitmap* bitmap, double scaleFactor);
    SharedPointer<CBitmap> bitmap;
};

} // namespace VSTGUI
