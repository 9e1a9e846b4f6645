#pragma once

#include "vstgui/control.h"

namespace VSTGUI {

/// Label styles (bits): which parts a label leaves out.
enum CParamDisplayStyle : int32 {
    kNoTextStyle = 1 << 0, ///< no text
    kNoFrame = 1 << 1,     ///< no frame line
    kNoDrawStyle = 1 << 2, ///< nothing at all
    kShadowText = 1 << 3,  ///< the text a second time, one unit down and right, in the shadow colour
    kRoundRectStyle = 1 << 4,
};

/// One line of text in a box: back colour filled, background picture, a 1-unit frame, then the text inset by
/// the text inset and aligned horizontally, centred vertically, cut at the box.
class CTextLabel : public CControl {
public:
    CTextLabel(const CRect& size, UTF8StringPtr text = nullptr, CBitmap* background = nullptr, const int32 style = 0);
    CTextLabel(const CTextLabel& other);

    virtual void setText(const UTF8String& newText);
    const UTF8String& getText() const { return text; }
    virtual void setFont(CFontRef newFont);
    CFontRef getFont() const { return font; }
    virtual void setFontColor(const CColor& color);
    const CColor& getFontColor() const { return fontColor; }
    virtual void setBackColor(const CColor& color);
    const CColor& getBackColor() const { return backColor; }
    virtual void setFrameColor(const CColor& color);
    const CColor& getFrameColor() const { return frameColor; }
    virtual void setShadowColor(const CColor& color);
    const CColor& getShadowColor() const { return shadowColor; }
    virtual void setAntialias(bool state);
    bool getAntialias() const { return antialias; }
    virtual void setHoriAlign(CHoriTxtAlign align);
    CHoriTxtAlign getHoriAlign() const { return horiAlign; }
    virtual void setStyle(int32 newStyle);
    int32 getStyle() const { return style; }
    virtual void setTextInset(const CPoint& inset);
    const CPoint& getTextInset() const { return textInset; }

    void draw(CDrawContext* context) override;
    CBaseObject* newCopy() const override;

protected:
    /// Draws the box and `shown` (the text, or what an edit holds).
    void drawBox(CDrawContext* context, const std::string& shown);

    UTF8String text;
    SharedPointer<CFontDesc> font = kNormalFont;
    CColor fontColor = kWhiteCColor;
    CColor backColor = kBlackCColor;
    CColor frameColor = kBlackCColor;
    CColor shadowColor = kBlackCColor;
    CHoriTxtAlign horiAlign = kCenterText;
    CPoint textInset;
    int32 style;
    bool antialias = true;
};

/// A label the user can type into, edited inside the frame.
///
/// A left press on an edit that wants the focus makes it the frame's focus view, which starts an edit
/// (beginEdit). Characters go in at the caret; Backspace, Delete, Left, Right, Home and End move and erase.
/// Return, Enter or losing the focus (a press elsewhere, or setFocusView) commits: the text becomes the typed
/// one, valueChanged, then endEdit. Escape throws the typing away and ends the edit (endEdit, no
/// valueChanged). getText gives the committed text; getEditText what is being typed.
class CTextEdit : public CTextLabel {
public:
    CTextEdit(const CRect& size, IControlListener* listener, int32 tag, UTF8StringPtr text = nullptr,
              CBitmap* background = nullptr, const int32 style = 0);
    CTextEdit(const CTextEdit& other);

    /// Also replaces what is being typed, when the user is typing.
    void setText(const UTF8String& newText) override;
    /// The text being typed while editing, else the text.
    const std::string& getEditText() const { return editing ? buffer : text.getString(); }
    bool isTyping() const { return editing; }

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    int32 onKeyDown(VstKeyCode& key) override;
    void takeFocus() override;
    void looseFocus() override;
    bool removed(CView* parent) override;
    CBaseObject* newCopy() const override;

private:
    void stopEditing(bool commit);

    std::string buffer;
    size_t caret = 0;
    bool editing = false;
    bool reverting = false;
};

} // namespace VSTGUI
