/*
 * Zooms and pans the first child of a scroll container and draws a pixel magnifier with colour
 * picking on top. Wheel and Ctrl keys change zoom and then call applyZoom, which resizes the child
 * and either centres it or keeps its scroll position; the wheel adds a correction that follows the
 * pointer. A left press starts a pan that drives the scrollbars. While pick mode is on, drawRect
 * also renders the pixels around pickPosition into pickContext, from which it reads the samples
 * and pickColor. The keys work only while the view is attached directly to a frame.
 */
#include "vexora/controls/scroll_view.h"

#include <algorithm>
#include <cmath>

namespace ov1 {

using namespace VSTGUI;

namespace {

// These limits hold for the wheel and the + and - keys; a fit zoom may fall below them, as with
// 20000 pixels in a width of 800: 0.91 × 0.04 ≈ 0.036.
constexpr double zoom_max = 10;
constexpr double zoom_min = 0.1;

} // namespace

COVScrollView::COVScrollView(const CRect& size, const CRect& containerSize, int32 style)
    : CScrollView(size, containerSize, style, 16, nullptr)
{
}

COVScrollView::COVScrollView(const COVScrollView& other)
    : CScrollView(other), IKeyboardHook(other), pickPosition(other.pickPosition), zoom(other.zoom),
      lastPickPosition(other.lastPickPosition), pickColor(other.pickColor),
      savedHorizontalValue(other.savedHorizontalValue), savedVerticalValue(other.savedVerticalValue),
      dragStartHorizontalValue(other.dragStartHorizontalValue), dragStartVerticalValue(other.dragStartVerticalValue),
      dragStartPoint(other.dragStartPoint), pickMode(other.pickMode), pickContext(other.pickContext)
{
}

CView* COVScrollView::content() const
{
    CScrollContainer* container = getScrollContainer();
    return container && container->getNbViews() > 0 ? container->getView(0) : nullptr;
}

// setValue alone moves only the handle; valueChanged makes the scroll view, as the bar's listener,
// shift the content, so the value has to be set first. The bar must not be null.
void COVScrollView::scroll_to(CScrollbar* bar, float value)
{
    bar->setValue(value);
    bar->onVisualChange();
    bar->valueChanged();
    bar->setDirty(true);
}

void COVScrollView::applyZoom()
{
    CView* view = content();
    if (!view)
        return;
    auto* natural = dynamic_cast<COVScrollViewContentView*>(view);
    if (!natural) {
        setDirty(true);
        return;
    }
    const CRect c = view->getViewSize();
    const CCoord v = getViewSize().getWidth();
    const CCoord vh = getViewSize().getHeight();
    CScrollbar* horizontal = getHorizontalScrollbar();
    CScrollbar* vertical = getVerticalScrollbar();
    const float hs = value_of(horizontal);
    const float vs = value_of(vertical);
    CRect n = natural->getContentRect();
    n.right *= zoom;
    n.bottom *= zoom;
    // Remembered only while the content overflows, so zooming out to a centred picture and back in
    // puts the bar where it was.
    if (c.getWidth() > v)
        savedHorizontalValue = hs;
    if (c.getHeight() > vh)
        savedVerticalValue = vs;
    const CCoord bv = vertical && vertical->isVisible() ? getScrollbarWidth() : 0;
    const CCoord bh = horizontal && horizontal->isVisible() ? getScrollbarWidth() : 0;
    const CCoord ex = n.getWidth() - v;
    // Smaller content is centred: 300 in a view of 400 gives ex = -100 and a left edge of 50.
    // Larger content starts from the old scroll offset: value 0.5 with an old width of 600 in 400
    // and no visible vertical bar gives -100.
    n.offset(ex < 0 ? -ex / 2 : -hs * (c.getWidth() - v + bv), 0);
    const CCoord ey = n.getHeight() - vh;
    n.offset(0, ey < 0 ? -ey / 2 : -vs * (c.getHeight() - vh + bh));
    view->setViewSize(n, true);
    if (horizontal && ex > 0)
        horizontal->setValue(savedHorizontalValue);
    if (vertical && ey > 0)
        vertical->setValue(savedVerticalValue);
    setDirty(true);
}

bool COVScrollView::onWheel(const CPoint& where, const CMouseWheelAxis&, const float& distance,
                            const CButtonState& buttons)
{
    const double factor = (buttons & kShift) ? 1.05 : 1.09;
    const double z0 = zoom;
    double z1 = z0;
    if (distance > 0)
        z1 = std::min(z0 * factor, zoom_max);
    else if (distance < 0)
        z1 = std::max(z0 / factor, zoom_min);
    if (z1 == z0)
        return true;
    zoom = z1;
    CView* view = content();
    if (!view)
        return true;
    CScrollbar* horizontal = getHorizontalScrollbar();
    CScrollbar* vertical = getVerticalScrollbar();
    const float hs = value_of(horizontal);
    const float vs = value_of(vertical);
    const CRect before = view->getViewSize();
    applyZoom();
    // Negative when zooming in: from 1 to 1.09, k is about -0.083. A pointer right of the
    // reference point then raises the bar value and scrolls towards the pointer; zooming out has
    // the opposite sign.
    const double k = z0 / z1 - 1;
    const CRect after = view->getViewSize();
    // Content exactly as large as the view, or smaller, leaves nothing to scroll: no correction.
    const CCoord spareWidth = after.getWidth() - getViewSize().getWidth();
    const CCoord spareHeight = after.getHeight() - getViewSize().getHeight();
    if (horizontal && spareWidth > 0)
        scroll_to(horizontal,
                  float(hs - (where.x - (before.left + hs * before.getWidth())) * k / spareWidth));
    if (vertical && spareHeight > 0)
        scroll_to(vertical, float(vs - (where.y - (before.top + vs * before.getHeight())) * k / spareHeight));
    return true;
}

int32 COVScrollView::onKeyDown(const VstKeyCode& code, CFrame*)
{
    // As a keyboard hook this sees keys before the focused view does: -1 passes a key on, 1
    // consumes it.
    if (!(code.modifier & MODIFIER_CONTROL))
        return -1;
    const bool shift = code.modifier & MODIFIER_SHIFT;
    const double z0 = zoom;
    double z1 = z0;
    switch (code.character) {
    case '+':
        z1 = std::min(z0 * (shift ? 1.01 : 1.1), zoom_max);
        break;
    case '-':
        z1 = std::max(z0 / (shift ? 1.01 : 1.1), zoom_min);
        break;
    case '0':
        if (code.modifier & MODIFIER_ALTERNATE) {
            z1 = 1;
        } else if (auto* natural = dynamic_cast<COVScrollViewContentView*>(content())) {
            const CRect r = natural->getContentRect();
            // Nothing to fit before the first picture.
            if (!(r.getWidth() > 0 && r.getHeight() > 0))
                return 1;
            z1 = 0.91 * std::min(getViewSize().getWidth() / r.getWidth(), getViewSize().getHeight() / r.getHeight());
        }
        break;
    default:
        return -1;
    }
    if (z1 != z0) {
        zoom = z1;
        applyZoom();
    }
    return 1;
}

CMouseEventResult COVScrollView::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    const CMouseEventResult result = CScrollView::onMouseDown(where, buttons);
    const CRect& r = getViewSize();
    const CCoord strip = getScrollbarWidth();
    // The strip at the right and bottom is left out whether or not a bar is visible there, so a
    // press on a bar does not start a pan.
    const bool inside = r.left <= where.x && where.x < r.right - strip && r.top <= where.y && where.y < r.bottom - strip;
    if (!inside || buttons.getButtonState() != kLButton)
        return result;
    panning = true;
    dragStartPoint = where;
    dragStartHorizontalValue = value_of(getHorizontalScrollbar());
    dragStartVerticalValue = value_of(getVerticalScrollbar());
    return onMouseMoved(where, buttons);
}

