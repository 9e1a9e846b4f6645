#pragma once

// The editor's horizontal sliders: a flat black track under the handle picture, an optional centre line, an
// optional right click back to the default, and a partner slider that follows a Ctrl+drag by the same amount.
#include "vstgui/vstgui.h"

namespace ov1 {

class CSimpleSlider : public VSTGUI::CHorizontalSlider {
public:
    /// Touch mode: a drag starts only on the handle. No background picture.
    CSimpleSlider(const VSTGUI::CRect& size, VSTGUI::IControlListener* listener, VSTGUI::int32 tag,
                  VSTGUI::int32 iMinPos, VSTGUI::int32 iMaxPos, VSTGUI::CBitmap* handle,
                  const VSTGUI::CPoint& offset = VSTGUI::CPoint(0, 0), VSTGUI::int32 style = VSTGUI::kLeft);
    CSimpleSlider(const CSimpleSlider& other);

    void draw(VSTGUI::CDrawContext* context) override;
    /// A Ctrl+left press that starts a drag opens an edit on the partner too; a right click resets when asked.
    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    /// During a drag begun with Ctrl the partner moves by the same value difference (clamped to its range).
    VSTGUI::CMouseEventResult onMouseMoved(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    /// Any release ends the partner's edit this slider opened, whatever keys are still held.
    VSTGUI::CMouseEventResult onMouseUp(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseCancel() override;
    bool onWheel(const VSTGUI::CPoint& where, const VSTGUI::CMouseWheelAxis& axis, const float& distance,
                 const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CBaseObject* newCopy() const override;

    CSimpleSlider* partner = nullptr;
    bool centerLine = false;
    bool resetOnRightClick = false;
    bool wheelEnabled = false;

protected:
    /// Ends the partner's edit if this slider's drag opened it.
    void close_partner_edit();

private:
    bool partnerEditOpen = false;
};

/// The skin-tone sliders: a right click returns to 0; no keyboard focus.
class CSkintoneSlider : public CSimpleSlider {
public:
    CSkintoneSlider(const VSTGUI::CRect& size, VSTGUI::IControlListener* listener, VSTGUI::int32 tag,
                    VSTGUI::int32 iMinPos, VSTGUI::int32 iMaxPos, VSTGUI::CBitmap* handle,
                    const VSTGUI::CPoint& offset = VSTGUI::CPoint(0, 0), VSTGUI::int32 style = VSTGUI::kLeft);
    VSTGUI::CBaseObject* newCopy() const override;
};

/// The global contrast, chroma and luminance sliders: a centre line, a right click returns to 0.5; no focus.
class CCCLSlider : public CSimpleSlider {
public:
    CCCLSlider(const VSTGUI::CRect& size, VSTGUI::IControlListener* listener, VSTGUI::int32 tag,
               VSTGUI::int32 iMinPos, VSTGUI::int32 iMaxPos, VSTGUI::CBitmap* handle,
               const VSTGUI::CPoint& offset = VSTGUI::CPoint(0, 0), VSTGUI::int32 style = VSTGUI::kLeft);
    VSTGUI::CBaseObject* newCopy() const override;
};

} // namespace ov1
