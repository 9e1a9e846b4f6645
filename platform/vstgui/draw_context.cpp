/*
 * Turns drawing calls given in view units into cairo and pango calls on an image surface.
 * Coordinates pass through the current transform and then the scale factor to reach device pixels,
 * and most shapes are rounded there to whole pixels unless the mode forbids it. Between calls the
 * cairo matrix is left alone: paths and text get a temporary matrix inside a save and restore, so
 * pen widths are computed in device pixels. Colours, font, transform and clip live in `state`; the
 * clip is mirrored in the cairo context, so a change to it must go through applyState.
 */
#include "vstgui/draw_context.h"

#include "vstgui/bitmap.h"

#include <pango/pangocairo.h>

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace VSTGUI {
namespace {

// cairo's pixel library builds its tables once per process and never frees them. A host that unloads the
// plug-in would take the library with it and lose them at every unload; kept loaded, they are built once.
[[maybe_unused]] const bool pixman_kept_loaded =
    dlopen("libpixman-1.so.0", RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE) != nullptr;

// One NaN or infinite edge rejects the whole rectangle. Callers test this first, so such values do
// not reach the rounding and the cairo calls.
bool finite(const CRect& r)
{
    return std::isfinite(r.left) && std::isfinite(r.top) && std::isfinite(r.right) && std::isfinite(r.bottom);
}

// Lets a unique_ptr free cairo's font options. Pango copies them when they are set on its context,
// so freeing them at the end of make_layout is fine.
struct font_options_deleter {
    void operator()(cairo_font_options_t* o) const { cairo_font_options_destroy(o); }
};

// Text is laid out without hinting, so it renders the same at every zoom and on every machine.
PangoLayout* make_layout(cairo_t* cr, const CFontDesc* font, bool antialias)
{
    // The caller owns the returned layout and must release it with g_object_unref. The layout
    // picks up the matrix that `cr` has at this moment, so callers set the matrix first.
    PangoLayout* layout = pango_cairo_create_layout(cr);
    std::unique_ptr<cairo_font_options_t, font_options_deleter> options(cairo_font_options_create());
    cairo_font_options_set_hint_style(options.get(), CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options.get(), CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_antialias(options.get(), antialias ? CAIRO_ANTIALIAS_GRAY : CAIRO_ANTIALIAS_NONE);
    pango_cairo_context_set_font_options(pango_layout_get_context(layout), options.get());
    // The layout was created before its context got the new font options; without this call it
    // could keep using results computed with the old ones.
    pango_layout_context_changed(layout);
    PangoFontDescription* desc = pango_font_description_new();
    pango_font_description_set_family(desc, font ? font->getName().data() : "Arial");
    const CCoord size = font ? font->getSize() : 12;
    // An absolute size is in drawing units rather than points, so no screen resolution enters into
    // it. Pango counts in 1/1024 units: size 12 becomes 12288. Sizes below 1 are raised to 1.
    pango_font_description_set_absolute_size(desc, std::max(1.0, size) * PANGO_SCALE);
    const int32 style = font ? font->getStyle() : 0;
    pango_font_description_set_weight(desc, (style & kBoldFace) ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_style(desc, (style & kItalicFace) ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    pango_layout_set_font_description(layout, desc);
    pango_font_description_free(desc);
    return layout;
}

} // namespace

void CGraphicsPath::addRect(const CRect& rect)
{
    elements.push_back({op::rect, rect});
}

void CGraphicsPath::addRoundRect(const CRect& rect, CCoord radius)
{
    elements.push_back({op::round_rect, rect, radius});
}

void CGraphicsPath::addEllipse(const CRect& rect)
{
    elements.push_back({op::ellipse, rect});
}

void CGraphicsPath::beginSubpath(const CPoint& start)
{
    // A point is stored as a rectangle of no size; apply reads back only its left and top.
    elements.push_back({op::move, CRect(start.x, start.y, start.x, start.y)});
}

void CGraphicsPath::addLine(const CPoint& to)
{
    elements.push_back({op::line, CRect(to.x, to.y, to.x, to.y)});
}

void CGraphicsPath::closeSubpath()
{
    elements.push_back({op::close, {}});
}

void CGraphicsPath::apply(cairo_t* cr) const
{
    for (const element& e : elements) {
        const CRect& r = e.rect;
        // Only the bad element is dropped and the rest of the path is still replayed. If a move is
        // dropped, the next line continues from the previous point, or starts there if there is
        // none.
        if (!finite(r))
            continue;
        switch (e.kind) {
        case op::move:
            cairo_move_to(cr, r.left, r.top);
            break;
        case op::line:
            cairo_line_to(cr, r.left, r.top);
            break;
        case op::close:
            cairo_close_path(cr);
            break;
        case op::rect:
            cairo_rectangle(cr, r.left, r.top, r.getWidth(), r.getHeight());
            break;
        case op::round_rect: {
            // The radius is limited to half the shorter side, so opposite corners cannot overlap:
            // a 100 by 20 rectangle with radius 15 gets radius 10.
            const double rad = std::clamp(e.radius, 0.0, std::min(r.getWidth(), r.getHeight()) / 2);
            // Without a new subpath, cairo would draw a line from the current point to the first
            // arc. The four arcs run clockwise from the top right corner, and cairo joins them
            // with the straight sides.
            cairo_new_sub_path(cr);
            cairo_arc(cr, r.right - rad, r.top + rad, rad, -M_PI / 2, 0);
            cairo_arc(cr, r.right - rad, r.bottom - rad, rad, 0, M_PI / 2);
            cairo_arc(cr, r.left + rad, r.bottom - rad, rad, M_PI / 2, M_PI);
            cairo_arc(cr, r.left + rad, r.top + rad, rad, M_PI, 3 * M_PI / 2);
            cairo_close_path(cr);
            break;
        }
        case op::ellipse:
            // A side of zero would give cairo a scale that cannot be inverted, which puts the
            // context into a lasting error state.
            if (r.getWidth() > 0 && r.getHeight() > 0) {
                cairo_save(cr);
                cairo_translate(cr, r.left + r.getWidth() / 2, r.top + r.getHeight() / 2);
                cairo_scale(cr, r.getWidth() / 2, r.getHeight() / 2);
                cairo_new_sub_path(cr);
                cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
                cairo_close_path(cr);
                // Restoring brings back the matrix but keeps the path, since cairo does not count
                // the path as saved state. The unit circle therefore stays in the path as the
                // stretched ellipse.
                cairo_restore(cr);
            }
            break;
        }
    }
}

CDrawContext::CDrawContext(cairo_surface_t* target, double scaleFactor)
    : cr(cairo_create(target)), scaleFactor(scaleFactor > 0 ? scaleFactor : 1)
{
    // `this->` matters: the parameter of the same name may be zero or negative, while the member
    // has already fallen back to 1. A surface 400 pixels wide at scale 2 gives a clip 200 units
    // wide.
    const double w = cairo_image_surface_get_width(target) / this->scaleFactor;
    const double h = cairo_image_surface_get_height(target) / this->scaleFactor;
    state.clip = CRect(0, 0, w, h);
    state.font = kNormalFont;
    applyState();
}

CDrawContext::~CDrawContext()
{
    cairo_destroy(cr);
}

void CDrawContext::setDrawMode(int32 mode)
{
    state.drawMode = mode;
}

void CDrawContext::setLineWidth(CCoord width)
{
    state.lineWidth = width;
}

void CDrawContext::setLineStyle(const CLineStyle& style)
{
    state.lineStyle = style;
}

void CDrawContext::setFrameColor(const CColor& color)
{
    state.frameColor = color;
}

void CDrawContext::setFillColor(const CColor& color)
{
    state.fillColor = color;
}

void CDrawContext::setFontColor(const CColor& color)
{
    state.fontColor = color;
}

void CDrawContext::setFont(const CFontDesc* font, CCoord size, int32 style)
{
    if (!font)
        return;
    // A size of 0 or a negative style means "as in `font`", so setFont(f, 0, kBoldFace) makes a
    // bold variant at the size of f. `fontHolder` owns the variant, and the plain pointer in
    // `state.font` is valid only as long as the holder keeps it; change both together.
    if (size > 0 || style >= 0) {
        auto* variant = new CFontDesc(font->getName(), size > 0 ? size : font->getSize(),
                                      style >= 0 ? style : font->getStyle());
        state.fontHolder.adopt(variant);
        state.font = variant;
    } else {
        state.fontHolder = const_cast<CFontDesc*>(font);
        state.font = font;
    }
}

void CDrawContext::setGlobalAlpha(float alpha)
{
    state.globalAlpha = std::clamp(alpha, 0.f, 1.f);
}

CPoint CDrawContext::toDevice(const CPoint& p) const
{
    // Transform first, zoom second. With m11 = 2, dx = 10 and a scale factor of 1.5, x = 5 becomes
    // 20 in the frame and 30 on the device.
    const CPoint frame = state.transform.transform(p);
    return {frame.x * scaleFactor, frame.y * scaleFactor};
}

void CDrawContext::useUnitMatrix()
{
    const CGraphicsTransform& t = state.transform;
    // Cairo applies the step added last to a point first, so this order gives the same result as
    // toDevice: scale by m11 and m22, shift by dx and dy, then zoom. The steps multiply into the
    // matrix in force, hence the need for a save before the call.
    cairo_scale(cr, scaleFactor, scaleFactor);
    cairo_translate(cr, t.dx, t.dy);
    cairo_scale(cr, t.m11, t.m22);
}

void CDrawContext::setColor(const CColor& color)
{
    // The global alpha multiplies the colour's own: alpha 128 under a global alpha of 0.5 gives
    // about 0.25. It is applied here at each use, so the stored colours stay as they were set.
    cairo_set_source_rgba(cr, color.red / 255.0, color.green / 255.0, color.blue / 255.0,
                          color.alpha / 255.0 * state.globalAlpha);
}

void CDrawContext::deviceRect(const CRect& rect, double& l, double& t, double& r, double& b) const
{
    const CPoint a = toDevice(rect.getTopLeft());
    const CPoint z = toDevice(rect.getBottomRight());
    // Sorting the corners keeps l <= r and t <= b even for a reversed rectangle or a negative
    // scale.
    l = std::min(a.x, z.x);
    r = std::max(a.x, z.x);
    t = std::min(a.y, z.y);
    b = std::max(a.y, z.y);
    if (snapping()) {
        // Edges are rounded, not widths, so rectangles that share an edge still meet without a gap
        // or overlap. At scale 1.5, the spans 0 to 3 and 3 to 5 become 0 to 5 and 5 to 8.
        l = std::round(l);
        t = std::round(t);
        r = std::round(r);
        b = std::round(b);
    }
}

void CDrawContext::strokeCurrentPath()
{
    // The width is in device pixels, so the cairo matrix must be back to its plain state when this
    // runs. The horizontal scale alone sets the pen. Stroking also consumes the path.
    const double width = state.lineWidth * scaleFactor * state.transform.m11;
    cairo_set_line_width(cr, width);
    if (state.lineStyle.kind == CLineStyleKind::onOff) {
        // Cairo treats a dash pattern of only zeros as an error, so a very thin line still gets
        // dashes of one pixel.
        const double dash = std::max(width, 1.0);
        cairo_set_dash(cr, &dash, 1, 0);
    } else {
        // The dash setting stays in the cairo context, so a solid line has to clear what an
        // earlier dashed one left.
        cairo_set_dash(cr, nullptr, 0, 0);
    }
    setColor(state.frameColor);
    cairo_stroke(cr);
}

void CDrawContext::drawLine(const CPoint& start, const CPoint& end)
{
    CPoint a = state.transform.transform(start);
    CPoint z = state.transform.transform(end);
    if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(z.x) || !std::isfinite(z.y))
        return;
    cairo_set_antialias(cr, antialiasing() ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
    if (snapping()) {
        // In the frame's units: a line of odd width runs through the middle of a unit pixel, one of even width
        // between two; along its length it ends on pixel edges. The zoom then scales it whole.
        const double width = std::max(1.0, std::round(state.lineWidth * state.transform.m11));
        // For width 1, y = 10.3 moves to 10.5 and the line covers 10 to 11; for width 2 it moves
        // to 10 and covers 9 to 11. At scale factor 2 the first becomes a line of 2 pixels centred
        // on 21, covering 20 to 22.
        const bool odd = std::fmod(width, 2.0) == 1.0;
        auto across = [&](double v) { return odd ? std::floor(v) + 0.5 : std::round(v); };
        // Both ends get the same value across the line, so a vertical or horizontal line stays
        // exactly straight. A slanted line has no single direction across it, so both coordinates
        // of its ends are treated that way.
        if (a.x == z.x) {
            a.x = z.x = across(a.x);
            a.y = std::round(a.y);
            z.y = std::round(z.y);
        } else if (a.y == z.y) {
            a.y = z.y = across(a.y);
            a.x = std::round(a.x);
            z.x = std::round(z.x);
        } else {
            a = {across(a.x), across(a.y)};
            z = {across(z.x), across(z.y)};
        }
    }
    cairo_new_path(cr);
    cairo_move_to(cr, a.x * scaleFactor, a.y * scaleFactor);
    cairo_line_to(cr, z.x * scaleFactor, z.y * scaleFactor);
    strokeCurrentPath();
}

void CDrawContext::drawRect(const CRect& rect, int32 style)
{
    if (!finite(rect))
        return;
    double l, t, r, b;
    deviceRect(rect, l, t, r, b);
    cairo_set_antialias(cr, antialiasing() ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
    if (style == kDrawFilled || style == kDrawFilledAndStroked) {
        cairo_new_path(cr);
        cairo_rectangle(cr, l, t, r - l, b - t);
        setColor(state.fillColor);
        cairo_fill(cr);
    }
    if (style == kDrawStroked || style == kDrawFilledAndStroked) {
        double width = state.lineWidth * scaleFactor * state.transform.m11;
        double half = 0;
        if (snapping()) {
            // The frame lies inside the rectangle, on the pixels a fill of it covers.
            width = std::max(1.0, std::round(width));
            half = width / 2;
        }
        cairo_new_path(cr);
        // Cairo centres the pen on the path, so the path is moved in by half the width. A
        // rectangle from 0 to 10 with width 1 is stroked along 0.5 to 9.5, which paints from 0 to
        // 10.
        cairo_rectangle(cr, l + half, t + half, r - l - 2 * half, b - t - 2 * half);
        const CCoord keep = state.lineWidth;
        // strokeCurrentPath computes the device width from `state.lineWidth`, so the rounded width
        // is converted back to units for this one call. Width 1 at scale 1.5 gives 1.5, rounded to
        // 2; 2 / 1.5 is stored and comes out as 2 again. The caller's width is put back
        // afterwards.
        state.lineWidth = width / (scaleFactor * state.transform.m11);
        strokeCurrentPath();
        state.lineWidth = keep;
    }
}

void CDrawContext::drawEllipse(const CRect& rect, int32 style)
{
    if (!finite(rect))
        return;
    double l, t, r, b;
    deviceRect(rect, l, t, r, b);
    // Snapping can shrink a tiny ellipse to nothing. It is skipped here, since scaling by zero
    // below would put the cairo context into an error state.
    if (r - l <= 0 || b - t <= 0)
        return;
    cairo_set_antialias(cr, antialiasing() ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
    // Filling consumes the path, so it is built anew for the outline. The matrix is restored
    // before stroking; otherwise the pen would be stretched along with the circle. The outline is
    // centred on the edge, half of it outside.
    auto path = [&] {
        cairo_new_path(cr);
        cairo_save(cr);
        cairo_translate(cr, (l + r) / 2, (t + b) / 2);
        cairo_scale(cr, (r - l) / 2, (b - t) / 2);
        cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
        cairo_close_path(cr);
        cairo_restore(cr);
    };
    if (style == kDrawFilled || style == kDrawFilledAndStroked) {
        path();
        setColor(state.fillColor);
        cairo_fill(cr);
    }
    if (style == kDrawStroked || style == kDrawFilledAndStroked) {
        path();
        strokeCurrentPath();
    }
}

void CDrawContext::clearRect(const CRect& rect)
{
    if (!finite(rect))
        return;
    double l, t, r, b;
    deviceRect(rect, l, t, r, b);
    cairo_save(cr);
    // The clear operator erases pixels whatever the source colour is. The surrounding save and
    // restore keep it from affecting later drawing, and the clip still applies.
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_rectangle(cr, l, t, r - l, b - t);
    cairo_fill(cr);
    cairo_restore(cr);
}

CGraphicsPath* CDrawContext::createGraphicsPath()
{
    return new CGraphicsPath;
}

CGraphicsPath* CDrawContext::createRoundRectGraphicsPath(const CRect& rect, CCoord radius)
{
    auto* path = new CGraphicsPath;
    path->addRoundRect(rect, radius);
    return path;
}

void CDrawContext::drawGraphicsPath(CGraphicsPath* path, int32 mode, const CGraphicsTransform* transform)
{
    if (!path)
        return;
    cairo_set_antialias(cr, antialiasing() ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
    cairo_new_path(cr);
    cairo_save(cr);
    useUnitMatrix();
    // The extra transform is added last, so it acts on the path's points first and the context's
    // own transform acts on the result. Path points are not snapped in any mode.
    if (transform) {
        cairo_translate(cr, transform->dx, transform->dy);
        cairo_scale(cr, transform->m11, transform->m22);
    }
    path->apply(cr);
    // The matrix goes but the path stays, now in device pixels. Stroking under the matrix would
    // count the scale twice, as strokeCurrentPath already includes it in the width.
    cairo_restore(cr);
    if (mode == kPathStroked) {
        strokeCurrentPath();
    } else {
        // With even-odd, a shape inside another leaves a hole whatever their directions. Any mode
        // other than stroked or even-odd uses the winding rule, and the rule is set each time
        // because it stays in the context.
        cairo_set_fill_rule(cr, mode == kPathFilledEvenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
        setColor(state.fillColor);
        cairo_fill(cr);
    }
}

void CDrawContext::drawString(UTF8StringPtr text, const CRect& rect, CHoriTxtAlign align, bool antialias)
{
    if (!text || !*text || !finite(rect))
        return;
    cairo_save(cr);
    useUnitMatrix();
    const CGraphicsTransform& t = state.transform;
    PangoLayout* layout = make_layout(cr, state.font, antialias);
    pango_layout_set_text(layout, text, -1);
    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    const double width = double(logical.width) / PANGO_SCALE;
    const double height = double(logical.height) / PANGO_SCALE;
    // Text wider than the rectangle is not cut: centred text 60 wide in a rectangle from 0 to 40
    // starts at -10 and sticks out equally on both sides.
    double x = rect.left;
    if (align == kCenterText)
        x = rect.left + (rect.getWidth() - width) / 2;
    else if (align == kRightText)
        x = rect.right - width;
    double y = rect.top + (rect.getHeight() - height) / 2;
    if (snapping()) {
        // The text's origin sits on a device pixel.
        const CPoint device = toDevice(CPoint(x, y));
        // Rounds in device pixels, then undoes toDevice to return to drawing units. At scale
        // factor 2 with no transform, x = 10.3 is 20.6 on the device, rounds to 21 and comes back
        // as 10.5.
        x = (std::round(device.x) / scaleFactor - t.dx) / t.m11;
        y = (std::round(device.y) / scaleFactor - t.dy) / t.m22;
    }
    // Pango's logical box need not start at zero, so its offset is taken off to put the box itself
    // at x, y.
    cairo_move_to(cr, x - double(logical.x) / PANGO_SCALE, y - double(logical.y) / PANGO_SCALE);
    setColor(state.fontColor);
    pango_cairo_show_layout(cr, layout);
    g_object_unref(layout);
    cairo_restore(cr);
}

CCoord CDrawContext::getStringWidth(UTF8StringPtr text)
{
    if (!text || !*text)
        return 0;
    cairo_save(cr);
    // Measuring under the identity matrix gives the width in drawing units, free of zoom and
    // transform. It is comparable to what drawString lays out because hinting is off in both.
    cairo_identity_matrix(cr);
    PangoLayout* layout = make_layout(cr, state.font, true);
    pango_layout_set_text(layout, text, -1);
    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    g_object_unref(layout);
    cairo_restore(cr);
    return double(logical.width) / PANGO_SCALE;
}

void CDrawContext::drawMultilineString(UTF8StringPtr text, const CRect& rect, CHoriTxtAlign align, bool antialias)
{
    // Written as a negation so that a NaN width is refused as well as zero and negative ones.
    if (!text || !*text || !finite(rect) || !(rect.getWidth() > 0))
        return;
    cairo_save(cr);
    useUnitMatrix();
    PangoLayout* layout = make_layout(cr, state.font, antialias);
    pango_layout_set_text(layout, text, -1);
    pango_layout_set_width(layout, int(rect.getWidth() * PANGO_SCALE));
    // Breaks between words where it can, and inside a word that is too long for a line.
    // getMultilineStringHeight must use the same width and wrapping, or its height would not match
    // the drawn text. Lines that pass the bottom of `rect` are still drawn.
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    pango_layout_set_alignment(layout, align == kCenterText  ? PANGO_ALIGN_CENTER
                                       : align == kRightText ? PANGO_ALIGN_RIGHT
                                                             : PANGO_ALIGN_LEFT);
    cairo_move_to(cr, rect.left, rect.top);
    setColor(state.fontColor);
    pango_cairo_show_layout(cr, layout);
    g_object_unref(layout);
    cairo_restore(cr);
}

CCoord CDrawContext::getMultilineStringHeight(UTF8StringPtr text, CCoord width)
{
    if (!text || !*text || !(width > 0))
        return 0;
    cairo_save(cr);
    cairo_identity_matrix(cr);
    PangoLayout* layout = make_layout(cr, state.font, true);
    pango_layout_set_text(layout, text, -1);
    pango_layout_set_width(layout, int(width * PANGO_SCALE));
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    g_object_unref(layout);
    cairo_restore(cr);
    return double(logical.height) / PANGO_SCALE;
}

void CDrawContext::drawBitmap(CBitmap* bitmap, const CRect& dest, const CPoint& offset, float alpha)
{
    IPlatformBitmap* platform = bitmap ? bitmap->getPlatformBitmap() : nullptr;
    if (!platform || !finite(dest) || !std::isfinite(offset.x) || !std::isfinite(offset.y))
        return;
    cairo_surface_t* pixels = platform->getSurface();
    const double bitmapScale = platform->getScaleFactor();
    double l, t, r, b;
    deviceRect(dest, l, t, r, b);
    const double unit = scaleFactor * state.transform.m11; // device pixels per unit here
    const double unitY = scaleFactor * state.transform.m22;
    // Bitmap pixels per device pixel; the pattern maps device space to bitmap pixels.
    const double sx = bitmapScale / unit;
    const double sy = bitmapScale / unitY;
    cairo_matrix_t m;
    // Chosen so that the device edge l lands on the offset's pixel. With a bitmap scale of 2, a
    // unit of 1, l = 10 and offset 3, sx is 2 and the shift is 6 - 20 = -14, so device x = 10
    // reads bitmap pixel 6.
    cairo_matrix_init(&m, sx, 0, 0, sy, offset.x * bitmapScale - l * sx, offset.y * bitmapScale - t * sy);
    // The bitmap covers only its own extent from the offset on.
    const CPoint size = platform->getSize();
    // Where the bitmap runs out, in device pixels. Continuing those numbers with a bitmap 40
    // pixels wide: 10 + (40 - 6) / 2 = 27. A wider `dest` is cut there, so the padding set below
    // does not smear the last pixels across the rest.
    const double coverR = l + (size.x - offset.x * bitmapScale) / sx;
    const double coverB = t + (size.y - offset.y * bitmapScale) / sy;
    r = std::min(r, coverR);
    b = std::min(b, coverB);
    if (r <= l || b <= t)
        return;
    cairo_save(cr);
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(pixels);
    cairo_pattern_set_matrix(pattern, &m);
    // One bitmap pixel per device pixel with a whole shift is a plain copy, so no filter may blur
    // it. Otherwise shrinking uses the better filter and enlarging the bilinear one.
    const bool exact = sx == 1 && sy == 1 && m.x0 == std::floor(m.x0) && m.y0 == std::floor(m.y0);
    cairo_pattern_set_filter(pattern, exact ? CAIRO_FILTER_NEAREST : sx > 1 || sy > 1 ? CAIRO_FILTER_GOOD
                                                                                      : CAIRO_FILTER_BILINEAR);
    // Filters read slightly past the bitmap's border; padding repeats the edge pixels there
    // instead of mixing in transparency.
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    cairo_set_source(cr, pattern);
    cairo_pattern_destroy(pattern);
    cairo_new_path(cr);
    cairo_rectangle(cr, l, t, r - l, b - t);
    cairo_clip(cr);
    cairo_paint_with_alpha(cr, std::clamp(alpha, 0.f, 1.f) * state.globalAlpha);
    cairo_restore(cr);
}

void CDrawContext::drawBitmapTiled(CBitmap* bitmap, const CRect& source, const CRect& dest, float alpha)
{
    IPlatformBitmap* platform = bitmap ? bitmap->getPlatformBitmap() : nullptr;
    if (!platform || !finite(dest) || !finite(source))
        return;
    const double bitmapScale = platform->getScaleFactor();
    const CPoint size = platform->getSize();
    // The source part in whole pixels, inside the bitmap.
    const int sl = std::clamp(int(std::lround(source.left * bitmapScale)), 0, int(size.x));
    const int st = std::clamp(int(std::lround(source.top * bitmapScale)), 0, int(size.y));
    // The lower limit is the left edge already found, so the part cannot have a negative width; an
    // empty one is caught by the test below.
    const int sr = std::clamp(int(std::lround(source.right * bitmapScale)), sl, int(size.x));
    const int sb = std::clamp(int(std::lround(source.bottom * bitmapScale)), st, int(size.y));
    double l, t, r, b;
    deviceRect(dest, l, t, r, b);
    if (sr <= sl || sb <= st || r <= l || b <= t)
        return;
    const double sx = bitmapScale / (scaleFactor * state.transform.m11);
    const double sy = bitmapScale / (scaleFactor * state.transform.m22);
    // A surface over just this part makes the repeat cycle through it and not through the whole
    // bitmap. It shares the bitmap's pixels and copies nothing.
    cairo_surface_t* part = cairo_surface_create_for_rectangle(platform->getSurface(), sl, st, sr - sl, sb - st);
    cairo_save(cr);
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(part);
    cairo_matrix_t m;
    // Maps the top-left corner of `dest` to pixel 0, 0 of the part, so the first tile starts whole
    // at that corner.
    cairo_matrix_init(&m, sx, 0, 0, sy, -l * sx, -t * sy);
    cairo_pattern_set_matrix(pattern, &m);
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
    cairo_pattern_set_filter(pattern, sx == 1 && sy == 1 ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_BILINEAR);
    cairo_set_source(cr, pattern);
    cairo_pattern_destroy(pattern);
    cairo_new_path(cr);
    cairo_rectangle(cr, l, t, r - l, b - t);
    cairo_clip(cr);
    cairo_paint_with_alpha(cr, std::clamp(alpha, 0.f, 1.f) * state.globalAlpha);
    cairo_restore(cr);
    cairo_surface_destroy(part);
}

void CDrawContext::saveGlobalState()
{
    // The two stacks move together: each entry in `saved` matches one cairo_save. The stack of
    // pushTransform is separate and is not rewound by a restore, so pushes and pops should be
    // paired within one save and restore.
    saved.push_back(state);
    cairo_save(cr);
}

void CDrawContext::restoreGlobalState()
{
    // An unmatched restore is ignored; passing it on would put the cairo context into an error
    // state.
    if (saved.empty())
        return;
    state = saved.back();
    saved.pop_back();
    cairo_restore(cr);
    applyState();
}

void CDrawContext::setClipRect(const CRect& rect)
{
    // The clip is kept in the frame's units, so later transforms do not move it.
    const CPoint a = state.transform.transform(rect.getTopLeft());
    const CPoint z = state.transform.transform(rect.getBottomRight());
    CRect clip(a.x, a.y, z.x, z.y);
    // The bound is the last saved clip, not the current one, so a second call replaces the first.
    // With 0 to 100 saved, setting 0 to 50 and then 40 to 120 leaves 40 to 100.
    if (!saved.empty())
        clip.bound(saved.back().clip);
    state.clip = clip;
    applyState();
}

CRect& CDrawContext::getClipRect(CRect& rect) const
{
    // In the current drawing units.
    const CGraphicsTransform& t = state.transform;
    // Undoes the current transform: a clip edge at 30 with dx = 10 and m11 = 2 is reported as 10.
    rect = CRect((state.clip.left - t.dx) / t.m11, (state.clip.top - t.dy) / t.m22, (state.clip.right - t.dx) / t.m11,
                 (state.clip.bottom - t.dy) / t.m22);
    return rect;
}

void CDrawContext::resetClipRect()
{
    const double w = cairo_image_surface_get_width(cairo_get_target(cr)) / scaleFactor;
    const double h = cairo_image_surface_get_height(cairo_get_target(cr)) / scaleFactor;
    state.clip = saved.empty() ? CRect(0, 0, w, h) : saved.back().clip;
    applyState();
}

void CDrawContext::pushTransform(const CGraphicsTransform& transform)
{
    transforms.push_back(state.transform);
    CGraphicsTransform combined;
    // The new transform acts first and the current one on its result. Current m11 = 2, dx = 10 and
    // pushed m11 = 3, dx = 5 combine to 6 and 20: x = 1 gives 26, the same as 1 to 8 to 26 in two
    // steps.
    combined.m11 = state.transform.m11 * transform.m11;
    combined.m22 = state.transform.m22 * transform.m22;
    combined.dx = state.transform.m11 * transform.dx + state.transform.dx;
    combined.dy = state.transform.m22 * transform.dy + state.transform.dy;
    state.transform = combined;
}

void CDrawContext::popTransform()
{
    if (transforms.empty())
        return;
    state.transform = transforms.back();
    transforms.pop_back();
}

void CDrawContext::applyState()
{
    // Cairo can only narrow a clip, so the old one is dropped before the new one is set. The
    // transform is not touched here; drawing calls apply it themselves.
    cairo_reset_clip(cr);
    const double l = std::round(state.clip.left * scaleFactor);
    const double t = std::round(state.clip.top * scaleFactor);
    const double r = std::round(state.clip.right * scaleFactor);
    const double b = std::round(state.clip.bottom * scaleFactor);
    cairo_new_path(cr);
    // A clip whose edges have crossed becomes an empty area, so nothing is drawn. Whole-pixel
    // edges keep the clip's border from being blended.
    cairo_rectangle(cr, l, t, std::max(0.0, r - l), std::max(0.0, b - t));
    cairo_clip(cr);
}

SharedPointer<COffscreenContext> COffscreenContext::create(CFrame* frame, CCoord width, CCoord height,
                                                           double scaleFactor)
{
    // The negated comparisons refuse NaN too. The frame is only tested for presence.
    if (!frame || !(width >= 1) || !(height >= 1) || !(scaleFactor > 0))
        return nullptr;
    auto bitmap = makeOwned<CBitmap>(CPoint(width, height), scaleFactor);
    // The constructor uses the platform bitmap's surface without a test, so a failed allocation
    // has to stop here.
    if (!bitmap->getPlatformBitmap())
        return nullptr;
    return owned(new COffscreenContext(bitmap, scaleFactor));
}

CCoord measureStringWidth(const CFontDesc* font, UTF8StringPtr text)
{
    // Pango needs a cairo context and that needs a surface; one pixel is enough, since the text is
    // only measured.
    cairo_surface_t* probe = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    CCoord width = 0;
    {
        CDrawContext measure(probe, 1);
        measure.setFont(font ? font : kNormalFont);
        width = measure.getStringWidth(text);
    }
    cairo_surface_destroy(probe);
    return width;
}

COffscreenContext::COffscreenContext(CBitmap* bitmap, double scaleFactor)
    : CDrawContext(bitmap->getPlatformBitmap()->getSurface(), scaleFactor), bitmap(bitmap)
{
}

COffscreenContext::~COffscreenContext() = default;

void COffscreenContext::beginDraw()
{
    // Paired with the restore in endDraw, so colours, clip and other state set while drawing do
    // not carry over to the next round.
    saveGlobalState();
}

void COffscreenContext::endDraw()
{
    restoreGlobalState();
    // Cairo may hold back drawing; flushing finishes it before the bitmap's pixels are read
    // directly.
    cairo_surface_flush(cairo_get_target(getCairo()));
}

} // namespace VSTGUI
