#pragma once

// The preview's scroll view: zoom by wheel and keys, panning with the left button, and the eyedropper's pick
// mode with a magnifier of the 5 × 5 pixels under the cursor.
#include "vstgui/vstgui.h"

namespace ov1 {

/// What the scroll view needs of its content beyond a view.
class COVScrollViewContentView {
public:
    /// The content's natural rectangle at zoom 1: (0, 0, width, height).
    virtual VSTGUI::CRect getContentRect() = 0;
    /// False while the eyedropper picks, true otherwise.
    virtual void setDisplayTransform(bool on) = 0;

protected:
    ~COVScrollViewContentView() = default;
};

class COVScrollView : public VSTGUI::CScrollView, public VSTGUI::IKeyboardHook {
public:
    COVScrollView(const VSTGUI::CRect& size, const VSTGUI::CRect& containerSize, VSTGUI::int32 style);
    COVScrollView(const COVScrollView& other);

    /// Sizes and places the content for `zoom`: centred while it fits, else keeping its scroll fraction.
    void applyZoom();
    void setPickMode(bool on);
    /// (−1, −1) hides the magnifier.
    void setPickPosition(const VSTGUI::CPoint& p);

    void drawRect(VSTGUI::CDrawContext* context, const VSTGUI::CRect& updateRect) override;
    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseMoved(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseUp(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    /// Zooms around the cursor whatever the axis; never scrolls.
    bool onWheel(const VSTGUI::CPoint& where, const VSTGUI::CMouseWheelAxis& axis, const float& distance,
                 const VSTGUI::CButtonState& buttons) override;
    void setViewSize(const VSTGUI::CRect& rect, bool invalid = true) override;
    bool attached(VSTGUI::CView* parent) override;
    bool removed(VSTGUI::CView* parent) override;
    /// The view's own key calls (those of a focus view) stay visible beside the keyboard hook's below.
    using VSTGUI::CScrollView::onKeyDown;
    using VSTGUI::CScrollView::onKeyUp;
    /// Ctrl + "+", "-", "0" (fit) and Ctrl + Alt + "0" (1 : 1), keypad included; 1 when handled, else −1.
    VSTGUI::int32 onKeyDown(const VSTGUI::VstKeyCode& code, VSTGUI::CFrame* frame) override;
    VSTGUI::int32 onKeyUp(const VSTGUI::VstKeyCode&, VSTGUI::CFrame*) override { return -1; }
    VSTGUI::CBaseObject* newCopy() const override { return new COVScrollView(*this); }

    /// The content view (the scroll container's first child), or null.
    VSTGUI::CView* content() const;

    VSTGUI::CPoint pickPosition{-1, -1};
    double zoom = 0;
    VSTGUI::CPoint lastPickPosition{-1, -1};
    VSTGUI::CColor pickColor{255, 255, 255, 255};
    float savedHorizontalValue = 0.5f;
    float savedVerticalValue = 0.5f;
    float dragStartHorizontalValue = 0;
    float dragStartVerticalValue = 0;
    VSTGUI::CPoint dragStartPoint{0, 0};
    bool pickMode = false;
    VSTGUI::SharedPointer<VSTGUI::COffscreenContext> pickContext;

private:
    /// Sets a scrollbar's value and scrolls to it.
    static void scroll_to(VSTGUI::CScrollbar* bar, float value);
    static float value_of(const VSTGUI::CScrollbar* bar) { return bar ? bar->getValue() : 0.f; }

    bool panning = false;
};

} // namespace ov1
