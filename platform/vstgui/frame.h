#pragma once

// The frame: the root of a view tree, opened on a native window. It turns the window's events into view
// events, draws the views into the window, and holds the keyboard focus, the hooks and the observers.
#include "vstgui/view_container.h"
#include "vstgui/window_system.h"

#include <functional>
#include <memory>
#include <vector>

namespace VSTGUI {

class CFrame;

/// Sees the frame's mouse events before its views. A press or a move it answers kMouseEventHandled for ends
/// there; any other answer lets the event go on.
class IMouseObserver {
public:
    virtual ~IMouseObserver() = default;
    virtual void onMouseEntered(CView* view, CFrame* frame) = 0;
    virtual void onMouseExited(CView* view, CFrame* frame) = 0;
    /// `where` in the frame's coordinates.
    virtual CMouseEventResult onMouseMoved(CFrame* frame, const CPoint& where, const CButtonState& buttons) = 0;
    virtual CMouseEventResult onMouseDown(CFrame* frame, const CPoint& where, const CButtonState& buttons) = 0;
};

/// Sees the frame's keys before the focused view, in the order of registration: 1 handled (the key ends
/// there), -1 passes it on.
class IKeyboardHook {
public:
    virtual ~IKeyboardHook() = default;
    virtual int32 onKeyDown(const VstKeyCode& code, CFrame* frame) = 0;
    virtual int32 onKeyUp(const VstKeyCode& code, CFrame* frame) = 0;
};

/// How the frame's option menus pop up: drawn inside the frame with these colours and this font.
struct GenericOptionMenuTheme {
    SharedPointer<CFontDesc> font = kNormalFont;
    CColor backgroundColor{30, 30, 30, 255};
    CColor selectedBackgroundColor{200, 200, 200, 255};
    CColor textColor{255, 255, 255, 255};
    CColor selectedTextColor{0, 0, 0, 255};
    CColor disabledTextColor{150, 150, 150, 255};
    CColor titleTextColor{150, 150, 150, 255};
    CColor separatorColor{150, 150, 150, 255};
    CPoint inset{5, 5};
    /// Kept for callers; the popup opens and closes without animation.
    uint32 menuAnimationTime = 240;
};

/// The frame's tie to its native window.
class IPlatformFrame {
public:
    virtual ~IPlatformFrame() = default;
    /// Keeps a copy of `theme` (when given) for every option menu of the frame.
    virtual void setupGenericOptionMenu(bool use, GenericOptionMenuTheme* theme = nullptr) = 0;
};

enum PlatformType : int32 { kDefaultNative = 0 };

/// The root view. It starts with one reference of its own, which close() drops: hold it as
/// SharedPointer<CFrame>(new CFrame(...)), which takes a second. It survives its window: once the window is
/// gone it draws nothing and gets no events, and close() still works.
class CFrame : public CViewContainer, private window_system::event_sink, private window_system::timer_client {
public:
    /// A frame of `size` units; the editor argument is not used (pass null).
    CFrame(const CRect& size, void* editor = nullptr);
    ~CFrame() override;

    /// Opens the frame on a live native window of the module's display; false without one.
    bool open(void* systemWindow, PlatformType platformType = kDefaultNative);
    /// Takes every view out, lets go of the window and drops the frame's own reference (once).
    void close();
    bool isOpen() const { return window != nullptr; }
    /// The native window while it lives, else null.
    void* getSystemWindow() const { return window; }

    /// Device pixels per unit: all drawing is scaled by it, event positions divided by it.
    bool setZoom(double zoom);
    double getZoom() const { return zoom; }

    void enableTooltips(bool state, uint32 delayTimeInMs = 1000);
    bool tooltipsEnabled() const { return tooltips; }
    uint32 getTooltipDelay() const { return tooltipDelay; }
    /// The tooltip shown at the moment, empty when none.
    const std::string& getShownTooltip() const { return shownTooltip; }

    void registerKeyboardHook(IKeyboardHook* hook);
    void unregisterKeyboardHook(IKeyboardHook* hook);
    void registerMouseObserver(IMouseObserver* observer);
    void unregisterMouseObserver(IMouseObserver* observer);

    /// The view holding the keyboard focus (a text edit while it edits), or null.
    CView* getFocusView() const { return focusView; }
    /// Moves the focus: the old view's looseFocus, then the new one's takeFocus.
    void setFocusView(CView* view);

    void setCursor(CCursorType type);
    CCursorType getCursor() const { return cursor; }

    /// Draws the views marked dirty and every area asked for since the last paint, then shows them.
    void idle();
    /// Redraws the whole frame at the next paint.
    void invalid() override;
    void invalidRect(const CRect& rect) override;

    IPlatformFrame* getPlatformFrame() { return &platformFrame; }
    /// The option-menu theme the frame uses.
    const GenericOptionMenuTheme& getGenericOptionMenuTheme() const { return theme; }

    /// Decides what the window's close box does: the handler answers true to let the window be destroyed
    /// (the default without a handler).
    void setCloseRequestHandler(std::function<bool()> handler) { closeHandler = std::move(handler); }

    /// Shows `popup` above every view; it takes all mouse and key events until closed (option menus).
    void openPopup(CView* popup);
    void closePopup();
    CView* getPopup() const { return popup; }

    /// The frame counts as attached to itself.
    bool attached(CView* parent) override;
    /// Forgets a view that leaves the tree (focus, hover, popup).
    void onViewRemoved(CView* view);

private:
    class platform_frame final : public IPlatformFrame {
    public:
        explicit platform_frame(CFrame& frame) : frame(frame) {}
        void setupGenericOptionMenu(bool use, GenericOptionMenuTheme* theme) override;

    private:
        CFrame& frame;
    };

    void handle_event(const window_system::event& e) override;
    void window_destroyed() override;
    void paint() override;
    bool close_requested() override { return !closeHandler || closeHandler(); }
    void timer_fired() override;

    void mouseDown(const CPoint& where, const CButtonState& buttons);
    void mouseMoved(const CPoint& where, const CButtonState& buttons);
    void mouseUp(const CPoint& where, const CButtonState& buttons);
    void keyDown(VstKeyCode key);
    void keyUp(VstKeyCode key);
    void updateHover(const CPoint& where, const CButtonState& buttons);
    void hideTooltip();
    void markDirtyViews(CView* view);

    window_system::handle window = nullptr;
    double zoom = 1;
    bool ownReferenceDropped = false;
    bool tooltips = false;
    uint32 tooltipDelay = 1000;
    std::string shownTooltip;
    CRect tooltipRect;
    CPoint lastMouse;
    std::vector<IKeyboardHook*> keyboardHooks;
    std::vector<IMouseObserver*> mouseObservers;
    CView* focusView = nullptr;
    CView* hoverView = nullptr;
    SharedPointer<CView> popup;
    CCursorType cursor = kCursorDefault;
    std::function<bool()> closeHandler;
    GenericOptionMenuTheme theme;
    platform_frame platformFrame{*this};
    /// Areas to draw at the next paint, in device pixels.
    struct pending_area;
    std::unique_ptr<pending_area> pending;
};

} // namespace VSTGUI
