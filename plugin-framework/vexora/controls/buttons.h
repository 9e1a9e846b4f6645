#pragma once

// The editor's buttons, numeric fields, colour swatch and the veil over controls that are not available.
#include "vstgui/vstgui.h"

namespace ov1 {

/// A push or toggle button drawn from two pictures: its background (released frame above the pressed one) and
/// its icon (2 × 2 frames: columns normal and hovered, rows off and on). Tracking is the kit's text button's.
class COVButton : public VSTGUI::CTextButton {
public:
    /// `backgroundName` names a PNG resource (may be null: no background).
    COVButton(const VSTGUI::CRect& size, VSTGUI::IControlListener* listener, VSTGUI::int32 tag,
              VSTGUI::CTextButton::Style style, VSTGUI::UTF8StringPtr backgroundName);
    COVButton(const COVButton& other) = default;

    void draw(VSTGUI::CDrawContext* context) override;
    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseUp(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    /// The icon row follows the value; the background keeps its pressed frame until the next release.
    VSTGUI::CMouseEventResult onMouseCancel() override;
    VSTGUI::CMouseEventResult onMouseEntered(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseExited(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    /// Stores the value unclamped and tells nobody; an equal value changes nothing.
    void setValue(float value) override;
    VSTGUI::CBaseObject* newCopy() const override { return new COVButton(*this); }

    bool pressed = false;
    bool hovered = false;
    bool onState = false;
};

/// A numeric field in the editor's colours that ignores being given the text it already shows.
class COVTextEdit : public VSTGUI::CTextEdit {
public:
    COVTextEdit(const VSTGUI::CRect& size, VSTGUI::IControlListener* listener, VSTGUI::int32 tag,
                VSTGUI::UTF8StringPtr text = nullptr, VSTGUI::CBitmap* background = nullptr,
                VSTGUI::int32 style = 0);
    void setText(const VSTGUI::UTF8String& text) override;
    VSTGUI::CBaseObject* newCopy() const override { return new COVTextEdit(*this); }
};

/// The swatch of the selected point's colour; the editor writes `color` and redraws it.
class COVColorPanel : public VSTGUI::CControl {
public:
    COVColorPanel(const VSTGUI::CRect& size, VSTGUI::IControlListener* listener = nullptr, VSTGUI::int32 tag = -1);
    void draw(VSTGUI::CDrawContext* context) override;
    VSTGUI::CBaseObject* newCopy() const override { return new COVColorPanel(*this); }

    VSTGUI::CColor color{255, 255, 255, 255};
};

/// A half-transparent dark veil; not transparent to presses, so the controls under it cannot be used.
class CBlocker : public VSTGUI::CView {
public:
    explicit CBlocker(const VSTGUI::CRect& size) : CView(size) {}
    void draw(VSTGUI::CDrawContext* context) override;
    VSTGUI::CBaseObject* newCopy() const override { return new CBlocker(*this); }
};

} // namespace ov1
