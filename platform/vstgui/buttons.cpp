/*
 * Draws three mouse-driven controls and turns presses into changes of the value they inherit from
 * CControl. A left press opens an edit with beginEdit, and release or cancel closes it, so
 * isEditing tells the later handlers whether a gesture is running. The handlers assign value
 * themselves, call invalid for the redraw and call valueChanged where the listener has to hear.
 * The text button remembers the value from before the press, the check box keeps only a pressed
 * flag until release, and the switch commits each position as the pointer reaches it.
 */
#include "vstgui/buttons.h"

#include <algorithm>
#include <cmath>

namespace VSTGUI {

CTextButton::CTextButton(const CRect& size, IControlListener* listener, int32 tag, UTF8StringPtr title, Style style)
    : CControl(size, listener, tag), title(title), style(style)
{
}

// entryValue is left out and starts at 0 in the copy; it has a meaning only between a press and
// its release, and onMouseDown sets it first.
CTextButton::CTextButton(const CTextButton& other)
    : CControl(other), title(other.title), style(other.style), font(other.font), icon(other.icon),
      textColor(other.textColor), frameColor(other.frameColor), fillColor(other.fillColor)
{
}

void CTextButton::setTitle(const UTF8String& newTitle)
{
    title = newTitle;
    setDirty(true);
}

void CTextButton::setFont(CFontRef newFont)
{
    // A null font is ignored, so the font held so far (kNormalFont at first) stays in use.
    if (newFont)
        font = newFont;
    setDirty(true);
}

void CTextButton::setTextColor(const CColor& color)
{
    textColor = color;
    setDirty(true);
}

void CTextButton::setFrameColor(const CColor& color)
{
    frameColor = color;
    setDirty(true);
}

void CTextButton::setFillColor(const CColor& color)
{
    fillColor = color;
    setDirty(true);
}

void CTextButton::setIcon(CBitmap* bitmap)
{
    // Null removes the icon, and draw then gives the title the whole width.
    icon = bitmap;
    setDirty(true);
}

float CTextButton::pressedValue() const
{
    // An on/off button shows the opposite of entryValue, not of value, which tracking overwrites.
    // In a range of 0 to 1, an entry of 0 gives 1 and an entry of 0.8 gives 0, however often the
    // pointer leaves and returns.
    if (style == kKickStyle)
        return valueMax;
    return entryValue > (valueMin + valueMax) / 2 ? valueMin : valueMax;
}

void CTextButton::draw(CDrawContext* context)
{
    // The same midpoint test as in pressedValue, so the look and the next toggle agree; a value
    // exactly in the middle counts as off.
    const bool on = value > (valueMin + valueMax) / 2;
    context->setDrawMode(kAntiAliasing);
    context->setLineWidth(1);
    CColor fill = fillColor;
    // Halving the channels darkens the button and leaves alpha alone: the default 70, 70, 70
    // becomes 35, 35, 35.
    if (on) {
        fill.red = uint8(fill.red / 2);
        fill.green = uint8(fill.green / 2);
        fill.blue = uint8(fill.blue / 2);
    }
    context->setFillColor(fill);
    context->setFrameColor(frameColor);
    // owned takes over the reference that the create call returns, so the path is released when
    // draw ends. Filling comes before stroking, or the fill would cover the inner half of the
    // outline.
    SharedPointer<CGraphicsPath> path = owned(context->createRoundRectGraphicsPath(viewSize, 3));
    context->drawGraphicsPath(path, kPathFilled);
    context->drawGraphicsPath(path, kPathStroked);
    if (CBitmap* background = getDrawBackground())
        background->draw(context, viewSize);
    CRect textArea = viewSize;
    if (icon) {
        CRect iconRect(0, 0, icon->getWidth(), icon->getHeight());
        if (title.empty()) {
            iconRect.centerInside(viewSize);
        } else {
            // Beside a title the icon stands 4 from the left edge and the text is centred in what
            // remains. On a button starting at x 0, an icon 16 wide covers 4 to 20 and the text
            // area starts at 22.
            iconRect.moveTo(viewSize.left + 4, viewSize.top + (viewSize.getHeight() - iconRect.getHeight()) / 2);
            textArea.left = iconRect.right + 2;
        }
        icon->draw(context, iconRect);
    }
    if (!title.empty()) {
        context->setFont(font);
        context->setFontColor(textColor);
        context->drawString(title, textArea, kCenterText, true);
    }
    setDirty(false);
}

CMouseEventResult CTextButton::onMouseDown(CPoint&, const CButtonState& buttons)
{
    if (buttons.getButtonState() != kLButton)
        return kMouseEventNotHandled;
    // Must be saved before value is overwritten: pressedValue, a move outside and a cancel all
    // work from it.
    entryValue = value;
    beginEdit();
    value = pressedValue();
    invalid();
    return kMouseEventHandled;
}

CMouseEventResult CTextButton::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    if (!isEditing() || !buttons.isLeftButton())
        return kMouseEventNotHandled;
    // Dragging out shows the old value and dragging back in the pressed one. This is display only;
    // the listener hears nothing before the release.
    const float shown = hitTest(where) ? pressedValue() : entryValue;
    if (shown != value) {
        value = shown;
        invalid();
    }
    return kMouseEventHandled;
}

