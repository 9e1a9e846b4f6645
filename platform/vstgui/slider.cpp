/*
 * Draws a horizontal slider and turns mouse and wheel input into value changes. getHandleRect maps
 * the value to a place on the track; draw and the press test both use it, so the handle is hit
 * where it is drawn. A press opens an edit and stores lastX and dragValue, moves add their
 * distance to dragValue and pass it to setValue, and release or cancel closes the edit. Moves and
 * releases outside an edit are not handled, so onMouseDown has to come first.
 */
#include "vstgui/slider.h"

#include <algorithm>
#include <cmath>

namespace VSTGUI {
namespace {
// The handle drawn when a slider has no handle picture.
constexpr CCoord plain_handle_width = 10;
} // namespace

// Both positions are kept relative to the slider's left edge, so the handle follows when the view
// moves: with size.left 100 and iMinPos 105, minOffset is 5.
CHorizontalSlider::CHorizontalSlider(const CRect& size, IControlListener* listener, int32 tag, int32 iMinPos,
                                     int32 iMaxPos, CBitmap* handle, CBitmap* background, const CPoint& offset,
                                     const int32 style)
    : CControl(size, listener, tag, background), handle(handle), offset(offset), style(style),
      minOffset(iMinPos - size.left), maxOffset(iMaxPos - size.left)
{
}

CHorizontalSlider::CHorizontalSlider(const CHorizontalSlider& other)
    : CControl(other), handle(other.handle), offset(other.offset), style(other.style), minOffset(other.minOffset),
      maxOffset(other.maxOffset), mode(other.mode), zoomFactor(other.zoomFactor)
{
}

void CHorizontalSlider::setHandle(CBitmap* bitmap)
{
    handle = bitmap;
    setDirty(true);
}

// With viewSize.left 100, minOffset 5, maxOffset 85 and a normalized value of 0.25, left is 100 +
// 5 + 20 = 125. kRight mirrors the position to 0.75, which gives 165.
CRect CHorizontalSlider::getHandleRect() const
{
    const CCoord w = handle ? handle->getWidth() : plain_handle_width;
    const CCoord h = handle ? handle->getHeight() : viewSize.getHeight();
    float position = getValueNormalized();
    if (style & kRight)
        position = 1 - position;
    const CCoord left = viewSize.left + minOffset + position * travel();
    const CCoord top = viewSize.top + (viewSize.getHeight() - h) / 2;
    return CRect(left, top, left + w, top + h);
}

void CHorizontalSlider::draw(CDrawContext* context)
{
    if (CBitmap* background = getDrawBackground())
        background->draw(context, viewSize, offset);
    const CRect at = getHandleRect();
    if (handle) {
        handle->draw(context, at);
    } else {
        context->setDrawMode(kAliasing);
        context->setLineWidth(1);
        context->setFillColor(CColor(180, 180, 180, 255));
        context->setFrameColor(kBlackCColor);
        context->drawRect(at, kDrawFilledAndStroked);
    }
    setDirty(false);
}

CMouseEventResult CHorizontalSlider::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    if (buttons.getButtonState() != kLButton)
        return kMouseEventNotHandled;
    const CRect at = getHandleRect();
    const bool onHandle = at.pointInside(where);
    if (mode == CSliderMode::Touch && !onHandle)
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    // Tested before beginEdit, so a press that sets the default value leaves no edit open.
    if (checkDefaultValue(buttons))
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    beginEdit();
    // The position describes the handle's left edge, so half its width is taken off to bring its
    // centre under the pointer. The travel check prevents a division by zero.
    if (mode == CSliderMode::FreeClick && !onHandle && travel() > 0) {
        CCoord position = (where.x - at.getWidth() / 2 - viewSize.left - minOffset) / travel();
        if (style & kRight)
            position = 1 - position;
        setValueNormalized(float(position));
        valueChanged();
    }
    lastX = where.x;
    // Read after a possible jump, so the drag goes on from the new value.
    dragValue = value;
    return kMouseEventHandled;
}

CMouseEventResult CHorizontalSlider::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    if (!isEditing())
        return kMouseEventNotHandled;
    if (!buttons.isLeftButton())
        return kMouseEventHandled;
    const CCoord dx = where.x - lastX;
    lastX = where.x;
    if (travel() <= 0 || dx == 0)
        return kMouseEventHandled;
    // A move of 8 over a travel of 80 is a tenth of the range, or a hundredth with the zoom
    // modifier and the initial factor of 10.
    float delta = float(dx / travel()) * getRange();
    if (buttons & kZoomModifier)
        delta /= zoomFactor;
    if (style & kRight)
        delta = -delta;
    // The drag keeps its own unclamped position, so the handle waits at an end until the pointer comes back.
    dragValue += delta;
    const float before = value;
    setValue(dragValue);
    if (value != before)
        valueChanged();
    return kMouseEventHandled;
}

CMouseEventResult CHorizontalSlider::onMouseUp(CPoint&, const CButtonState&)
{
    if (!isEditing())
        return kMouseEventNotHandled;
    endEdit();
    return kMouseEventHandled;
}

CMouseEventResult CHorizontalSlider::onMouseCancel()
{
    if (isEditing())
        endEdit();
    return kMouseEventHandled;
}

bool CHorizontalSlider::onWheel(const CPoint&, const CMouseWheelAxis&, const float& distance,
                                const CButtonState& buttons)
{
    if (!getMouseEnabled() || distance == 0)
        return false;
    float step = distance * wheelInc * getRange();
    if (buttons & kZoomModifier)
        step /= zoomFactor;
    // Each wheel event is a complete edit of its own, reported even if the value stays the same.
    beginEdit();
    setValue(value + step);
    valueChanged();
    endEdit();
    return true;
}

CBaseObject* CHorizontalSlider::newCopy() const
{
    return new CHorizontalSlider(*this);
}

} // namespace VSTGUI
