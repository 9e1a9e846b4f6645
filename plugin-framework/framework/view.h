#pragma once

#include "framework/iobject.h"
#include "framework/window_types.h"

#include <memory>

namespace ov1 {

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

} // namespace ov1
