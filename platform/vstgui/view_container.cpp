/*
 * Keeps an ordered list of child views and carries drawing, mouse events and tree changes down to
 * them. Points and update rectangles arrive in the parent's coordinates and are shifted by the
 * container's top-left before a child sees them. Drawing walks the list from the front, while
 * presses and wheel steps walk it from the back, so the child drawn last is asked first. A child
 * that handles a press is remembered and gets the moves until the release, a cancel or a removal.
 * The auto-layout class runs the base operation first and then, while attached, places its
 * children again.
 */
#include "vstgui/view_container.h"

#include "vstgui/frame.h"

#include <algorithm>

namespace VSTGUI {

CViewContainer::CViewContainer(const CRect& size) : CView(size)
{
    // Presses on empty parts of a container stop there.
    setTransparency(false);
}

CViewContainer::CViewContainer(const CViewContainer& other) : CView(other), backgroundColor(other.backgroundColor)
{
    // The copies join a container that is not attached yet, so they enter the tree later, through
    // its attached call.
    for (const auto& child : other.children)
        if (auto* copy = dynamic_cast<CView*>(child->newCopy()))
            addView(copy);
}

CViewContainer::~CViewContainer()
{
    // Clears the parent link of children that something else still references and that outlive the
    // container.
    removeAll(true);
}

bool CViewContainer::addView(CView* view)
{
    return addView(view, nullptr);
}

bool CViewContainer::addView(CView* view, CView* before)
{
    if (!view || view->getParentView() || view == this)
        return false;
    // A null or unknown `before` matches no child and yields end(), so the view lands on top. With
    // [a, b], adding v before b gives [a, v, b].
    auto at = std::find_if(children.begin(), children.end(), [&](const auto& c) { return c.get() == before; });
    children.insert(at, SharedPointer<CView>(view, false));
    // Outside the tree just the link is set: it stops the view from being added to a second
    // container, and attached does the rest later.
    if (isAttached())
        view->attached(this);
    else
        view->parentView = this;
    view->invalid();
    return true;
}

bool CViewContainer::removeView(CView* view, bool withForget)
{
    auto at = std::find_if(children.begin(), children.end(), [&](const auto& c) { return c.get() == view; });
    if (at == children.end())
        return false;
    if (mouseDownView == view)
        mouseDownView = nullptr;
    view->invalid();
    if (view->isAttached())
        view->removed(this);
    view->parentView = nullptr;
    // Holds the child while its slot is erased. The held reference is dropped on return, so
    // without withForget the extra remember() leaves one for the caller.
    SharedPointer<CView> held = std::move(*at);
    children.erase(at);
    if (!withForget)
        held.get()->remember();
    return true;
}

bool CViewContainer::removeAll(bool withForget)
{
    mouseDownView = nullptr;
    while (!children.empty())
        removeView(children.back().get(), withForget);
    return true;
}

bool CViewContainer::changeViewZOrder(CView* view, uint32 newIndex)
{
    auto at = std::find_if(children.begin(), children.end(), [&](const auto& c) { return c.get() == view; });
    // The index is checked against the list with the view still in it, so after the erase it
    // reaches end() at most. Moving a to 2 in [a, b, c] goes through [b, c] to [b, c, a].
    if (at == children.end() || newIndex >= children.size())
        return false;
    SharedPointer<CView> held = std::move(*at);
    children.erase(at);
    children.insert(children.begin() + newIndex, std::move(held));
    view->invalid();
    return true;
}

CView* CViewContainer::getView(uint32 index) const
{
    return index < children.size() ? children[index].get() : nullptr;
}

bool CViewContainer::isChild(CView* view, bool deep) const
{
    for (const auto& child : children) {
        if (child.get() == view)
            return true;
        if (deep)
            if (auto* container = dynamic_cast<CViewContainer*>(child.get()); container && container->isChild(view, true))
                return true;
    }
    return false;
}

CView* CViewContainer::getViewAt(const CPoint& where, bool deep) const
{
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        CView* child = it->get();
        if (!child->isVisible() || !child->getMouseEnabled() || !child->hitTest(where))
            continue;
        // A container whose children are all missed is itself the hit. The point is shifted for
        // the search inside: (15, 25) over a child at (10, 20) becomes (5, 5).
        if (deep)
            if (auto* container = dynamic_cast<CViewContainer*>(child)) {
                CPoint inner = where;
                inner.offset(-child->getViewSize().left, -child->getViewSize().top);
                if (CView* found = container->getViewAt(inner, true))
                    return found;
            }
        return child;
    }
    return nullptr;
}

