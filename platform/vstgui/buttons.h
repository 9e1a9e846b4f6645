#pragma once

#include "vstgui/control.h"

namespace VSTGUI {

/// A push button (kick) or a toggle (on/off) with an optional title and icon.
///
/// Tracking: a left press starts an edit (beginEdit) and shows the pressed value; while the button is held the
/// value follows the pointer in and out of the button. Releasing inside: an on/off button toggles between
/// minimum and maximum and reports once (valueChanged); a kick button reports the maximum and then the minimum.
/// Releasing outside restores the value it had and reports nothing. Then endEdit. Other buttons are not
/// handled. A cancel restores the value and ends the edit. Tracking writes the value directly, not through
/// setValue.
class CTextButton : public CControl {
public:
    enum Style : int32 { kKickStyle = 0, kOnOffStyle = 1 };

    CTextButton(const CRect& size, IControlListener* listener = nullptr, int32 tag = -1,
                UTF8StringPtr title = nullptr, Style style = kKickStyle);
    CTextButton(const CTextButton& other);

    void setTitle(const UTF8String& newTitle);
    const UTF8String& getTitle() const { return title; }
    void setStyle(Style newStyle) { style = newStyle; }
    Style getStyle() const { return style; }
    void setFont(CFontRef newFont);
    CFontRef getFont() const { return font; }
    void setTextColor(const CColor& color);
    const CColor& getTextColor() const { return textColor; }
    void setFrameColor(const CColor& color);
    const CColor& getFrameColor() const { return frameColor; }
    void setFillColor(const CColor& color);
    const CColor& getFillColor() const { return fillColor; }
    /// The picture drawn in the middle (one reference taken).
    virtual void setIcon(CBitmap* bitmap);
    CBitmap* getIcon() const { return icon; }

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseCancel() override;
    CBaseObject* newCopy() const override;

private:
    float pressedValue() const;

    UTF8String title;
    Style style;
    SharedPointer<CFontDesc> font = kNormalFont;
    SharedPointer<CBitmap> icon;
    CColor textColor = kWhiteCColor;
    CColor frameColor = kBlackCColor;
    CColor fillColor{70, 70, 70, 255};
    float entryValue = 0;
};

/// A check box with a title on its right.
///
/// A left click (press and release inside) toggles between minimum and maximum, reporting beginEdit,
/// valueChanged and endEdit. Its picture is a strip of six square frames stacked from the top: off, off while
/// pressed, on, on while pressed, mixed, mixed while pressed (the picture's width is the frame's side).
/// Without a picture a plain box with a cross is drawn.
class CCheckBox : public CControl {
public:
    CCheckBox(const CRect& size, IControlListener* listener = nullptr, int32 tag = -1, UTF8StringPtr title = nullptr,
              CBitmap* bitmap = nullptr, int32 style = 0);
    CCheckBox(const CCheckBox& other);

    void setTitle(const UTF8String& newTitle);
    const UTF8String& getTitle() const { return title; }
    void setFont(CFontRef newFont);
    CFontRef getFont() const { return font; }
    void setFontColor(const CColor& color);
    const CColor& getFontColor() const { return fontColor; }
    int32 getStyle() const { return style; }

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseCancel() override;
    CBaseObject* newCopy() const override;

    /// The frame index the picture shows for the present state (0 … 5).
    int32 getFrameIndex() const;

private:
    UTF8String title;
    int32 style;
    SharedPointer<CFontDesc> font = kNormalFont;
    CColor fontColor = kWhiteCColor;
    bool pressed = false;
};

/// A row of positions chosen by x: n sub-pictures give the values 0, 1/(n-1), … 1 (minimum to maximum).
///
/// A left press picks the position under the pointer and reports beginEdit, then valueChanged whenever the
/// position changes while held, then endEdit at the release. It draws sub-picture i of its background, a strip
/// of n frames of `heightOfOneImage` stacked from the top.
class CHorizontalSwitch : public CControl {
public:
    CHorizontalSwitch(const CRect& size, IControlListener* listener, int32 tag, int32 subPixmaps,
                      CCoord heightOfOneImage, CBitmap* background, const CPoint& offset = CPoint(0, 0));
    CHorizontalSwitch(const CHorizontalSwitch& other);

    int32 getNumSubPixmaps() const { return subPixmaps; }
    CCoord getHeightOfOneImage() const { return heightOfOneImage; }
    /// The position the value stands for (0 … n-1).
    int32 getPosition() const;

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseCancel() override;
    CBaseObject* newCopy() const override;

private:
    void pick(const CPoint& where);

    int32 subPixmaps;
    CCoord heightOfOneImage;
    CPoint offset;
};

} // namespace VSTGUI
