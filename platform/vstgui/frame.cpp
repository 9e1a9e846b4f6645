/*
 * Runs the root of a view tree on one native window. Input comes in through handle_event, which
 * divides device pixels by zoom; presses, moves and keys go to the popup while one is open,
 * otherwise to the observers or hooks and then to the views. Drawing runs the other way:
 * invalidRect gathers areas in device pixels in `pending`, and paint draws them and presents the
 * result. Nothing is dispatched or painted until open has succeeded, and close may delete the
 * frame. focusView and hoverView own nothing, so onViewRemoved has to clear them when their view
 * leaves.
 */
#include "vstgui/frame.h"

#include <algorithm>
#include <cmath>

namespace VSTGUI {

// Owns the cairo region that invalidRect adds to. The region pointer is never null between calls:
// paint replaces it with a fresh empty one right after destroying the old.
struct CFrame::pending_area {
    cairo_region_t* region = cairo_region_create();
    ~pending_area() { cairo_region_destroy(region); }
};

namespace {

// Compares pointers, not contents. Besides refusing double registration, the event methods use it
// to ask whether a listener from their copied list is still registered before they call it.
template <typename T>
bool contains(const std::vector<T*>& list, T* item)
{
    return std::find(list.begin(), list.end(), item) != list.end();
}

const CColor tooltip_back{255, 255, 225, 255};
const CColor tooltip_text{0, 0, 0, 255};

} // namespace

CFrame::CFrame(const CRect& size, void*) : CViewContainer(size), pending(std::make_unique<pending_area>()) {}

CFrame::~CFrame()
{
    // A frame can be deleted without close(), so the timer and the event sink are released here
    // too; either would otherwise keep a pointer to a dead object.
    window_system::stop_timer(this);
    if (window)
        if (auto* b = window_system::current())
            b->set_event_sink(window, nullptr);
    // Children leave while the frame is still whole, so they can tell it.
    removeAll(true);
}

// Refuses a second window while one is held, and a handle the current backend does not know. A
// refused call changes nothing. On success the whole frame is marked, so the first paint covers it
// all.
bool CFrame::open(void* systemWindow, PlatformType)
{
    if (window || !systemWindow)
        return false;
    auto* b = window_system::current();
    if (!b || !b->is_window(systemWindow))
        return false;
    window = systemWindow;
    b->set_event_sink(window, this);
    attached(nullptr);
    invalid();
    return true;
}

bool CFrame::attached(CView*)
{
    // The argument is dropped because the frame is the root: it has no parent to pass on.
    return CViewContainer::attached(nullptr);
}

// Events are cut off and the window forgotten before the views go, so nothing that runs while they
// leave can paint or receive input. Calling it again is harmless to the count, since the frame's
// own reference is dropped just once.
void CFrame::close()
{
    hideTooltip();
    window_system::stop_timer(this);
    if (window)
        if (auto* b = window_system::current())
            b->set_event_sink(window, nullptr);
    window = nullptr;
    focusView = nullptr;
    hoverView = nullptr;
    keyboardHooks.clear();
    mouseObservers.clear();
    closePopup();
    removeAll(true);
    if (isAttached())
        CViewContainer::removed(nullptr);
    // Without this flag a second close() would release a reference that belongs to a caller.
    if (!ownReferenceDropped) {
        ownReferenceDropped = true;
        forget(); // may delete the frame: nothing after this
    }
}

bool CFrame::setZoom(double newZoom)
{
    // Written as a negated comparison so that NaN fails as well as zero and negatives. zoom is a
    // divisor in handle_event and paint, so it must stay positive and finite.
    if (!(newZoom > 0) || !std::isfinite(newZoom))
        return false;
    zoom = newZoom;
    invalid();
    return true;
}

void CFrame::enableTooltips(bool state, uint32 delayTimeInMs)
{
    tooltips = state;
    tooltipDelay = delayTimeInMs;
    if (!state) {
        hideTooltip();
        window_system::stop_timer(this);
    }
}

void CFrame::registerKeyboardHook(IKeyboardHook* hook)
{
    if (hook && !contains(keyboardHooks, hook))
        keyboardHooks.push_back(hook);
}

void CFrame::unregisterKeyboardHook(IKeyboardHook* hook)
{
    // Taking a hook out while a key is being dispatched is allowed: keyDown and keyUp walk a copy
    // and skip entries that are gone from this list.
    std::erase(keyboardHooks, hook);
}

void CFrame::registerMouseObserver(IMouseObserver* observer)
{
    if (observer && !contains(mouseObservers, observer))
        mouseObservers.push_back(observer);
}

void CFrame::unregisterMouseObserver(IMouseObserver* observer)
{
    std::erase(mouseObservers, observer);
}

void CFrame::setFocusView(CView* view)
{
    if (view == focusView)
        return;
    CView* old = focusView;
    // Cleared before looseFocus runs, so code called from there sees no focus holder, and a nested
    // setFocusView(nullptr) returns at once instead of calling looseFocus twice. The reference
    // below keeps the old view alive if losing focus removes it from the tree.
    focusView = nullptr;
    if (old) {
        SharedPointer<CView> keep(old);
        old->looseFocus();
    }
    // A view that is not in this tree cannot hold the focus.
    if (view && view->getFrame() == this) {
        focusView = view;
        view->takeFocus();
    }
}

void CFrame::setCursor(CCursorType type)
{
    // Remembered even without a window, so getCursor answers the last type asked for.
    cursor = type;
    if (!window)
        return;
    if (auto* b = window_system::current()) {
        using window_system::cursor;
        // Indexed by the CCursorType value, so the order here must follow that enum up to
        // kCursorNotAllowed. Values outside the range show the arrow.
        static constexpr cursor shapes[] = {cursor::arrow, cursor::hand, cursor::text, cursor::wait,
                                            cursor::not_allowed};
        b->set_cursor(window, type >= 0 && type <= kCursorNotAllowed ? shapes[type] : cursor::arrow);
    }
}

void CFrame::invalid()
{
    invalidRect(CRect(0, 0, getWidth(), getHeight()));
}

void CFrame::invalidRect(const CRect& rect)
{
    // The negated tests drop empty and inverted rectangles and also NaN sizes.
    if (!(rect.getWidth() > 0) || !(rect.getHeight() > 0))
        return;
    // Rounds outward so that partly covered pixels are redrawn too. At zoom 1.5 a span from 1 to 3
    // units is 1.5 to 4.5 pixels and becomes 1 to 5, a width of 4.
    const double l = std::floor(rect.left * zoom);
    const double t = std::floor(rect.top * zoom);
    const double r = std::ceil(rect.right * zoom);
    const double b = std::ceil(rect.bottom * zoom);
    // Clamping to about a million pixels either way keeps the conversion to int and the width and
    // height subtractions from overflowing; paint later cuts the region down to the surface.
    const double limit = 1 << 20;
    if (!std::isfinite(l + t + r + b))
        return;
    cairo_rectangle_int_t area;
    area.x = int(std::clamp(l, -limit, limit));
    area.y = int(std::clamp(t, -limit, limit));
    area.width = int(std::clamp(r, -limit, limit)) - area.x;
    area.height = int(std::clamp(b, -limit, limit)) - area.y;
    cairo_region_union_rectangle(pending->region, &area);
}

// Turns dirty flags into pending areas, walking the tree from the given view. A hidden view ends
// the walk for its whole subtree. The frame's own flag is passed over, because its invalid() would
// mark the entire window.
void CFrame::markDirtyViews(CView* view)
{
    if (!view->isVisible())
        return;
    if (view->isDirty() && view != this)
        view->invalid();
    if (auto* container = dynamic_cast<CViewContainer*>(view))
        for (uint32 i = 0; i < container->getNbViews(); ++i)
            markDirtyViews(container->getView(i));
}

void CFrame::idle()
{
    if (!window)
        return;
    markDirtyViews(this);
    paint();
}

void CFrame::paint()
{
    auto* b = window_system::current();
    if (!window || !b || !b->is_window(window))
        return;
    cairo_surface_t* surface = b->surface(window);
    if (!surface)
        return;
    const cairo_rectangle_int_t all{0, 0, cairo_image_surface_get_width(surface),
                                    cairo_image_surface_get_height(surface)};
    // Areas outside the surface are discarded here, so an invalidation wholly outside the window
    // causes no drawing and no present.
    cairo_region_intersect_rectangle(pending->region, &all);
    if (cairo_region_is_empty(pending->region))
        return;
    // Views run their own code while drawing and might release the frame; this reference keeps it
    // valid to the end of the method.
    SharedPointer<CFrame> keep(this);
    std::vector<cairo_rectangle_int_t> areas;
    const int count = cairo_region_num_rectangles(pending->region);
    // Each area costs a full pass over the tree, so a region of more than 16 rectangles is drawn
    // once as its bounding box. That repaints some unchanged pixels but bounds the passes.
    if (count > 16) {
        cairo_rectangle_int_t extents;
        cairo_region_get_extents(pending->region, &extents);
        areas.push_back(extents);
    } else {
        for (int i = 0; i < count; ++i) {
            cairo_rectangle_int_t area;
            cairo_region_get_rectangle(pending->region, i, &area);
            areas.push_back(area);
        }
    }
    cairo_rectangle_int_t extents;
    cairo_region_get_extents(pending->region, &extents);
    // Swapped for an empty region before any drawing, so an area invalidated while views draw
    // stays pending for the next paint instead of being wiped with this one.
    cairo_region_destroy(pending->region);
    pending->region = cairo_region_create();
    {
        CDrawContext context(surface, zoom);
        for (const cairo_rectangle_int_t& area : areas) {
            // Back from device pixels to units, as the context scales by zoom. At zoom 2 an area
            // at x 100 with width 50 becomes 50 to 75.
            const CRect update(area.x / zoom, area.y / zoom, (area.x + area.width) / zoom,
                               (area.y + area.height) / zoom);
            // Saved and restored per area, so that one area's clip and drawing settings do not
            // carry over to the next. Within an area the order is tree, popup, tooltip, which puts
            // the tooltip on top.
            context.saveGlobalState();
            context.setClipRect(update);
            // The window's pixels are opaque: what the views leave uncovered is black.
            context.setDrawMode(kAliasing);
            context.setFillColor(kBlackCColor);
            context.drawRect(update, kDrawFilled);
            drawRect(&context, update);
            if (popup && popup->checkUpdate(update))
                popup->drawRect(&context, update);
            if (!shownTooltip.empty() && tooltipRect.rectOverlap(update)) {
                context.setDrawMode(kAliasing);
                context.setFillColor(tooltip_back);
                context.setFrameColor(tooltip_text);
                context.setLineWidth(1);
                context.drawRect(tooltipRect, kDrawFilledAndStroked);
                context.setFont(kNormalFont);
                context.setFontColor(tooltip_text);
                context.drawString(shownTooltip.c_str(), CRect(tooltipRect).inset(4, 0), kLeftText, true);
            }
            context.restoreGlobalState();
        }
    }
    setDirty(false);
    cairo_surface_flush(surface);
    b->present(window, {extents.x, extents.y, extents.x + extents.width, extents.y + extents.height});
}

void CFrame::openPopup(CView* view)
{
    if (popup)
        closePopup();
    // The frame holds a reference to the popup until closePopup. The view is not added as a child,
    // so removeAll does not reach it and close() has to call closePopup itself.
    popup = view;
    if (view) {
        // The popup draws and is hit in the frame's coordinates, outside the tree.
        view->parentView = this;
        view->parentFrame = this;
        hideTooltip();
        invalidRect(view->getViewSize());
    }
}

void CFrame::closePopup()
{
    if (!popup)
        return;
    // The area is read and the back pointers are cleared first, since dropping the reference may
    // delete the view.
    invalidRect(popup->getViewSize());
    popup->parentView = nullptr;
    popup->parentFrame = nullptr;
    popup = nullptr;
}

void CFrame::onViewRemoved(CView* view)
{
    // Just forgets the pointers: the leaving view gets neither looseFocus nor onMouseExited from
    // here.
    if (focusView == view)
        focusView = nullptr;
    if (hoverView == view)
        hoverView = nullptr;
}

void CFrame::platform_frame::setupGenericOptionMenu(bool, GenericOptionMenuTheme* newTheme)
{
    // Option menus of this kit always pop up drawn inside the frame.
    if (newTheme)
        frame.theme = *newTheme;
}

void CFrame::handle_event(const window_system::event& e)
{
    if (!window)
        return;
    // A handler may call close(), which can drop the last reference; the frame must outlive the
    // rest of the switch and the method it called.
    SharedPointer<CFrame> keep(this);
    // For example, at zoom 2 an event at pixel 300, 100 reaches the views as 150, 50.
    const CPoint where(e.x / zoom, e.y / zoom);
    switch (e.type) {
    case window_system::event::mouse_down:
        mouseDown(where, e.buttons);
        break;
    case window_system::event::mouse_up:
        mouseUp(where, e.buttons);
        break;
    case window_system::event::mouse_move:
        mouseMoved(where, e.buttons);
        break;
    case window_system::event::mouse_wheel:
        if (!popup) {
            hideTooltip();
            CViewContainer::onWheel(where, e.axis, e.distance, e.buttons);
        }
        break;
    case window_system::event::mouse_exit:
        hideTooltip();
        // The far-off point lies over no view, so the hovered view gets its exit. During a press
        // the hover is left alone until mouseUp works it out again.
        if (!getMouseDownView())
            updateHover(CPoint(-1e9, -1e9), 0);
        break;
    case window_system::event::key_down:
        keyDown(e.key);
        break;
    case window_system::event::key_up:
        keyUp(e.key);
        break;
    case window_system::event::focus_lost:
        // The release may go to another window once focus is lost, so a running press is cancelled
        // rather than left waiting.
        if (getMouseDownView())
            CViewContainer::onMouseCancel();
        break;
    case window_system::event::expose:
        invalidRect(CRect(e.area.left / zoom, e.area.top / zoom, e.area.right / zoom, e.area.bottom / zoom));
        break;
    case window_system::event::close_request:
        break;
    }
}

void CFrame::window_destroyed()
{
    window_system::stop_timer(this);
    // The views, focus and hooks stay as they are; with a null window, paint and handle_event
    // return early and a later close() skips the sink.
    window = nullptr;
}

void CFrame::mouseDown(const CPoint& where, const CButtonState& buttons)
{
    hideTooltip();
    lastMouse = where;
    if (popup) {
        SharedPointer<CView> keep(popup);
        CPoint at = where;
        popup->onMouseDown(at, buttons);
        return;
    }
    // Observers may register or unregister from inside their callback. The loop walks a copy, and
    // the check against the live list skips one that was removed meanwhile and may already be
    // deleted.
    const auto observers = mouseObservers;
    for (IMouseObserver* observer : observers)
        if (contains(mouseObservers, observer) && observer->onMouseDown(this, where, buttons) == kMouseEventHandled)
            return;
    // A press outside the focused view takes its focus away before the press is delivered, so
    // looseFocus has finished by the time another view reacts.
    if (focusView && !focusView->getVisibleViewSizeInFrame().pointInside(where))
        setFocusView(nullptr);
    CPoint at = where;
    CViewContainer::onMouseDown(at, buttons);
}

void CFrame::mouseMoved(const CPoint& where, const CButtonState& buttons)
{
    // A move reported at an unchanged position leaves a shown tooltip standing.
    if (where != lastMouse)
        hideTooltip();
    lastMouse = where;
    if (popup) {
        SharedPointer<CView> keep(popup);
        CPoint at = where;
        popup->onMouseMoved(at, buttons);
        return;
    }
    const auto observers = mouseObservers;
    for (IMouseObserver* observer : observers)
        if (contains(mouseObservers, observer) && observer->onMouseMoved(this, where, buttons) == kMouseEventHandled)
            return;
    CPoint at = where;
    // While a button is held, moves go to the pressed view's chain alone; hover changes and
    // tooltips wait until the release.
    if (getMouseDownView()) {
        CViewContainer::onMouseMoved(at, buttons);
        return;
    }
    updateHover(where, buttons);
    CViewContainer::onMouseMoved(at, buttons);
    if (tooltips && hoverView && !hoverView->getTooltipText().empty())
        window_system::start_timer(this, tooltipDelay);
}

void CFrame::mouseUp(const CPoint& where, const CButtonState& buttons)
{
    lastMouse = where;
    if (popup) {
        SharedPointer<CView> keep(popup);
        CPoint at = where;
        popup->onMouseUp(at, buttons);
        return;
    }
    CPoint at = where;
    if (getMouseDownView())
        CViewContainer::onMouseUp(at, buttons);
    // Hover was frozen during the press, so the view now under the pointer gets its enter here.
    updateHover(where, 0);
}

void CFrame::updateHover(const CPoint& where, const CButtonState& buttons)
{
    CView* now = getViewAt(where, true);
    if (now == hoverView)
        return;
    SharedPointer<CView> old(hoverView);
    SharedPointer<CView> entered(now);
    // Set before the callbacks, so nested calls see the new state. An exit handler may remove the
    // entered view or move the hover again, which is why the enter is sent only if hoverView still
    // matches.
    hoverView = now;
    if (old && old->getFrame() == this) {
        CPoint at = where;
        old->frameToLocal(at);
        old->onMouseExited(at, buttons);
        for (IMouseObserver* observer : std::vector(mouseObservers))
            observer->onMouseExited(old, this);
    }
    if (entered && entered->getFrame() == this && hoverView == entered.get()) {
        CPoint at = where;
        entered->frameToLocal(at);
        entered->onMouseEntered(at, buttons);
        for (IMouseObserver* observer : std::vector(mouseObservers))
            observer->onMouseEntered(entered, this);
    }
}

void CFrame::keyDown(VstKeyCode key)
{
    if (popup) {
        SharedPointer<CView> keep(popup);
        popup->onKeyDown(key);
        return;
    }
    const auto hooks = keyboardHooks;
    // An answer of -1 passes the key on; any other value ends it before the later hooks and the
    // focused view.
    for (IKeyboardHook* hook : hooks)
        if (contains(keyboardHooks, hook) && hook->onKeyDown(key, this) != -1)
            return;
    if (focusView) {
        SharedPointer<CView> keep(focusView);
        focusView->onKeyDown(key);
    }
}

void CFrame::keyUp(VstKeyCode key)
{
    if (popup) {
        SharedPointer<CView> keep(popup);
        popup->onKeyUp(key);
        return;
    }
    const auto hooks = keyboardHooks;
    for (IKeyboardHook* hook : hooks)
        if (contains(keyboardHooks, hook) && hook->onKeyUp(key, this) != -1)
            return;
    if (focusView) {
        SharedPointer<CView> keep(focusView);
        focusView->onKeyUp(key);
    }
}

void CFrame::timer_fired()
{
    // Makes the timer one-shot. The state is checked again because the pointer, popup or tooltip
    // setting may have changed during the delay.
    window_system::stop_timer(this);
    if (!tooltips || !hoverView || popup || getMouseDownView())
        return;
    const std::string text = hoverView->getTooltipText();
    if (text.empty())
        return;
    const double width = measureStringWidth(kNormalFont, text.c_str());
    // The extra 8 units are the 4-unit margins that paint leaves on either side of the text; a
    // width of 50.3 gives a box of 59.
    CRect box(0, 0, std::ceil(width) + 8, 18);
    box.moveTo(lastMouse.x, lastMouse.y + 20);
    // Kept inside the frame.
    if (box.right > getWidth())
        box.offset(getWidth() - box.right, 0);
    // Too low means flipping above the pointer. With height 100 and the pointer at y 90, the box
    // spans 110 to 128 and moves by 90 - 4 - 128 = -42, to 68 to 86.
    if (box.bottom > getHeight())
        box.offset(0, lastMouse.y - 4 - box.bottom);
    // Comes after the right-edge shift, so text wider than the frame keeps its beginning visible.
    if (box.left < 0)
        box.offset(-box.left, 0);
    shownTooltip = text;
    tooltipRect = box;
    invalidRect(box);
}

void CFrame::hideTooltip()
{
    if (shownTooltip.empty())
        return;
    invalidRect(tooltipRect);
    // The empty text is what marks the tooltip as hidden, for paint and for getShownTooltip.
    shownTooltip.clear();
}

} // namespace VSTGUI
