/*
 * Implements a scrolling view: a container that holds the content, and up to two scrollbars that
 * move it. A bar turns drags, track presses and wheel steps into a value and calls valueChanged(),
 * from which the scroll view works out an offset in content units and has the container shift its
 * children. In the other direction, changes to the content, view or bar size go through
 * recalculateSubViews(), which decides which bars show and gives them their new lengths. The
 * container owns the content size and offset; the bars hold copies of the size.
 */
#include "vstgui/scroll_view.h"

#include <algorithm>
#include <cmath>

namespace VSTGUI {
namespace {
// Units a wheel step scrolls.
constexpr CCoord wheel_step = 40;
} // namespace

CScrollbar::CScrollbar(const CRect& size, IControlListener* listener, int32 tag, ScrollDirection direction,
                       const CRect& scrollSize)
    : CControl(size, listener, tag), direction(direction), scrollSize(scrollSize)
{
    setWantsFocus(false);
    value = 0;
}

CScrollbar::CScrollbar(const CScrollbar& other)
    : CControl(other), direction(other.direction), scrollSize(other.scrollSize), visibleLength(other.visibleLength),
      frameColor(other.frameColor), scrollerColor(other.scrollerColor), backgroundColor(other.backgroundColor)
{
}

void CScrollbar::setScrollSize(const CRect& size)
{
    scrollSize = size;
    setDirty(true);
}

void CScrollbar::setVisibleLength(CCoord length)
{
    visibleLength = length;
    setDirty(true);
}

void CScrollbar::setFrameColor(const CColor& color)
{
    frameColor = color;
    setDirty(true);
}

void CScrollbar::setScrollerColor(const CColor& color)
{
    scrollerColor = color;
    setDirty(true);
}

void CScrollbar::setBackgroundColor(const CColor& color)
{
    backgroundColor = color;
    setDirty(true);
}

void CScrollbar::onVisualChange()
{
    invalid();
    setDirty(true);
}

CCoord CScrollbar::trackLength() const
{
    return direction == kHorizontal ? viewSize.getWidth() : viewSize.getHeight();
}

CCoord CScrollbar::scrollerLength() const
{
    const CCoord track = trackLength();
    const CCoord content = direction == kHorizontal ? scrollSize.getWidth() : scrollSize.getHeight();
    // Content that fits, or a visible length of zero, gives a scroller as long as the track. The
    // negated comparisons also catch NaN.
    if (!(content > visibleLength) || !(visibleLength > 0))
        return track;
    const CCoord thickness = direction == kHorizontal ? viewSize.getHeight() : viewSize.getWidth();
    // The scroller takes the visible share of the track, but at least twice the bar's thickness.
    // On a track 200 long and 16 thick, 200 visible of 1000 gives 40, while 200 of 4000 gives 10,
    // raised to 32. The inner min keeps clamp's bounds in order on a very short track.
    return std::clamp(track * visibleLength / content, std::min(track, thickness * 2), track);
}

CRect CScrollbar::getScrollerRect() const
{
    const CCoord length = scrollerLength();
    // Only the track left over by the scroller is travelled, so value 1 ends flush with the track.
    // With a track of 200 and a scroller of 40, value 0.5 starts at 80.
    const CCoord start = getValueNormalized() * (trackLength() - length);
    CRect scroller = viewSize;
    if (direction == kHorizontal) {
        scroller.left += start;
        scroller.right = scroller.left + length;
    } else {
        scroller.top += start;
        scroller.bottom = scroller.top + length;
    }
    return scroller;
}

void CScrollbar::draw(CDrawContext* context)
{
    context->setDrawMode(kAliasing);
    context->setLineWidth(1);
    context->setFillColor(backgroundColor);
    context->setFrameColor(frameColor);
    context->drawRect(viewSize, kDrawFilledAndStroked);
    CRect scroller = getScrollerRect();
    scroller.inset(2, 2);
    context->setDrawMode(kAntiAliasing);
    context->setFillColor(scrollerColor);
    SharedPointer<CGraphicsPath> path = owned(context->createRoundRectGraphicsPath(scroller, 2));
    context->drawGraphicsPath(path, kPathFilled);
    setDirty(false);
}

CMouseEventResult CScrollbar::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    if (buttons.getButtonState() != kLButton)
        return kMouseEventNotHandled;
    const CRect scroller = getScrollerRect();
    if (scroller.pointInside(where)) {
        // This edit stays open until onMouseUp() or onMouseCancel() ends it.
        beginEdit();
        dragging = true;
        dragStart = along(where);
        dragStartValue = value;
        return kMouseEventHandled;
    }
    // A press on the track moves one visible length towards it.
    const CCoord content = direction == kHorizontal ? scrollSize.getWidth() : scrollSize.getHeight();
    if (content > visibleLength) {
        // One visible length as a share of the hidden length: 200 visible of 1000 gives 200 / 800
        // = 0.25, which CScrollView::valueChanged() turns back into 200 units. The check above
        // keeps the divisor positive.
        const float page = float(visibleLength / (content - visibleLength));
        const bool before = along(where) < along(scroller.getTopLeft());
        beginEdit();
        setValue(value + (before ? -page : page));
        onVisualChange();
        valueChanged();
        endEdit();
    }
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

CMouseEventResult CScrollbar::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    if (!dragging)
        return kMouseEventNotHandled;
    if (!buttons.isLeftButton())
        return kMouseEventHandled;
    const CCoord room = trackLength() - scrollerLength();
    if (room > 0) {
        const float before = value;
        // Measured from the press, not from the last move, so rounding doesn't build up. With 160
        // of room, a pointer 40 further along adds 0.25.
        setValue(dragStartValue + float((along(where) - dragStart) / room));
        if (value != before) {
            onVisualChange();
            valueChanged();
        }
    }
    return kMouseEventHandled;
}