void CViewContainer::setBackgroundColor(const CColor& color)
{
    backgroundColor = color;
    setDirty(true);
}

void CViewContainer::draw(CDrawContext* context)
{
    drawRect(context, viewSize);
}

void CViewContainer::drawBackgroundRect(CDrawContext* context, const CRect&)
{
    const CRect own(0, 0, viewSize.getWidth(), viewSize.getHeight());
    if (backgroundColor.alpha > 0) {
        context->setDrawMode(kAliasing);
        context->setFillColor(backgroundColor);
        context->drawRect(own, kDrawFilled);
    }
    if (CBitmap* bitmap = getDrawBackground())
        bitmap->draw(context, own);
}

void CViewContainer::drawRect(CDrawContext* context, const CRect& updateRect)
{
    CRect local = updateRect;
    // For a container 100 by 50 at (10, 20), an update of (0, 0, 30, 40) is cut to (10, 20, 30,
    // 40) and shifted to (0, 0, 20, 20). The clip is set after the translation and so uses the
    // same local coordinates.
    local.bound(viewSize);
    if (local.isEmpty())
        return;
    local.offset(-viewSize.left, -viewSize.top);
    context->saveGlobalState();
    CDrawContext::Transform transform(*context, CGraphicsTransform().translate(viewSize.left, viewSize.top));
    context->setClipRect(local);
    drawBackgroundRect(context, local);
    // Children may change the list while drawing (rarely); draw from a copy.
    const auto drawn = children;
    for (const auto& child : drawn) {
        if (!child->isVisible() || !child->checkUpdate(local))
            continue;
        const float alpha = child->getAlphaValue();
        // The child is drawn into a group of its own and blended once, so its overlapping parts do
        // not show through one another.
        if (alpha < 1) {
            cairo_push_group(context->getCairo());
            child->drawRect(context, local);
            cairo_pop_group_to_source(context->getCairo());
            cairo_paint_with_alpha(context->getCairo(), alpha);
        } else {
            child->drawRect(context, local);
        }
        child->setDirty(false);
    }
    context->restoreGlobalState();
}

CMouseEventResult CViewContainer::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    CPoint local = where;
    local.offset(-viewSize.left, -viewSize.top);
    // The copy holds references to the children, so a handler that adds or removes views does not
    // disturb this walk.
    const auto candidates = children;
    for (auto it = candidates.rbegin(); it != candidates.rend(); ++it) {
        CView* child = it->get();
        if (!child->isVisible() || !child->getMouseEnabled() || !child->hitTest(local, buttons))
            continue;
        CPoint at = local;
        const CMouseEventResult result = child->onMouseDown(at, buttons);
        if (result == kMouseEventHandled) {
            mouseDownView = child;
            return result;
        }
        if (result == kMouseDownEventHandledButDontNeedMovedOrUpEvents)
            return result;
        if (!child->getTransparency())
            return kMouseEventNotHandled;
    }
    return kMouseEventNotHandled;
}

CMouseEventResult CViewContainer::onMouseUp(CPoint& where, const CButtonState& buttons)
{
    CView* target = mouseDownView;
    if (!target)
        return kMouseEventNotHandled;
    // Cleared before the call, so the press is already over if the handler changes the container;
    // `keep` holds the target should it be removed meanwhile.
    mouseDownView = nullptr;
    CPoint local = where;
    local.offset(-viewSize.left, -viewSize.top);
    SharedPointer<CView> keep(target);
    return target->onMouseUp(local, buttons);
}

