/*
 * Extends VSTGUI's horizontal slider with its own track drawing, a right-click reset and a partner
 * slider that moves along during a Ctrl+drag. The mouse handlers run the base handler first and
 * then act on what it did to the value or the edit state. A flag records that a press opened an
 * edit on the partner, so release and cancel both close exactly that edit.
 */
#include "vexora/controls/simple_slider.h"

namespace ov1 {

using namespace VSTGUI;

namespace {

bool ctrl_left(const CButtonState& buttons)
{
    return (buttons & kLButton) && (buttons & kControl);
}

} // namespace

CSimpleSlider::CSimpleSlider(const CRect& size, IControlListener* listener, int32 tag, int32 iMinPos, int32 iMaxPos,
                             CBitmap* handle, const CPoint& offset, int32 style)
    : CHorizontalSlider(size, listener, tag, iMinPos, iMaxPos, handle, nullptr, offset, style)
{
    setSliderMode(CSliderMode::Touch);
}

// partnerEditOpen is left out on purpose of the list: the copy starts without an open edit and
// will not end one that the original slider began.
CSimpleSlider::CSimpleSlider(const CSimpleSlider& other)
    : CHorizontalSlider(other), partner(other.partner), centerLine(other.centerLine),
      resetOnRightClick(other.resetOnRightClick), wheelEnabled(other.wheelEnabled)
{
}

void CSimpleSlider::draw(CDrawContext* context)
{
    const CRect& r = getViewSize();
    // Drawn before the track, which then covers the middle of the line. In a view 20 high the
    // track runs from 5 to 15, so the line shows only above and below it.
    if (centerLine) {
        context->setFrameColor(CColor(85, 85, 85, 255));
        context->setLineStyle(kLineSolid);
        context->setLineWidth(2);
        const CCoord x = r.left + (r.right - r.left) * 0.5;
        context->drawLine(CPoint(x, r.top - 2), CPoint(x, r.bottom + 2));
    }
    context->setDrawMode(kAliasing);
    context->setFillColor(CColor(0, 0, 0, 255));
    context->drawRect(CRect(r.left + 8, r.top + 5, r.right - 8, r.bottom - 5), kDrawFilled);
    CHorizontalSlider::draw(context);
}

CMouseEventResult CSimpleSlider::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    const CMouseEventResult result = CHorizontalSlider::onMouseDown(where, buttons);
    if (ctrl_left(buttons) && partner) {
        // Only a press that really starts a drag gets a release to close the partner's edit with.
        if (result == kMouseEventHandled && isEditing() && !partnerEditOpen) {
            partner->beginEdit();
            partnerEditOpen = true;
        }
        return result;
    }
    if (resetOnRightClick && (buttons & kRButton)) {
        beginEdit();
        setValue(getDefaultValue());
        valueChanged();
        endEdit();
    }
    return result;
}

CMouseEventResult CSimpleSlider::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    const float before = getValue();
    const CMouseEventResult result = CHorizontalSlider::onMouseMoved(where, buttons);
    // Going from 0.40 to 0.45 gives a delta of 0.05, which takes a partner at 0.70 to 0.75.
    // Letting go of Ctrl during the drag pauses the partner, but its edit stays open until release
    // or cancel.
    if (ctrl_left(buttons) && partner && partnerEditOpen) {
        const float delta = getValue() - before;
        partner->setValue(partner->getValue() + delta);
        partner->valueChanged();
    }
    return result;
}

CMouseEventResult CSimpleSlider::onMouseUp(CPoint& where, const CButtonState& buttons)
{
    const CMouseEventResult result = CHorizontalSlider::onMouseUp(where, buttons);
    close_partner_edit();
    return result;
}

CMouseEventResult CSimpleSlider::onMouseCancel()
{
    const CMouseEventResult result = CHorizontalSlider::onMouseCancel();
    close_partner_edit();
    return result;
}

void CSimpleSlider::close_partner_edit()
{
    // The flag is cleared before endEdit, so a listener that calls back in finds nothing left to
    // close. The isEditing test keeps begin and end paired if the partner's edit has already
    // ended.
    if (partnerEditOpen) {
        partnerEditOpen = false;
        if (partner && partner->isEditing())
            partner->endEdit();
    }
}

bool CSimpleSlider::onWheel(const CPoint& where, const CMouseWheelAxis& axis, const float& distance,
                            const CButtonState& buttons)
{
    return wheelEnabled && CHorizontalSlider::onWheel(where, axis, distance, buttons);
}

CBaseObject* CSimpleSlider::newCopy() const
{
    return new CSimpleSlider(*this);
}

CSkintoneSlider::CSkintoneSlider(const CRect& size, IControlListener* listener, int32 tag, int32 iMinPos,
                                 int32 iMaxPos, CBitmap* handle, const CPoint& offset, int32 style)
    : CSimpleSlider(size, listener, tag, iMinPos, iMaxPos, handle, offset, style)
{
    resetOnRightClick = true;
    // Needed because CControl's own default is 0.5, where the right click would otherwise land.
    setDefaultValue(0);
    setWantsFocus(false);
}

CBaseObject* CSkintoneSlider::newCopy() const
{
    return new CSkintoneSlider(*this);
}

CCCLSlider::CCCLSlider(const CRect& size, IControlListener* listener, int32 tag, int32 iMinPos, int32 iMaxPos,
                       CBitmap* handle, const CPoint& offset, int32 style)
    : CSimpleSlider(size, listener, tag, iMinPos, iMaxPos, handle, offset, style)
{
    // No default is set here: the reset relies on CControl's 0.5, the middle of a 0 to 1 range.
    centerLine = true;
    resetOnRightClick = true;
    setWantsFocus(false);
}

CBaseObject* CCCLSlider::newCopy() const
{
    return new CCCLSlider(*this);
}

} // namespace ov1