CMouseEventResult CScrollbar::onMouseUp(CPoint&, const CButtonState&)
{
    if (!dragging)
        return kMouseEventNotHandled;
    dragging = false;
    endEdit();
    return kMouseEventHandled;
}

// A cancelled drag closes its edit but keeps the value reached; it doesn't go back to
// dragStartValue.
CMouseEventResult CScrollbar::onMouseCancel()
{
    if (dragging) {
        dragging = false;
        endEdit();
    }
    return kMouseEventHandled;
}

bool CScrollbar::onWheel(const CPoint&, const CMouseWheelAxis&, const float& distance, const CButtonState&)
{
    const CCoord content = direction == kHorizontal ? scrollSize.getWidth() : scrollSize.getHeight();
    if (!(content > visibleLength) || distance == 0)
        return false;
    // A positive distance scrolls towards the start. With 1000 units of content and 200 visible,
    // one step is 40 / 800 = 0.05.
    setValue(value - float(distance * wheel_step / (content - visibleLength)));
    onVisualChange();
    valueChanged();
    return true;
}

CBaseObject* CScrollbar::newCopy() const
{
    return new CScrollbar(*this);
}

CScrollContainer::CScrollContainer(const CRect& size, const CRect& containerSize, CScrollView* owner)
    : CViewContainer(size), containerSize(containerSize), owner(owner)
{
    setTransparency(true);
}

void CScrollContainer::setContainerSize(const CRect& size)
{
    containerSize = size;
}

// Children move against the offset: going from (0, 0) to (0, 50) gives a delta of (0, -50), so
// they shift up by 50. Their positions already include the old offset, so only the difference is
// applied.
void CScrollContainer::setScrollOffset(const CPoint& newOffset)
{
    const CPoint delta = offset - newOffset;
    offset = newOffset;
    if (delta.x == 0 && delta.y == 0)
        return;
    // Without this flag childViewSizeChanged() would take the shift for a change made by the child
    // and lay out the scroll view again.
    scrolling = true;
    for (uint32 i = 0; i < getNbViews(); ++i) {
        CView* child = getView(i);
        CRect moved = child->getViewSize();
        moved.offset(delta);
        child->setViewSize(moved, true);
    }
    scrolling = false;
    invalid();
}

