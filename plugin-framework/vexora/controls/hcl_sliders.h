#pragma once

// The hue, chroma and luminance sliders of a colour row. Each edits one component and builds the colour from
// the other two as its siblings hold them, so a hue survives a pass through grey and a chroma that does not fit
// moves the luminance instead. The editor reads `red`, `green` and `blue` after valueChanged.
#include "vexora/controls/hcl_helper.h"
#include "vexora/controls/simple_slider.h"

namespace ov1 {

/// What the three share: the siblings' held values (clamped to their ranges; none held: this slider's own
/// member), the press that holds this slider's component, and the strip drawn along the track.
class CHCLSliderBase : public CSimpleSlider, public HCLHelper, public HCLSaver {
public:
    CHCLSliderBase(const VSTGUI::CRect& size, VSTGUI::IControlListener* listener, VSTGUI::int32 tag,
                   VSTGUI::int32 iMinPos, VSTGUI::int32 iMaxPos, VSTGUI::CBitmap* handle,
                   const VSTGUI::CPoint& offset = VSTGUI::CPoint(0, 0), VSTGUI::int32 style = VSTGUI::kLeft);
    CHCLSliderBase(const CHCLSliderBase& other);

    void draw(VSTGUI::CDrawContext* context) override;
    /// A right click copies the partner's value; every press and release holds this slider's component.
    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseUp(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    /// Retagging (another point selected) forgets the held value.
    void setTag(VSTGUI::int32 tag) override;

    /// This slider's own component (hue in radians, chroma or luminance in percent).
    virtual double component() const = 0;

protected:
    /// The colour of column i of a strip n columns wide, as 8-bit channels.
    virtual VSTGUI::CColor strip_color(double i, double width) const = 0;
    /// The held hue of siblingA (0 … the hue slider's range), else `fallback`.
    double held_hue(double fallback) const;
    /// The held percentage of `sibling` (0 … 100), else `fallback`.
    static double held_percent(const HCLSaver* sibling, double fallback);
    /// The members from the present colour.
    void refresh_components() { rgb_to_hcl(red, green, blue, hue, chroma, luminance); }
};

class CHueSlider : public CHCLSliderBase {
public:
    /// The maximum is 1 − 2⁻²³, so the value never names a full turn.
    CHueSlider(const VSTGUI::CRect& size, VSTGUI::IControlListener* listener, VSTGUI::int32 tag,
               VSTGUI::int32 iMinPos, VSTGUI::int32 iMaxPos, VSTGUI::CBitmap* handle,
               const VSTGUI::CPoint& offset = VSTGUI::CPoint(0, 0), VSTGUI::int32 style = VSTGUI::kLeft);
    /// The colour at the new hue; a colour that cannot show a hue (grey, black, white) makes the editor view
    /// set every control again from the parameters.
    void valueChanged() override;
    void setTag(VSTGUI::int32 tag) override;
    double component() const override { return hue; }
    VSTGUI::CBaseObject* newCopy() const override { return new CHueSlider(*this); }

protected:
    VSTGUI::CColor strip_color(double i, double width) const override;
};

class CChromaSlider : public CHCLSliderBase {
public:
    using CHCLSliderBase::CHCLSliderBase;
    /// A chroma that does not fit the held luminance moves the luminance towards the middle.
    void valueChanged() override;
    double component() const override { return chroma; }
    VSTGUI::CBaseObject* newCopy() const override { return new CChromaSlider(*this); }

protected:
    VSTGUI::CColor strip_color(double i, double width) const override;
};

class CLumaSlider : public CHCLSliderBase {
public:
    using CHCLSliderBase::CHCLSliderBase;
    /// The held chroma is cut to the cone at the new luminance (and comes back when the luminance does).
    void valueChanged() override;
    double component() const override { return luminance; }
    VSTGUI::CBaseObject* newCopy() const override { return new CLumaSlider(*this); }

protected:
    VSTGUI::CColor strip_color(double i, double width) const override;
};

} // namespace ov1
