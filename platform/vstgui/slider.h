#pragma once

#include "vstgui/control.h"

namespace VSTGUI {

/// Slider styles (bits): kLeft puts the minimum at the left end.
enum CSliderStyle : int32 {
    kHorizontal = 1 << 0,
    kVertical = 1 << 1,
    kLeft = 1 << 2,
    kRight = 1 << 3,
    kTop = 1 << 4,
    kBottom = 1 << 5,
};

/// How a left press starts a drag. Touch: only a press on the handle; a press off it is consumed and nothing
/// follows. RelativeTouch: a press anywhere drags from the present value. FreeClick: a press off the handle
/// first jumps the handle's centre under the pointer.
enum class CSliderMode { Touch, RelativeTouch, FreeClick, UseGlobal };

/// A horizontal slider: a handle picture travelling between two positions.
///
/// A drag moves the value by the pointer's horizontal movement, relative (the handle does not jump), in
/// steps ten times finer (setZoomFactor) while the zoom modifier (Shift) is held. It reports beginEdit at the
/// press, valueChanged at each move that changes the value, and endEdit at the release. A left press on the
/// handle (Touch mode) or anywhere (other modes) holding exactly the default-value modifier sets the default
/// value instead. Other buttons are not handled. The wheel moves the value by its increment (one report).
class CHorizontalSlider : public CControl {
public:
    /// `iMinPos` and `iMaxPos` are where the handle's left edge stands at the minimum and at the maximum, in the
    /// coordinates of `size` (they move with the slider); `offset` shifts the background picture.
    CHorizontalSlider(const CRect& size, IControlListener* listener, int32 tag, int32 iMinPos, int32 iMaxPos,
                      CBitmap* handle, CBitmap* background, const CPoint& offset = CPoint(0, 0),
                      const int32 style = kLeft);
    CHorizontalSlider(const CHorizontalSlider& other);

    void setSliderMode(CSliderMode newMode) { mode = newMode; }
    CSliderMode getSliderMode() const { return mode; }
    /// How much finer a drag gets with the zoom modifier (10).
    void setZoomFactor(float factor) { zoomFactor = factor > 0 ? factor : 1; }
    float getZoomFactor() const { return zoomFactor; }
    virtual void setHandle(CBitmap* bitmap);
    CBitmap* getHandle() const { return handle; }
    int32 getStyle() const { return style; }
    /// Where the handle is drawn for the present value (parent coordinates).
    CRect getHandleRect() const;

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseCancel() override;
    bool onWheel(const CPoint& where, const CMouseWheelAxis& axis, const float& distance,
                 const CButtonState& buttons) override;
    CBaseObject* newCopy() const override;

private:
    CCoord travel() const { return maxOffset - minOffset; }

    SharedPointer<CBitmap> handle;
    CPoint offset;
    int32 style;
    CCoord minOffset; ///< handle's left edge at the minimum, from the slider's left edge
    CCoord maxOffset;
    CSliderMode mode = CSliderMode::FreeClick;
    float zoomFactor = 10;
    CCoord lastX = 0;
    float dragValue = 0;
};

} // namespace VSTGUI