// A lone child defines the content: its size becomes the content size and its negated position the
// offset, so a left edge of -30 means 30 and one of 10 means 0. With several children the stored
// size stands.
void CScrollContainer::childViewSizeChanged(CView* child, const CRect&)
{
    if (scrolling || getNbViews() != 1)
        return;
    const CRect& now = child->getViewSize();
    containerSize = CRect(0, 0, now.getWidth(), now.getHeight());
    offset = CPoint(std::max<CCoord>(0, -now.left), std::max<CCoord>(0, -now.top));
    if (owner)
        owner->recalculateSubViews();
}

CScrollView::CScrollView(const CRect& size, const CRect& containerSize, int32 style, CCoord scrollbarWidth,
                         CBitmap* background)
    : CViewContainer(size), style(style), scrollbarWidth(scrollbarWidth)
{
    if (background)
        setBackground(background);
    build(containerSize);
}

// Makes its own container and bars through build(), since those are tied to one scroll view, and
// then clones the content views into the new container.
CScrollView::CScrollView(const CScrollView& other)
    : CViewContainer(CRect(other.getViewSize())), style(other.style), scrollbarWidth(other.scrollbarWidth)
{
    setBackground(other.getBackground());
    setBackgroundColor(other.getBackgroundColor());
    build(other.getContainerSize());
    for (uint32 i = 0; other.container && i < other.container->getNbViews(); ++i)
        if (auto* copy = dynamic_cast<CView*>(other.container->getView(i)->newCopy()))
            container->addView(copy);
}

CScrollView::~CScrollView() = default;

void CScrollView::build(const CRect& containerSize)
{
    const CRect inside(0, 0, getWidth(), getHeight());
    container = new CScrollContainer(inside, containerSize, this);
    // The base class addView() is named because this class's own overload passes views on to the
    // container, which would put the container into itself.
    CViewContainer::addView(container, nullptr);
    if (style & kHorizontalScrollbar) {
        // The 1 by 1 rectangle only lasts until recalculateSubViews() below. Both bars share tag
        // -1; valueChanged() tells them apart by pointer.
        horizontal = new CScrollbar(CRect(0, 0, 1, 1), this, -1, CScrollbar::kHorizontal, containerSize);
        CViewContainer::addView(horizontal, nullptr);
    }
    if (style & kVerticalScrollbar) {
        vertical = new CScrollbar(CRect(0, 0, 1, 1), this, -1, CScrollbar::kVertical, containerSize);
        CViewContainer::addView(vertical, nullptr);
    }
    recalculateSubViews();
}

bool CScrollView::addView(CView* view)
{
    return container->addView(view);
}

bool CScrollView::addView(CView* view, CView* before)
{
    return container->addView(view, before);
}

bool CScrollView::removeView(CView* view, bool withForget)
{
    return container->removeView(view, withForget);
}

// Clears the content only; the container and the bars stay.
bool CScrollView::removeAll(bool withForget)
{
    return container->removeAll(withForget);
}

void CScrollView::setContainerSize(const CRect& size, bool)
{
    container->setContainerSize(size);
    recalculateSubViews();
}

const CRect& CScrollView::getContainerSize() const
{
    return container->getContainerSize();
}

void CScrollView::setScrollbarWidth(CCoord width)
{
    scrollbarWidth = width;
    recalculateSubViews();
}

const CPoint& CScrollView::getScrollOffset() const
{
    return container->getScrollOffset();
}

void CScrollView::resetScrollOffset()
{
    if (horizontal)
        horizontal->setValue(0);
    if (vertical)
        vertical->setValue(0);
    container->setScrollOffset(CPoint(0, 0));
    recalculateSubViews();
}

