#pragma once

#include "framework/iobject.h"
#include "framework/window_types.h"

#include "vstgui/control.h"

#include <memory>
#include <set>

namespace ov1 {

class icomponent_v1;
class iparameter_v1;
class window;

/// A component's editor. Made by the component's create_view and always owned through a shared pointer (the
/// component holds it); a dialog opens it in a framework window and polls it until it closes. Every operation
/// runs on the host's user-interface thread, the thread that made the window.
class iview_v1 : public iobject, public std::enable_shared_from_this<iview_v1> {
public:
    /// The size the editor's window should have.
    virtual view_size get_preferred_size() = 0;
    /// Takes the window and builds the editor in it; false, keeping nothing, when already open or the window is
    /// unusable.
    virtual bool open(std::shared_ptr<window> window) = 0;
    /// Drops the listeners and destroys the native window.
    virtual void close() = 0;
    /// Whether the editor's window is alive.
    virtual bool is_open() = 0;
    /// Dispatches every pending event of the window's thread without waiting; false, doing nothing, on another
    /// thread or without a window.
    virtual bool process_messages() = 0;
    /// Builds the editor's controls (called by open).
    virtual void create_controls() = 0;
    /// Called by a parameter, synchronously, when its value really changed.
    virtual void on_parameter_changed(std::shared_ptr<iparameter_v1> parameter, bool from_host) = 0;
};

/// Hears every parameter change while the view that it is registered with is open. Registered by plain pointer
/// and never deleted through this interface.
class iparameter_change_listener_v1 {
public:
    virtual void on_parameter_changed(std::shared_ptr<iparameter_v1> parameter, bool from_host) = 0;

protected:
    ~iparameter_change_listener_v1() = default;
};

/// The default view: works out the window size from the host's monitor, opens in a framework window, relays
/// parameter changes to its listeners and turns control edits into undo steps of the owner. It builds no
/// controls; the plug-in's editor derives from it. The listener of the editor's controls.
class cview_v1 : public iview_v1, public VSTGUI::IControlListener {
public:
    /// Holds the owner weakly; no window, no listeners.
    explicit cview_v1(std::weak_ptr<icomponent_v1> owner);
    /// Empties the listeners and destroys the native window, if it still lives.
    ~cview_v1() override;

    /// Answers "cview_v1".
    bool query_interface(const std::string& name, void** out) override;
    /// preferred_size for the monitor of the host's main window (the primary one without it).
    view_size get_preferred_size() override;
    /// False, keeping nothing, when open, without a window or with a null content handle. Otherwise keeps the
    /// window, calls create_controls, then refresh_parameters(false), then the owner's save_snapshot and
    /// clear_undo_history; true.
    bool open(std::shared_ptr<ov1::window> window) override;
    /// Empties the listeners, then destroys the native window (the view keeps the window object).
    void close() override;
    /// A window is held, its content handle is set and its native window lives.
    bool is_open() override;
    /// On the window's thread: every waiting event of the thread is dispatched (the timers of the editor's
    /// kit fire, the frames paint), without waiting; true. On another thread, or without a window: false.
    bool process_messages() override;
    /// Nothing here.
    void create_controls() override;
    /// While open, tells every registered listener (in pointer order; a listener removed meanwhile is skipped).
    void on_parameter_changed(std::shared_ptr<iparameter_v1> parameter, bool from_host) override;
    /// Passes every parameter of the owner, in index order, to on_parameter_changed (the count is asked again
    /// after each); nothing without an owner.
    virtual void refresh_parameters(bool from_host);
    /// Adds a listener (once).
    virtual void add_parameter_listener(iparameter_change_listener_v1* listener);
    virtual void remove_parameter_listener(iparameter_change_listener_v1* listener);

    /// Nothing here.
    void valueChanged(VSTGUI::CControl* control) override;
    /// A control whose tag (taken as an unsigned 32-bit id) names a parameter of the owner records an undo
    /// step at the start (advance) and at the end of its edit.
    void controlBeginEdit(VSTGUI::CControl* control) override;
    void controlEndEdit(VSTGUI::CControl* control) override;

    /// The window size for a monitor of `monitor_width` × `monitor_height`: width max(1024, 0.9 × width); height
    /// 528 below a width of 1280, else min(0.9 × height, width × 528 / 988); each truncated. Pure.
    static view_size preferred_size(int32_t monitor_width, int32_t monitor_height);

protected:
    std::weak_ptr<icomponent_v1> owner;
    std::shared_ptr<ov1::window> window;
    std::set<iparameter_change_listener_v1*> listeners;
};

} // namespace ov1
