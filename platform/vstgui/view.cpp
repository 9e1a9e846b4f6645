/*
 * Gives a view its base behaviour: rectangle and flags, a place in the view tree, byte attributes,
 * and default answers to drawing and events. Changes of appearance ask the frame for a redraw
 * through invalidRect, set the dirty flag, or do both. The redraw path relies on the parent and
 * frame links, which attached sets and removed clears, so requests made outside that span are
 * dropped. The shared fonts and the timer message name are defined here too.
 */
#include "vstgui/view.h"

#include "vstgui/frame.h"

#include <cstring>

namespace VSTGUI {

const IdStringPtr kMsgTimer = "timer";

namespace {
CFontDesc normal_font("Arial", 12, kNormalFace);
CFontDesc normal_font_bold("Arial", 12, kBoldFace);
} // namespace

// Never released: the statics hold their first reference for the module's life.
const CFontRef kNormalFont = &normal_font;
const CFontRef kNormalFontBold = &normal_font_bold;

CMessageResult CBaseObject::notify(CBaseObject*, IdStringPtr)
{
    return kMessageUnknown;
}

CView::CView(const CRect& size) : viewSize(size), mouseableArea(size) {}

// The copy shares the background picture but starts outside the tree: the parent links and the
// attached and dirty flags keep their defaults.
CView::CView(const CView& other)
    : CBaseObject(other), viewSize(other.viewSize), mouseableArea(other.mouseableArea), background(other.background),
      attributes(other.attributes), alphaValue(other.alphaValue), visible(other.visible),
      mouseEnabled(other.mouseEnabled), focusWanted(other.focusWanted), transparent(other.transparent)
{
}

CView::~CView() = default;

void CView::setViewSize(const CRect& rect, bool doInvalid)
{
    // An equal rectangle returns here, so a mouseable area set apart from it is kept.
    if (rect == viewSize)
        return;
    // invalid() reads viewSize, so the old place is marked before the change and the new place
    // after it.
    if (doInvalid)
        invalid();
    const CRect old = viewSize;
    viewSize = rect;
    mouseableArea = rect;
    if (doInvalid) {
        invalid();
        setDirty(true);
    }
    // The parent link is also set in a detached container, so that container is told as well.
    if (auto* container = dynamic_cast<CViewContainer*>(parentView))
        container->childViewSizeChanged(this, old);
}

void CView::setMouseableArea(const CRect& rect)
{
    mouseableArea = rect;
}

bool CView::hitTest(const CPoint& where, const CButtonState&)
{
    return mouseableArea.pointInside(where);
}

void CView::setVisible(bool state)
{
    if (visible == state)
        return;
    // Drawn or not, the area changes.
    if (visible)
        invalid();
    visible = state;
    if (visible) {
        invalid();
        setDirty(true);
    }
}

void CView::setAlphaValue(float alpha)
{
    if (alphaValue == alpha)
        return;
    alphaValue = alpha;
    invalid();
}

void CView::setMouseEnabled(bool state)
{
    mouseEnabled = state;
}

void CView::setBackground(CBitmap* bitmap)
{
    background = bitmap;
    setDirty(true);
}

void CView::invalidRect(const CRect& rect)
{
    if (!parentFrame || !parentView)
        return;
    CRect inFrame = rect;
    CPoint topLeft = inFrame.getTopLeft();
    localToFrame(topLeft);
    inFrame.moveTo(topLeft);
    parentFrame->invalidRect(inFrame);
}

// The frame is read from the parent, so a parent must be attached before its children.
bool CView::attached(CView* parent)
{
    if (attachedFlag)
        return false;
    parentView = parent;
    // A frame is the root of its own tree.
    parentFrame = parent ? parent->getFrame() : dynamic_cast<CFrame*>(this);
    attachedFlag = true;
    invalid();
    return true;
}

bool CView::removed(CView*)
{
    if (!attachedFlag)
        return false;
    // The area is marked and the frame told before the links are cleared, because invalidRect
    // needs both parentView and parentFrame.
    invalid();
    if (parentFrame)
        parentFrame->onViewRemoved(this);
    parentView = nullptr;
    parentFrame = nullptr;
    attachedFlag = false;
    return true;
}

CPoint& CView::localToFrame(CPoint& point) const
{
    // Adds the top-left of the parents in between and stops at the root, whose own offset is left
    // out. A view at (5, 5) in a container at (10, 20) of the frame gives (15, 25).
    for (const CView* p = parentView; p && p->parentView; p = p->parentView)
        point.offset(p->viewSize.left, p->viewSize.top);
    return point;
}

CPoint& CView::frameToLocal(CPoint& point) const
{
    for (const CView* p = parentView; p && p->parentView; p = p->parentView)
        point.offset(-p->viewSize.left, -p->viewSize.top);
    return point;
}

CRect CView::getVisibleViewSizeInFrame() const
{
    CRect rect = viewSize;
    CPoint topLeft = rect.getTopLeft();
    localToFrame(topLeft);
    return rect.moveTo(topLeft);
}

bool CView::setAttribute(CViewAttributeID id, uint32 size, const void* data)
{
    // A size of 0 with null data is accepted and stores an empty attribute, which is still found
    // later.
    if (size > 0 && !data)
        return false;
    const auto* bytes = static_cast<const uint8*>(data);
    attributes[id].assign(bytes, bytes + size);
    return true;
}

bool CView::getAttributeSize(CViewAttributeID id, uint32& size) const
{
    auto it = attributes.find(id);
    if (it == attributes.end())
        return false;
    size = uint32(it->second.size());
    return true;
}

bool CView::getAttribute(CViewAttributeID id, uint32 inSize, void* data, uint32& outSize) const
{
    auto it = attributes.find(id);
    // The value is copied whole or not at all: a 3-byte buffer for a 4-byte value returns false
    // and leaves outSize as it was. Null data passes for an empty value.
    if (it == attributes.end() || inSize < it->second.size() || (!data && !it->second.empty()))
        return false;
    if (!it->second.empty())
        std::memcpy(data, it->second.data(), it->second.size());
    outSize = uint32(it->second.size());
    return true;
}

bool CView::removeAttribute(CViewAttributeID id)
{
    return attributes.erase(id) > 0;
}

std::string CView::getTooltipText() const
{
    auto it = attributes.find(kCViewTooltipAttribute);
    if (it == attributes.end())
        return {};
    const auto& bytes = it->second;
    std::string text(bytes.begin(), bytes.end());
    // The attribute carries its terminating zero.
    if (const size_t end = text.find('\0'); end != std::string::npos)
        text.resize(end);
    return text;
}

void CView::draw(CDrawContext* context)
{
    if (CBitmap* bitmap = getDrawBackground())
        bitmap->draw(context, viewSize);
    setDirty(false);
}

// The base view ignores the update rectangle and draws itself whole; a container limits the result
// by the clip it sets.
void CView::drawRect(CDrawContext* context, const CRect&)
{
    draw(context);
}

CMouseEventResult CView::onMouseDown(CPoint&, const CButtonState&)
{
    return kMouseEventNotImplemented;
}

CMouseEventResult CView::onMouseUp(CPoint&, const CButtonState&)
{
    return kMouseEventNotImplemented;
}

CMouseEventResult CView::onMouseMoved(CPoint&, const CButtonState&)
{
    return kMouseEventNotImplemented;
}

CMouseEventResult CView::onMouseCancel()
{
    return kMouseEventNotImplemented;
}

CMouseEventResult CView::onMouseEntered(CPoint&, const CButtonState&)
{
    return kMouseEventNotImplemented;
}

CMouseEventResult CView::onMouseExited(CPoint&, const CButtonState&)
{
    return kMouseEventNotImplemented;
}

bool CView::onWheel(const CPoint&, const CMouseWheelAxis&, const float&, const CButtonState&)
{
    return false;
}

int32 CView::onKeyDown(VstKeyCode&)
{
    return -1;
}

int32 CView::onKeyUp(VstKeyCode&)
{
    return -1;
}

CBaseObject* CView::newCopy() const
{
    return new CView(*this);
}

} // namespace VSTGUI
