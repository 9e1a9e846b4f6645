/*
 * Turns the movement of three linked sliders into an RGB colour and paints a colour strip along
 * each track. A press or release stores the slider's component in savedValue; the chroma and
 * luminance sliders read those held values through siblingA and siblingB, while the hue slider
 * uses its own chroma and luminance members. Each valueChanged writes red, green and blue before
 * it notifies the listener, so the listener reads the finished colour. The sibling pointers have
 * to be linked from outside; without them the sliders fall back on their own members.
 */
#include "vexora/controls/hcl_sliders.h"

#include "framework/view.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

namespace ov1 {

using namespace VSTGUI;

namespace {

constexpr double full_turn = 6.283185307179586;
// 1 − 2⁻²³: the largest float below 1.
const float hue_maximum = std::bit_cast<float>(uint32_t(0x3F7FFFFE));

uint8_t truncated(double channel)
{
    return uint8_t(channel);
}

} // namespace

CHCLSliderBase::CHCLSliderBase(const CRect& size, IControlListener* listener, int32 tag, int32 iMinPos,
                               int32 iMaxPos, CBitmap* handle, const CPoint& offset, int32 style)
    : CSimpleSlider(size, listener, tag, iMinPos, iMaxPos, handle, offset, style)
{
    owner = this;
}

CHCLSliderBase::CHCLSliderBase(const CHCLSliderBase& other) : CSimpleSlider(other), HCLHelper(other), HCLSaver(other)
{
    // The HCLSaver copy brought the original's owner along; a sibling drawing from this saver must
    // read the copy's value instead. siblingA and siblingB still point where the original's did.
    owner = this;
}

double CHCLSliderBase::held_hue(double fallback) const
{
    // The negated comparison also turns away a NaN, which a test for savedValue < 0 would let
    // through.
    if (!siblingA || !(siblingA->savedValue >= 0))
        return fallback;
    return std::min(siblingA->savedValue, double(hue_maximum) * full_turn);
}

double CHCLSliderBase::held_percent(const HCLSaver* sibling, double fallback)
{
    if (!sibling || !(sibling->savedValue >= 0))
        return fallback;
    return std::min(sibling->savedValue, 100.0);
}

void CHCLSliderBase::draw(CDrawContext* context)
{
    context->setDrawMode(kAliasing);
    context->setLineStyle(kLineSolid);
    context->setLineWidth(1);
    const CRect& r = getViewSize();
    const CRect track(r.left + 8, r.top + 5, r.right - 8, r.bottom - 5);
    context->setFillColor(CColor(0, 0, 0, 255));
    context->drawRect(track, kDrawFilled);
    const double width = track.getWidth();
    const int columns = width > 0 ? int(std::trunc(width)) : 0;
    for (int i = 0; i < columns; ++i) {
        CColor color = strip_color(i, width);
        color.alpha = 255;
        context->setFrameColor(color);
        context->drawLine(CPoint(track.left + i, track.top), CPoint(track.left + i, track.top + 2));
    }
    CHorizontalSlider::draw(context);
}

CMouseEventResult CHCLSliderBase::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    if ((buttons & kRButton) && partner) {
        beginEdit();
        setValue(partner->getValue());
        valueChanged();
        endEdit();
    }
    // Taken after the partner's value has gone through valueChanged, because component() reads the
    // member that valueChanged updates.
    savedValue = component();
    return CSimpleSlider::onMouseDown(where, buttons);
}

CMouseEventResult CHCLSliderBase::onMouseUp(CPoint& where, const CButtonState& buttons)
{
    savedValue = component();
    return CSimpleSlider::onMouseUp(where, buttons);
}

void CHCLSliderBase::setTag(int32 newTag)
{
    savedValue = -1.0;
    CSimpleSlider::setTag(newTag);
}

CHueSlider::CHueSlider(const CRect& size, IControlListener* listener, int32 tag, int32 iMinPos, int32 iMaxPos,
                       CBitmap* handle, const CPoint& offset, int32 style)
    : CHCLSliderBase(size, listener, tag, iMinPos, iMaxPos, handle, offset, style)
{
    setMax(hue_maximum);
}

void CHueSlider::setTag(int32 newTag)
{
    hue = 0;
    CHCLSliderBase::setTag(newTag);
}

void CHueSlider::valueChanged()
{
    hue = getValue() * full_turn;
    hcl_to_rgb(hue, chroma, luminance, red, green, blue);
    CHorizontalSlider::valueChanged();
    if (chroma == 0 || luminance == 0 || luminance == 100)
        if (auto* view = dynamic_cast<cview_v1*>(getListener()))
            view->refresh_parameters(false);
}

CColor CHueSlider::strip_color(double i, double width) const
{
    double r, g, b;
    // Full chroma fits the cone only at luminance 50, so the strip shows each hue at its
    // strongest.
    hcl_to_rgb(i * full_turn / width, 100, 50, r, g, b);
    return CColor(truncated(std::ceil(r)), truncated(std::ceil(g)), truncated(std::ceil(b)), 255);
}

void CChromaSlider::valueChanged()
{
    // The members first follow the present colour, so that they can serve as fallbacks where a
    // sibling holds nothing.
    refresh_components();
    hue = held_hue(hue);
    chroma = getValue() * 100.0;
    luminance = held_percent(siblingB, luminance);
    double lt = std::clamp(luminance * 1000, 0.0, 100000.0);
    const double ct = std::clamp(chroma * 1000, 0.0, 100000.0);
    // Luminance 90 with chroma 60 gives 80000 + 60000, over the limit, so lt becomes 70000;
    // luminance 10 would become 30000.
    if (2 * std::trunc(std::fabs(lt - 50000)) + ct > 100000)
        lt = lt > 50000 ? 100000 - ct / 2 : ct / 2;
    hcl_to_rgb(hue, ct * 0.001, lt * 0.001, red, green, blue);
    // The members now describe the colour really reached. On grey that sets hue to 0, but the hue
    // sibling's savedValue is untouched and restores the hue once the chroma rises.
    refresh_components();
    CHorizontalSlider::valueChanged();
}

CColor CChromaSlider::strip_color(double i, double width) const
{
    const double stripHue = siblingA && siblingA->owner ? siblingA->owner->getValue() * full_turn : hue;
    double r, g, b;
    hcl_to_rgb(stripHue, i * 100 / width, 50, r, g, b);
    return CColor(truncated(r), truncated(g), truncated(b), 255);
}

void CLumaSlider::valueChanged()
{
    refresh_components();
    hue = held_hue(hue);
    chroma = held_percent(siblingB, chroma);
    luminance = getValue() * 100.0;
    // hcl_to_rgb cuts only its own copy of the chroma; siblingB keeps the full held value for the
    // next move.
    hcl_to_rgb(hue, chroma, luminance, red, green, blue);
    refresh_components();
    CHorizontalSlider::valueChanged();
}

CColor CLumaSlider::strip_color(double i, double width) const
{
    double r, g, b;
    hcl_to_rgb(hue, chroma, i * 100 / width, r, g, b);
    return CColor(truncated(r), truncated(g), truncated(b), 255);
}

} // namespace ov1