CMouseEventResult CViewContainer::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    CPoint local = where;
    local.offset(-viewSize.left, -viewSize.top);
    if (CView* target = mouseDownView) {
        SharedPointer<CView> keep(target);
        return target->onMouseMoved(local, buttons);
    }
    if (CView* under = getViewAt(local)) {
        SharedPointer<CView> keep(under);
        return under->onMouseMoved(local, buttons);
    }
    return kMouseEventNotHandled;
}

CMouseEventResult CViewContainer::onMouseCancel()
{
    CView* target = mouseDownView;
    mouseDownView = nullptr;
    if (!target)
        return kMouseEventNotHandled;
    SharedPointer<CView> keep(target);
    return target->onMouseCancel();
}

bool CViewContainer::onWheel(const CPoint& where, const CMouseWheelAxis& axis, const float& distance,
                             const CButtonState& buttons)
{
    CPoint local = where;
    local.offset(-viewSize.left, -viewSize.top);
    const auto candidates = children;
    for (auto it = candidates.rbegin(); it != candidates.rend(); ++it) {
        CView* child = it->get();
        if (!child->isVisible() || !child->getMouseEnabled() || !child->hitTest(local, buttons))
            continue;
        if (child->onWheel(local, axis, distance, buttons))
            return true;
        if (!child->getTransparency())
            return false;
    }
    return false;
}

bool CViewContainer::attached(CView* parent)
{
    // The base runs first because a child's attached reads the frame from this container.
    if (!CView::attached(parent))
        return false;
    beforeAttachingChildren();
    const auto attaching = children;
    for (const auto& child : attaching)
        if (child->getParentView() == this || !child->getParentView()) {
            child->parentView = nullptr;
            child->attached(this);
        }
    return true;
}

bool CViewContainer::removed(CView* parent)
{
    if (!isAttached())
        return false;
    mouseDownView = nullptr;
    // Children leave while this container is still in the tree, since their last redraw request
    // walks up through it.
    const auto removing = children;
    for (const auto& child : removing) {
        if (child->isAttached())
            child->removed(this);
        // removed cleared the link, but the child stays in the list and still belongs here.
        child->parentView = this;
    }
    return CView::removed(parent);
}

CBaseObject* CViewContainer::newCopy() const
{
    return new CViewContainer(*this);
}

void CViewContainer::childViewSizeChanged(CView*, const CRect&) {}

bool CAutoLayoutContainerView::addView(CView* view)
{
    return addView(view, nullptr);
}

bool CAutoLayoutContainerView::addView(CView* view, CView* before)
{
    const bool added = CViewContainer::addView(view, before);
    if (added && isAttached())
        layoutViews();
    return added;
}

bool CAutoLayoutContainerView::removeView(CView* view, bool withForget)
{
    const bool removedView = CViewContainer::removeView(view, withForget);
    if (removedView && isAttached())
        layoutViews();
    return removedView;
}

bool CAutoLayoutContainerView::removeAll(bool withForget)
{
    // Read first, as the list is empty afterwards. The base empties it through the virtual
    // removeView, so an attached container also lays out after each child taken out.
    const bool any = getNbViews() > 0;
    CViewContainer::removeAll(withForget);
    if (any && isAttached())
        layoutViews();
    return true;
}

bool CAutoLayoutContainerView::changeViewZOrder(CView* view, uint32 newIndex)
{
    const bool moved = CViewContainer::changeViewZOrder(view, newIndex);
    if (moved && isAttached())
        layoutViews();
    return moved;
}

void CAutoLayoutContainerView::setViewSize(const CRect& rect, bool invalid)
{
    // Compared before the base call overwrites the old rectangle; the layout then sees the new
    // one. A move without a resize lays out again too.
    const bool changed = rect != getViewSize();
    CViewContainer::setViewSize(rect, invalid);
    if (changed && isAttached())
        layoutViews();
}

} // namespace VSTGUI
