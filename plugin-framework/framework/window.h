#pragma once

#include "framework/window_types.h"

#include <cstdint>
#include <memory>
#include <string>

namespace ov1 {

/// The plug-in module's instance handle: the base address of the module's own shared object. The host adapter
/// records it from the host (the simulated hosts pass the module's base address too); the window class names
/// itself after it. Null until recorded.
extern void* module_instance;

/// The base address of the shared object that holds this code (what a host passes as the instance handle).
void* this_module_base();

/// The class name of the windows of a module: "ov_window" followed by the module's handle as 16 upper-case,
/// zero-padded hexadecimal digits.
std::string window_class_name(const void* module);

/// The calling thread's id.
uint32_t current_thread_id();

/// A top-level editor window: a window with a caption and a close box, owned by the host's window. Made only by
/// window_class::create and always held by a std::shared_ptr; used on the thread that made it.
class window {
public:
    /// Destroys the native window when it still lives.
    ~window();
    window(const window&) = delete;
    window& operator=(const window&) = delete;

    /// The native window; null before creation, after destroy, and when creation failed.
    native_window handle() const { return native; }
    /// Where a view puts its content: the window itself. destroy leaves it set.
    native_window content_handle() const { return content; }
    /// The thread that made the window; 0xFFFFFFFF until creation completed.
    uint32_t creating_thread() const { return thread; }
    /// Whether the handle is set and still names a live window (the user's close box destroys it).
    bool is_alive() const;

    /// Clears the handle and destroys the native window, when it still lives; otherwise nothing.
    void destroy();
    /// Called around the editor dialog's loop; the window keeps no modal state, so they change nothing.
    void begin_modal() {}
    void end_modal() {}

private:
    friend class window_class;
    window() = default;

    native_window native = nullptr;
    native_window content = nullptr;
    uint32_t thread = 0xFFFFFFFF;
};

/// The module's window class: made once (the first call's icon name counts), it names and creates the editor
/// windows.
class window_class {
public:
    /// The module's class object; later calls return it whatever icon they name. Safe on any thread.
    static window_class& instance(const std::string& icon);
    ~window_class();
    window_class(const window_class&) = delete;
    window_class& operator=(const window_class&) = delete;

    /// A visible window whose client area is exactly `size`, titled `title` (UTF-8), owned by `parent` (may be
    /// null), centred on the parent's monitor (its full rectangle; the primary screen without a parent), with
    /// the keyboard focus. Without a display the window is returned with null handles.
    std::shared_ptr<window> create(view_size size, const std::string& title, native_window parent);

    /// "ov_window" + module_instance in hexadecimal, fixed when the class was made.
    const std::string& class_name() const { return name; }
    /// The icon resource ("<icon>.ico", a PNG picture) the windows show; empty without an icon.
    const std::string& icon_resource() const { return icon; }
    /// Class objects constructed and not yet destroyed (0 or 1).
    static int64_t use_count();

private:
    explicit window_class(const std::string& icon_name);

    std::string name;
    std::string icon;
    void* icon_picture = nullptr; ///< a cairo surface, or null
};

} // namespace ov1
