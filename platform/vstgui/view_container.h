#pragma once

#include "vstgui/view.h"

#include <vector>

namespace VSTGUI {

/// A view holding other views; its children's rectangles are in its own coordinates (its top-left is 0, 0).
/// Children are drawn in the order added (later ones on top) and hit-tested from the top down.
class CViewContainer : public CView {
public:
    explicit CViewContainer(const CRect& size);
    /// Copies the container with a copy (newCopy) of every child.
    CViewContainer(const CViewContainer& other);
    ~CViewContainer() override;

    /// Adds `view` on top, adopting the reference it was created with; false (the reference stays the
    /// caller's) when it is null or already has a parent.
    virtual bool addView(CView* view);
    /// Adds `view` just below `before` (on top when `before` is not a child).
    virtual bool addView(CView* view, CView* before);
    /// Takes `view` out; with `withForget` its reference is dropped.
    virtual bool removeView(CView* view, bool withForget = true);
    virtual bool removeAll(bool withForget = true);
    /// Moves a child to another place in the drawing order (0 = bottom).
    virtual bool changeViewZOrder(CView* view, uint32 newIndex);
    CView* getView(uint32 index) const;
    uint32 getNbViews() const { return uint32(children.size()); }
    bool isChild(CView* view, bool deep = false) const;
    /// The topmost shown, mouse-enabled child hit at `where` (this container's own coordinates); with `deep`
    /// the deepest view inside nested containers.
    CView* getViewAt(const CPoint& where, bool deep = false) const;

    /// A colour filled under the children (transparent by default).
    virtual void setBackgroundColor(const CColor& color);
    const CColor& getBackgroundColor() const { return backgroundColor; }

    /// Draws the background colour, then the background picture over (0, 0, width, height) through its
    /// draw, then the children that meet `updateRect`.
    void drawRect(CDrawContext* context, const CRect& updateRect) override;
    void draw(CDrawContext* context) override;
    virtual void drawBackgroundRect(CDrawContext* context, const CRect& updateRect);

    /// Presses go to the topmost hit child; one that answers handled receives the moves and the release.
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseCancel() override;
    bool onWheel(const CPoint& where, const CMouseWheelAxis& axis, const float& distance,
                 const CButtonState& buttons) override;

    bool attached(CView* parent) override;
    bool removed(CView* parent) override;
    CBaseObject* newCopy() const override;

    /// Told when a child's rectangle changed.
    virtual void childViewSizeChanged(CView* child, const CRect& oldSize);

protected:
    /// Called by attached after this container joined the tree and before its children do.
    virtual void beforeAttachingChildren() {}
    /// Children in drawing order.
    const std::vector<SharedPointer<CView>>& getChildren() const { return children; }
    /// The child that took the current press, if it asked for the moves and the release.
    CView* getMouseDownView() const { return mouseDownView; }

private:
    std::vector<SharedPointer<CView>> children;
    CColor backgroundColor = kTransparentCColor;
    CView* mouseDownView = nullptr;
};

/// A container that places its children itself (layoutViews): when it is attached (before its children are),
/// when its size changes while attached, and when a child is added, removed or moved in the drawing order
/// while attached.
class CAutoLayoutContainerView : public CViewContainer {
public:
    using CViewContainer::CViewContainer;
    virtual void layoutViews() {}

    void setViewSize(const CRect& rect, bool invalid = true) override;
    bool addView(CView* view) override;
    bool addView(CView* view, CView* before) override;
    bool removeView(CView* view, bool withForget = true) override;
    bool removeAll(bool withForget = true) override;
    bool changeViewZOrder(CView* view, uint32 newIndex) override;

protected:
    void beforeAttachingChildren() override { layoutViews(); }
};

} // namespace VSTGUI