CMouseEventResult CTextButton::onMouseUp(CPoint& where, const CButtonState&)
{
    if (!isEditing())
        return kMouseEventNotHandled;
    if (hitTest(where)) {
        if (style == kKickStyle) {
            // A listener reads the value from the control, so each report needs its value assigned
            // first. Ending on the minimum leaves the button drawn as off.
            value = valueMax;
            valueChanged();
            value = valueMin;
            valueChanged();
        } else {
            value = pressedValue();
            valueChanged();
        }
    } else {
        value = entryValue;
    }
    invalid();
    // Closed after the reports, so that the listener receives them inside the edit.
    endEdit();
    return kMouseEventHandled;
}

CMouseEventResult CTextButton::onMouseCancel()
{
    if (!isEditing())
        return kMouseEventNotHandled;
    value = entryValue;
    invalid();
    endEdit();
    return kMouseEventHandled;
}

CBaseObject* CTextButton::newCopy() const
{
    return new CTextButton(*this);
}

CCheckBox::CCheckBox(const CRect& size, IControlListener* listener, int32 tag, UTF8StringPtr title, CBitmap* bitmap,
                     int32 style)
    : CControl(size, listener, tag, bitmap), title(title), style(style)
{
}

CCheckBox::CCheckBox(const CCheckBox& other)
    : CControl(other), title(other.title), style(other.style), font(other.font), fontColor(other.fontColor)
{
}

void CCheckBox::setTitle(const UTF8String& newTitle)
{
    title = newTitle;
    setDirty(true);
}

void CCheckBox::setFont(CFontRef newFont)
{
    if (newFont)
        font = newFont;
    setDirty(true);
}

void CCheckBox::setFontColor(const CColor& color)
{
    fontColor = color;
    setDirty(true);
}

int32 CCheckBox::getFrameIndex() const
{
    // The maximum is tested first, so a control whose minimum equals its maximum counts as on.
    // Anything strictly between is mixed: 0.5 in a range of 0 to 1 gives state 2, and frame 5
    // while pressed.
    const int32 state = value >= valueMax ? 1 : value <= valueMin ? 0 : 2;
    return state * 2 + (pressed ? 1 : 0);
}

void CCheckBox::draw(CDrawContext* context)
{
    CRect box;
    if (CBitmap* bitmap = getDrawBackground()) {
        const CCoord side = bitmap->getWidth();
        box = CRect(0, 0, side, side);
        box.moveTo(viewSize.left, viewSize.top + (viewSize.getHeight() - side) / 2);
        // The frames are square, so the picture's width is also the step down the strip: with a
        // picture 16 wide, frame 3 is read from y 48.
        bitmap->draw(context, box, CPoint(0, side * getFrameIndex()));
    } else {
        const CCoord side = std::min<CCoord>(14, viewSize.getHeight());
        box = CRect(0, 0, side, side);
        box.moveTo(viewSize.left, viewSize.top + (viewSize.getHeight() - side) / 2);
        context->setDrawMode(kAliasing);
        context->setLineWidth(1);
        context->setFillColor(pressed ? CColor(90, 90, 90, 255) : CColor(50, 50, 50, 255));
        context->setFrameColor(fontColor);
        context->drawRect(box, kDrawFilledAndStroked);
        // Integer division drops the pressed bit: frames 0 and 1 give 0 and stay empty, while on
        // (2, 3) and mixed (4, 5) both get the cross.
        if (getFrameIndex() / 2 != 0) {
            context->setDrawMode(kAntiAliasing);
            context->setLineWidth(2);
            CRect mark = box;
            mark.inset(3, 3);
            context->drawLine(mark.getTopLeft(), mark.getBottomRight());
            context->drawLine(mark.getBottomLeft(), mark.getTopRight());
        }
    }
    if (!title.empty()) {
        context->setFont(font);
        context->setFontColor(fontColor);
        CRect text = viewSize;
        text.left = box.right + 4;
        context->drawString(title, text, kLeftText, true);
    }
    setDirty(false);
}

