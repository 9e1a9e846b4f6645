/*
 * Draws the editor's buttons, text fields, colour swatch and veil. The button leaves tracking and
 * value changes to the base class and keeps three flags beside them, pressed, hovered and onState,
 * which choose the picture frames. Each handler updates its flags and marks the view dirty, and
 * draw() turns them into offsets within the pictures.
 */
#include "vexora/controls/buttons.h"

#include <cmath>

namespace ov1 {

using namespace VSTGUI;

COVButton::COVButton(const CRect& size, IControlListener* listener, int32 tag, CTextButton::Style style,
                     UTF8StringPtr backgroundName)
    : CTextButton(size, listener, tag, nullptr, style)
{
    if (backgroundName) {
        SharedPointer<CBitmap> background(owned(new CBitmap(CResourceDescription(backgroundName))));
        setBackground(background.get());
    }
}

void COVButton::draw(CDrawContext* context)
{
    // setValue() stores without clamping, so the value is brought back into its range here.
    bounceValue();
    const CRect& r = getViewSize();
    if (CBitmap* background = getDrawBackground())
        background->draw(context, r, CPoint(0, pressed ? background->getHeight() / 2 : 0), 1.f);
    if (CBitmap* icon = getIcon()) {
        // One frame is a quarter of the icon picture. It is centred in the view and its edges are
        // rounded to whole units: a 40 by 40 icon in a view 25 wide has frames of 20, so left is
        // 2.5 and the frame runs from 3 to 23.
        const CCoord w = icon->getWidth() / 2;
        const CCoord h = icon->getHeight() / 2;
        const CCoord left = r.left + (r.getWidth() - w) / 2;
        const CCoord top = r.top + (r.getHeight() - h) / 2;
        auto round = [](CCoord e) { return std::floor(e + 0.5); };
        const CRect dest(round(left), round(top), round(left + w), round(top + h));
        icon->draw(context, dest, CPoint(hovered ? w : 0, onState ? h : 0), 1.f);
    }
    setDirty(false);
}

CMouseEventResult COVButton::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    const CMouseEventResult result = CTextButton::onMouseDown(where, buttons);
    // The pressed frame shows only if the base class accepted the press, so a refused one leaves
    // the picture unchanged.
    if (result == kMouseEventHandled) {
        pressed = true;
        setDirty(true);
    }
    return result;
}

CMouseEventResult COVButton::onMouseUp(CPoint& where, const CButtonState& buttons)
{
    const CMouseEventResult result = CTextButton::onMouseUp(where, buttons);
    pressed = false;
    // Read after the base class has handled the release, since that call may change the value.
    onState = getValue() > 0.5f;
    setDirty(true);
    return result;
}

CMouseEventResult COVButton::onMouseCancel()
{
    onState = getValue() > 0.5f;
    setDirty(true);
    return CTextButton::onMouseCancel();
}

CMouseEventResult COVButton::onMouseEntered(CPoint&, const CButtonState&)
{
    hovered = true;
    setDirty(true);
    return kMouseEventHandled;
}

CMouseEventResult COVButton::onMouseExited(CPoint&, const CButtonState&)
{
    hovered = false;
    setDirty(true);
    return kMouseEventHandled;
}

void COVButton::setValue(float v)
{
    if (v == value)
        return;
    value = v;
    // Exactly 0.5 still counts as off, the same threshold as in the mouse handlers.
    onState = v > 0.5f;
    setDirty(true);
}

COVTextEdit::COVTextEdit(const CRect& size, IControlListener* listener, int32 tag, UTF8StringPtr text,
                         CBitmap* background, int32 style)
    : CTextEdit(size, listener, tag, text, background, style)
{
    setAntialias(true);
    setBackColor(CColor(38, 38, 38, 255));
    setFrameColor(CColor(99, 99, 99, 255));
    setFont(kNormalFont);
    setFontColor(CColor(198, 213, 210, 255));
    setHoriAlign(kLeftText);
    setTextInset(CPoint(2, 2));
}

void COVTextEdit::setText(const UTF8String& text)
{
    // Leaving early avoids a redraw when the same text is pushed in again.
    if (text == getText())
        return;
    CTextEdit::setText(text);
    setDirty(true);
}

COVColorPanel::COVColorPanel(const CRect& size, IControlListener* listener, int32 tag)
    : CControl(size, listener, tag, nullptr)
{
}

void COVColorPanel::draw(CDrawContext* context)
{
    context->setFillColor(color);
    context->setFrameColor(CColor(0, 0, 0, 255));
    context->setLineWidth(1);
    // Without smoothing, the one-unit black border stays sharp.
    context->setDrawMode(kAliasing);
    context->drawRect(getViewSize(), kDrawFilledAndStroked);
    setDirty(false);
}

void CBlocker::draw(CDrawContext* context)
{
    // An alpha of 127 out of 255 lets about half of what was drawn beneath show through.
    context->setFillColor(CColor(47, 47, 47, 127));
    context->drawRect(getViewSize(), kDrawFilled);
    setDirty(false);
}

} // namespace ov1