CMouseEventResult COVScrollView::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    // A drag that did not start as a pan (on a scrollbar) stays the kit's.
    if (buttons.getButtonState() != kLButton || !panning)
        return CScrollView::onMouseMoved(where, buttons);
    CView* view = content();
    if (!view)
        return kMouseEventHandled;
    const CRect c = view->getViewSize();
    // Measured from the drag's start rather than the last move, so rounding does not add up: with
    // 200 spare, dragging 50 to the right takes 0.5 to 0.25 and the content follows the pointer.
    auto pan = [](CScrollbar* bar, CCoord moved, float start, CCoord spare) {
        // Content no larger than the view cannot pan.
        if (bar && bar->isVisible() && moved != 0 && spare > 0)
            scroll_to(bar, float(start - moved / spare));
    };
    pan(getHorizontalScrollbar(), where.x - dragStartPoint.x, dragStartHorizontalValue,
        c.getWidth() - getViewSize().getWidth());
    pan(getVerticalScrollbar(), where.y - dragStartPoint.y, dragStartVerticalValue,
        c.getHeight() - getViewSize().getHeight());
    return kMouseEventHandled;
}

CMouseEventResult COVScrollView::onMouseUp(CPoint& where, const CButtonState& buttons)
{
    panning = false;
    return CScrollView::onMouseUp(where, buttons);
}