CMouseEventResult CCheckBox::onMouseDown(CPoint&, const CButtonState& buttons)
{
    if (buttons.getButtonState() != kLButton)
        return kMouseEventNotHandled;
    beginEdit();
    // Only the flag changes here. The value waits for the release, so leaving the box or
    // cancelling has nothing to restore.
    pressed = true;
    invalid();
    return kMouseEventHandled;
}

CMouseEventResult CCheckBox::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    if (!isEditing() || !buttons.isLeftButton())
        return kMouseEventNotHandled;
    const bool inside = hitTest(where);
    if (inside != pressed) {
        pressed = inside;
        invalid();
    }
    return kMouseEventHandled;
}

CMouseEventResult CCheckBox::onMouseUp(CPoint& where, const CButtonState&)
{
    if (!isEditing())
        return kMouseEventNotHandled;
    // Cleared before the report, so a listener asking for getFrameIndex already gets a released
    // frame.
    pressed = false;
    if (hitTest(where)) {
        // A mixed value is below the maximum, so a click takes it to the maximum, not the minimum.
        value = value >= valueMax ? valueMin : valueMax;
        valueChanged();
    }
    invalid();
    endEdit();
    return kMouseEventHandled;
}

CMouseEventResult CCheckBox::onMouseCancel()
{
    if (!isEditing())
        return kMouseEventNotHandled;
    pressed = false;
    invalid();
    endEdit();
    return kMouseEventHandled;
}

CBaseObject* CCheckBox::newCopy() const
{
    return new CCheckBox(*this);
}

// At least one position is kept, because subPixmaps - 1 is the upper bound of the clamps below and
// must not fall under 0.
CHorizontalSwitch::CHorizontalSwitch(const CRect& size, IControlListener* listener, int32 tag, int32 subPixmaps,
                                     CCoord heightOfOneImage, CBitmap* background, const CPoint& offset)
    : CControl(size, listener, tag, background), subPixmaps(std::max(1, subPixmaps)),
      heightOfOneImage(heightOfOneImage), offset(offset)
{
}

CHorizontalSwitch::CHorizontalSwitch(const CHorizontalSwitch& other)
    : CControl(other), subPixmaps(other.subPixmaps), heightOfOneImage(other.heightOfOneImage), offset(other.offset)
{
}

int32 CHorizontalSwitch::getPosition() const
{
    if (subPixmaps < 2)
        return 0;
    // Rounds to the nearest position: with 5 positions, a normalized value of 0.6 gives 2.4 and so
    // position 2.
    return std::clamp(int32(std::lround(getValueNormalized() * (subPixmaps - 1))), 0, subPixmaps - 1);
}

void CHorizontalSwitch::draw(CDrawContext* context)
{
    if (CBitmap* bitmap = getDrawBackground())
        bitmap->draw(context, viewSize, CPoint(offset.x, offset.y + heightOfOneImage * getPosition()));
    setDirty(false);
}

void CHorizontalSwitch::pick(const CPoint& where)
{
    const CCoord width = viewSize.getWidth();
    int32 position = 0;
    // Each position owns an equal share of the width: with 5 positions on 100 pixels, x 45 gives
    // 2.25 and so position 2. The clamp is needed because x 100 would give 5, and a drag may run
    // past either edge. A view without width stays at position 0.
    if (width > 0)
        position = std::clamp(int32(std::floor((where.x - viewSize.left) * subPixmaps / width)), 0, subPixmaps - 1);
    // A single position stands for the minimum, which also avoids dividing by zero. Otherwise
    // position 2 of 5 in a range of 0 to 1 gives 0.5.
    const float picked = subPixmaps < 2 ? valueMin : valueMin + getRange() * float(position) / float(subPixmaps - 1);
    // The same position yields the same float, so moving within one share reports nothing more.
    if (picked != value) {
        value = picked;
        invalid();
        valueChanged();
    }
}

CMouseEventResult CHorizontalSwitch::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    if (buttons.getButtonState() != kLButton)
        return kMouseEventNotHandled;
    beginEdit();
    pick(where);
    return kMouseEventHandled;
}

CMouseEventResult CHorizontalSwitch::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    if (!isEditing() || !buttons.isLeftButton())
        return kMouseEventNotHandled;
    pick(where);
    return kMouseEventHandled;
}

CMouseEventResult CHorizontalSwitch::onMouseUp(CPoint&, const CButtonState&)
{
    if (!isEditing())
        return kMouseEventNotHandled;
    endEdit();
    return kMouseEventHandled;
}

CMouseEventResult CHorizontalSwitch::onMouseCancel()
{
    // Positions picked so far have already been reported, so the value stays and only the edit is
    // closed.
    if (isEditing())
        endEdit();
    return kMouseEventHandled;
}

CBaseObject* CHorizontalSwitch::newCopy() const
{
    return new CHorizontalSwitch(*this);
}

} // namespace VSTGUI
