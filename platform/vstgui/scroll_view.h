#pragma once

// Scrolling. A scroll view shows a window onto its scroll container's content; scrolling moves the content's
// views inside the container. Model:
//  - the content size (container size) is set at construction or by setContainerSize, and follows the size of
//    the container's child whenever the container has exactly one child and that child's rectangle changes;
//  - the visible area is the scroll view less the shown scrollbars (each as wide as the scrollbar width, at
//    the right and at the bottom); with kAutoHideScrollbars a scrollbar shows only while the content is
//    larger than the visible area in its direction;
//  - scroll offset = scrollbar value × (content − visible area) per direction (0 when the content fits);
//    a scrollbar's valueChanged moves every child of the container to that offset;
//  - when the content size follows the child, the offset is read back from the child's place and the
//    scrollbars only change their look: their values are left as they are.
#include "vstgui/control.h"
#include "vstgui/view_container.h"

namespace VSTGUI {

class CScrollView;

/// A scrollbar: a track and a scroller whose place is the value (0 … 1) and whose length is the visible part
/// of the content. Dragging the scroller or pressing the track (a page) changes the value and reports it.
class CScrollbar : public CControl {
public:
    enum ScrollDirection : int32 { kHorizontal, kVertical };

    CScrollbar(const CRect& size, IControlListener* listener, int32 tag, ScrollDirection direction,
               const CRect& scrollSize);
    CScrollbar(const CScrollbar& other);

    ScrollDirection getDirection() const { return direction; }
    /// The content and the visible part of it (lengths along the scrollbar's direction count).
    void setScrollSize(const CRect& size);
    const CRect& getScrollSize() const { return scrollSize; }
    void setVisibleLength(CCoord length);
    CCoord getVisibleLength() const { return visibleLength; }
    void setFrameColor(const CColor& color);
    const CColor& getFrameColor() const { return frameColor; }
    void setScrollerColor(const CColor& color);
    const CColor& getScrollerColor() const { return scrollerColor; }
    void setBackgroundColor(const CColor& color);
    const CColor& getBackgroundColor() const { return backgroundColor; }
    /// Recomputes the scroller from the value and the sizes, and redraws.
    virtual void onVisualChange();
    /// Where the scroller is drawn (parent coordinates).
    CRect getScrollerRect() const;

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseCancel() override;
    bool onWheel(const CPoint& where, const CMouseWheelAxis& axis, const float& distance,
                 const CButtonState& buttons) override;
    CBaseObject* newCopy() const override;

private:
    CCoord trackLength() const;
    CCoord scrollerLength() const;
    CCoord along(const CPoint& p) const { return direction == kHorizontal ? p.x : p.y; }

    ScrollDirection direction;
    CRect scrollSize;
    CCoord visibleLength = 0;
    CColor frameColor = kBlackCColor;
    CColor scrollerColor{127, 127, 127, 255};
    CColor backgroundColor{20, 20, 20, 255};
    CCoord dragStart = 0;
    float dragStartValue = 0;
    bool dragging = false;
};

/// The container inside a scroll view that holds the content views.
class CScrollContainer : public CViewContainer {
public:
    CScrollContainer(const CRect& size, const CRect& containerSize, CScrollView* owner);

    void setContainerSize(const CRect& size);
    const CRect& getContainerSize() const { return containerSize; }
    /// Moves every child so that the content's point `offset` is at the visible area's top-left.
    void setScrollOffset(const CPoint& offset);
    const CPoint& getScrollOffset() const { return offset; }

    void childViewSizeChanged(CView* child, const CRect& oldSize) override;

private:
    friend class CScrollView;
    CRect containerSize;
    CPoint offset;
    CScrollView* owner;
    bool scrolling = false;
};

/// A view that scrolls its content; see the model at the top of this file. addView, removeView and removeAll
/// work on the scroll container (the content); getView and getNbViews on the scroll view's own children.
class CScrollView : public CViewContainer, public IControlListener {
public:
    enum CScrollViewStyle : int32 {
        kHorizontalScrollbar = 1 << 0,
        kVerticalScrollbar = 1 << 1,
        kDontDrawFrame = 1 << 2,
        kAutoHideScrollbars = 1 << 6,
    };

    CScrollView(const CRect& size, const CRect& containerSize, int32 style, CCoord scrollbarWidth = 16,
                CBitmap* background = nullptr);
    CScrollView(const CScrollView& other);
    ~CScrollView() override;

    bool addView(CView* view) override;
    bool addView(CView* view, CView* before) override;
    bool removeView(CView* view, bool withForget = true) override;
    bool removeAll(bool withForget = true) override;

    virtual void setContainerSize(const CRect& size, bool keepVisibleArea = false);
    const CRect& getContainerSize() const;
    CScrollContainer* getScrollContainer() const { return container; }
    /// Null when the style has no such scrollbar.
    CScrollbar* getHorizontalScrollbar() const { return horizontal; }
    CScrollbar* getVerticalScrollbar() const { return vertical; }
    virtual void setScrollbarWidth(CCoord width);
    CCoord getScrollbarWidth() const { return scrollbarWidth; }
    int32 getStyle() const { return style; }
    /// The content's point shown at the visible area's top-left.
    const CPoint& getScrollOffset() const;
    void resetScrollOffset();
    /// Places the scroll container and the scrollbars for the present sizes (values untouched).
    void recalculateSubViews();

    void setViewSize(const CRect& rect, bool invalid = true) override;
    /// A scrollbar's value changed: scroll the content to it.
    void valueChanged(CControl* control) override;
    /// The wheel scrolls vertically (or horizontally for that axis, or without a vertical scrollbar).
    bool onWheel(const CPoint& where, const CMouseWheelAxis& axis, const float& distance,
                 const CButtonState& buttons) override;
    /// Draws the content and the scrollbars, then (without kDontDrawFrame) a 1-unit black frame over them.
    void drawRect(CDrawContext* context, const CRect& updateRect) override;
    CBaseObject* newCopy() const override;

private:
    void build(const CRect& containerSize);

    CScrollContainer* container = nullptr;
    CScrollbar* horizontal = nullptr;
    CScrollbar* vertical = nullptr;
    int32 style;
    CCoord scrollbarWidth;
};

} // namespace VSTGUI