void COVScrollView::setPickMode(bool on)
{
    if (on == pickMode)
        return;
    if (CFrame* frame = getFrame())
        frame->setCursor(on ? kCursorHand : kCursorDefault);
    // While picking, an image_preview skips the host's display conversion from its next bitmap on,
    // so the samples then show unconverted values.
    if (auto* natural = dynamic_cast<COVScrollViewContentView*>(content()))
        natural->setDisplayTransform(!on);
    pickMode = on;
    if (on)
        invalid();
}

void COVScrollView::setPickPosition(const CPoint& p)
{
    if (p.x != pickPosition.x || p.y != pickPosition.y) {
        lastPickPosition = pickPosition;
        pickPosition = p;
        invalid();
    }
    // (-1, -1) stands for no position; with the last one cleared too, drawRect uses a margin of 1
    // instead of the length of the jump.
    if (p.x == -1 && p.y == -1)
        lastPickPosition = CPoint(-1, -1);
}

void COVScrollView::drawRect(CDrawContext* context, const CRect& updateRect)
{
    if (pickMode && pickContext) {
        // Only the 5 × 5 pixels the magnifier samples are drawn into the picking copy: a whole redraw of a large
        // preview there would double the cost of every move.
        const CCoord px = std::trunc(pickPosition.x), py = std::trunc(pickPosition.y);
        CRect sampled(px - 2, py - 2, px + 3, py + 3);
        sampled.bound(updateRect);
        pickContext->beginDraw();
        if (!sampled.isEmpty())
            CScrollView::drawRect(pickContext.get(), sampled);
        pickContext->endDraw();
    }
    CScrollView::drawRect(context, updateRect);

    // The margin grows with the last move, so the magnifier disappears when a fast pointer nears
    // the edge: in a view 400 wide, a step from 340 to 380 gives g = 41 and an inner right edge of
    // 359.
    CCoord g = std::fabs(lastPickPosition.x - pickPosition.x) + 1;
    CCoord h = std::fabs(lastPickPosition.y - pickPosition.y) + 1;
    if (lastPickPosition.x == -1 || lastPickPosition.y == -1)
        g = h = 1;
    CRect inner = getViewSize();
    inner.left += g, inner.right -= g, inner.top += h, inner.bottom -= h;

    CColor samples[25];
    for (CColor& s : samples)
        s = CColor(255, 255, 255, 255);
    if (pickContext) {
        if (auto access = CBitmapPixelAccess::create(pickContext->getBitmap(), true)) {
            const int64_t px = int64_t(std::trunc(pickPosition.x));
            const int64_t py = int64_t(std::trunc(pickPosition.y));
            float red = 0, green = 0, blue = 0;
            int i = 0;
            for (int64_t y = py - 2; y <= py + 2; ++y)
                for (int64_t x = px - 2; x <= px + 2; ++x, ++i) {
                    // Outside the picture the access stays where it was: the sample repeats the last one.
                    if (x >= 0 && y >= 0 && x <= UINT32_MAX && y <= UINT32_MAX)
                        access->setPosition(uint32(x), uint32(y));
                    access->getColor(samples[i]);
                    red += samples[i].red, green += samples[i].green, blue += samples[i].blue;
                }
            pickColor = CColor(uint8(red * 0.04f), uint8(green * 0.04f), uint8(blue * 0.04f), 255);
        }
    }

    const CCoord x = pickPosition.x, y = pickPosition.y;
    // The magnifier depends on the position alone, not on pickMode; in a view that starts at 0,
    // (-1, -1) lies outside inner and hides it.
    if (inner.left <= x && x < inner.right && inner.top <= y && y < inner.bottom) {
        // Placed 20 right of the pointer, or flush to its left where fewer than 94 remain: with an
        // inner width of 398, x = 310 gives left = 236.
        const CCoord left = x > inner.getWidth() - 20 - 74 ? x - 74 : x + 20;
        const CCoord top = y > inner.getHeight() - 20 - 74 ? y - 74 : y + 20;
        const CRect box(left, top, left + 74, top + 74);
        context->setDrawMode(kAntiAliasing);
        if (CGraphicsPath* path = context->createRoundRectGraphicsPath(box, 3)) {
            context->setFrameColor(CColor(0, 0, 0, 255));
            context->setLineWidth(2);
            context->setFillColor(pickColor);
            context->drawGraphicsPath(path, kPathFilled);
            context->drawGraphicsPath(path, kPathStroked);
            path->forget();
        }
        context->setDrawMode(kAliasing);
        context->setLineWidth(1);
        context->setFrameColor(CColor(0, 0, 0, 255));
        const CPoint origin(left + 9, top + 9);
        for (int r = 0; r < 5; ++r)
            for (int c = 0; c < 5; ++c) {
                context->setFillColor(samples[r * 5 + c]);
                // Cells are 12 wide at a pitch of 11, so neighbours share one frame line; five
                // take 56, and 9 on each side make the box 74.
                const CCoord cellLeft = origin.x + 11 * c, cellTop = origin.y + 11 * r;
                context->drawRect(CRect(cellLeft, cellTop, cellLeft + 12, cellTop + 12), kDrawFilledAndStroked);
            }
    }
    setDirty(false);
}

