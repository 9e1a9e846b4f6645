#pragma once

// The view: a rectangle in its parent's coordinates that draws itself and takes mouse and key events.
#include "four_cc.h"
#include "vstgui/base.h"
#include "vstgui/bitmap.h"
#include "vstgui/draw_context.h"

#include <map>
#include <string>
#include <vector>

namespace VSTGUI {

class CFrame;
class CViewContainer;

/// Names of view attributes (setAttribute).
using CViewAttributeID = uint32;
/// The tooltip text, with its terminating zero byte.
inline constexpr CViewAttributeID kCViewTooltipAttribute = four_cc("cvtt");

/// A view. Its rectangle (getViewSize) and every mouse position it is handed are in its parent's coordinates.
/// Views are counted by references: a container adopts the reference a view was created with.
class CView : public CBaseObject {
public:
    explicit CView(const CRect& size);
    CView(const CView& other);
    ~CView() override;

    /// Moves or resizes the view (redrawing the old and the new place when `invalid`); the mouseable area
    /// becomes the new rectangle.
    virtual void setViewSize(const CRect& rect, bool invalid = true);
    const CRect& getViewSize() const { return viewSize; }
    CCoord getWidth() const { return viewSize.getWidth(); }
    CCoord getHeight() const { return viewSize.getHeight(); }
    /// Where presses reach the view (parent coordinates); the view's rectangle unless set otherwise.
    virtual void setMouseableArea(const CRect& rect);
    const CRect& getMouseableArea() const { return mouseableArea; }
    /// Whether `where` (parent coordinates) hits the view: inside its mouseable area.
    virtual bool hitTest(const CPoint& where, const CButtonState& buttons = -1);

    virtual void setVisible(bool state);
    /// Shown: the visible flag is set and the alpha value is above 0.
    bool isVisible() const { return visible && alphaValue > 0; }
    bool getVisibleFlag() const { return visible; }
    virtual void setAlphaValue(float alpha);
    float getAlphaValue() const { return alphaValue; }
    /// A view whose mouse is disabled is skipped by hit-testing, as if it were not there.
    virtual void setMouseEnabled(bool state);
    bool getMouseEnabled() const { return mouseEnabled; }
    /// Whether a press may give the view the keyboard focus.
    virtual void setWantsFocus(bool state) { focusWanted = state; }
    bool wantsFocus() const { return focusWanted; }
    /// A press that a transparent view does not handle goes on to the views below it; any other view stops it.
    virtual void setTransparency(bool state) { transparent = state; }
    bool getTransparency() const { return transparent; }

    /// The background picture (one reference taken; the previous one released).
    virtual void setBackground(CBitmap* background);
    CBitmap* getBackground() const { return background; }
    /// The picture draw uses: the background.
    virtual CBitmap* getDrawBackground() const { return background; }

    /// Marks the view to be drawn at the next idle step of its frame.
    virtual void setDirty(bool state = true) { dirty = state; }
    bool isDirty() const { return dirty; }
    /// Redraws the view's whole rectangle at the next paint.
    virtual void invalid() { invalidRect(viewSize); }
    /// Redraws `rect` (parent coordinates) at the next paint.
    virtual void invalidRect(const CRect& rect);

    /// Called when the view enters a tree that hangs on `parent`; false when it already is in one.
    virtual bool attached(CView* parent);
    /// Called when the view leaves its parent.
    virtual bool removed(CView* parent);
    bool isAttached() const { return attachedFlag; }
    CView* getParentView() const { return parentView; }
    CFrame* getFrame() const { return parentFrame; }

    /// Converts a point in this view's parent coordinates into the frame's, and back.
    CPoint& localToFrame(CPoint& point) const;
    CPoint& frameToLocal(CPoint& point) const;
    /// This view's rectangle in the frame's coordinates.
    CRect getVisibleViewSizeInFrame() const;

    bool setAttribute(CViewAttributeID id, uint32 size, const void* data);
    bool getAttributeSize(CViewAttributeID id, uint32& size) const;
    bool getAttribute(CViewAttributeID id, uint32 inSize, void* data, uint32& outSize) const;
    bool removeAttribute(CViewAttributeID id);
    /// The tooltip attribute as text (empty without one).
    std::string getTooltipText() const;

    /// Draws the view: its background picture over its rectangle.
    virtual void draw(CDrawContext* context);
    /// Draws the part `updateRect` (parent coordinates); a view may draw outside its own rectangle.
    virtual void drawRect(CDrawContext* context, const CRect& updateRect);
    virtual bool checkUpdate(const CRect& updateRect) const { return updateRect.rectOverlap(viewSize); }

    /// Mouse events, in parent coordinates. A view that does not take them answers kMouseEventNotImplemented.
    virtual CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons);
    virtual CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons);
    virtual CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons);
    virtual CMouseEventResult onMouseCancel();
    /// The pointer came onto or left the view (the topmost shown, mouse-enabled view under it).
    virtual CMouseEventResult onMouseEntered(CPoint& where, const CButtonState& buttons);
    virtual CMouseEventResult onMouseExited(CPoint& where, const CButtonState& buttons);
    /// A wheel step; true when the view took it.
    virtual bool onWheel(const CPoint& where, const CMouseWheelAxis& axis, const float& distance,
                         const CButtonState& buttons);
    /// Keys reach the view holding the keyboard focus; 1 handled, -1 not.
    virtual int32 onKeyDown(VstKeyCode& key);
    virtual int32 onKeyUp(VstKeyCode& key);
    /// The view got or lost the keyboard focus.
    virtual void takeFocus() {}
    virtual void looseFocus() {}

    CBaseObject* newCopy() const override;

protected:
    friend class CViewContainer;
    friend class CFrame;

    CRect viewSize;
    CRect mouseableArea;

private:
    CView* parentView = nullptr;
    CFrame* parentFrame = nullptr;
    SharedPointer<CBitmap> background;
    std::map<CViewAttributeID, std::vector<uint8>> attributes;
    float alphaValue = 1;
    bool visible = true;
    bool mouseEnabled = true;
    bool focusWanted = false;
    bool transparent = false;
    bool dirty = false;
    bool attachedFlag = false;
};

} // namespace VSTGUI