void CScrollView::recalculateSubViews()
{
    const CCoord w = getWidth();
    const CCoord h = getHeight();
    const CRect& content = container->getContainerSize();
    bool showH = horizontal != nullptr;
    bool showV = vertical != nullptr;
    // A bar on one axis takes room from the other, so the choice is made in steps. In a 200 by 100
    // view with bars 16 wide, content of 250 by 90 needs only the horizontal bar at first; that
    // leaves a height of 84, and 90 > 84 brings in the vertical one.
    if (style & kAutoHideScrollbars) {
        showV = vertical && content.getHeight() > h;
        showH = horizontal && content.getWidth() > w - (showV ? scrollbarWidth : 0);
        if (vertical && !showV && showH)
            showV = content.getHeight() > h - scrollbarWidth;
    }
    const CCoord visibleW = w - (showV ? scrollbarWidth : 0);
    const CCoord visibleH = h - (showH ? scrollbarWidth : 0);
    container->setViewSize(CRect(0, 0, visibleW, visibleH), true);
    // A hidden bar is updated too, so its range is right when it shows again.
    if (horizontal) {
        horizontal->setViewSize(CRect(0, visibleH, visibleW, h), true);
        horizontal->setVisible(showH);
        horizontal->setScrollSize(content);
        horizontal->setVisibleLength(visibleW);
        horizontal->onVisualChange();
    }
    if (vertical) {
        vertical->setViewSize(CRect(visibleW, 0, w, visibleH), true);
        vertical->setVisible(showV);
        vertical->setScrollSize(content);
        vertical->setVisibleLength(visibleH);
        vertical->onVisualChange();
    }
}

void CScrollView::setViewSize(const CRect& rect, bool invalid)
{
    CViewContainer::setViewSize(rect, invalid);
    if (container)
        recalculateSubViews();
}

// Scales the bar's value by the hidden length and leaves the other axis alone: 0.25 with 1000
// units of content and 200 visible gives 200. Content smaller than the view gives 0. Controls
// other than the two bars are ignored.
void CScrollView::valueChanged(CControl* control)
{
    const CRect& content = container->getContainerSize();
    const CRect& visible = container->getViewSize();
    CPoint offset = container->getScrollOffset();
    if (control == horizontal)
        offset.x = horizontal->getValue() * std::max<CCoord>(0, content.getWidth() - visible.getWidth());
    else if (control == vertical)
        offset.y = vertical->getValue() * std::max<CCoord>(0, content.getHeight() - visible.getHeight());
    else
        return;
    container->setScrollOffset(offset);
}

bool CScrollView::onWheel(const CPoint& where, const CMouseWheelAxis& axis, const float& distance,
                          const CButtonState& buttons)
{
    // The base class gets the wheel first, so views inside the content can use it before this one
    // scrolls.
    if (CViewContainer::onWheel(where, axis, distance, buttons))
        return true;
    // Without a vertical bar, the vertical wheel drives the horizontal one. A missing or hidden
    // bar leaves the wheel unhandled.
    CScrollbar* bar = axis == kMouseWheelAxisX || !vertical ? horizontal : vertical;
    if (!bar || !bar->isVisible())
        return false;
    return bar->onWheel(where, axis, distance, buttons);
}

void CScrollView::drawRect(CDrawContext* context, const CRect& updateRect)
{
    CViewContainer::drawRect(context, updateRect);
    if (!(style & kDontDrawFrame)) {
        // The frame lies over the content's edge.
        context->setDrawMode(kAliasing);
        context->setLineWidth(1);
        context->setFrameColor(kBlackCColor);
        context->drawRect(viewSize, kDrawStroked);
    }
}

CBaseObject* CScrollView::newCopy() const
{
    return new CScrollView(*this);
}

} // namespace VSTGUI