void COVScrollView::setViewSize(const CRect& rect, bool invalid)
{
    // The copy must match the view's size for pickPosition to land on the same pixel; the scale of
    // 1 keeps one unit to one pixel. Without a frame the old copy stays.
    if (CFrame* frame = getFrame())
        pickContext = COffscreenContext::create(frame, rect.getWidth(), rect.getHeight(), 1.);
    CScrollView::setViewSize(rect, invalid);
}

bool COVScrollView::attached(CView* parent)
{
    // Only a direct CFrame parent brings a picking copy and the keyboard hook here; attaching to
    // another parent clears the copy and registers no hook.
    if (auto* frame = dynamic_cast<CFrame*>(parent)) {
        pickContext = COffscreenContext::create(frame, getViewSize().getWidth(), getViewSize().getHeight(), 1.);
        frame->registerKeyboardHook(this);
    } else {
        pickContext = nullptr;
    }
    return CScrollView::attached(parent);
}

bool COVScrollView::removed(CView* parent)
{
    // The frame keeps a bare pointer to its hooks, so it has to be dropped before the view goes
    // away.
    if (auto* frame = dynamic_cast<CFrame*>(parent))
        frame->unregisterKeyboardHook(this);
    return CScrollView::removed(parent);
}

} // namespace ov1
