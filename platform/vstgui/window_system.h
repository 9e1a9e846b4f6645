#pragma once

// The kit's door to the display: native windows, screens, input and the event loop. One backend serves the
// whole module: the headless one (tests, and any run without a display), xcb (an X server), or none (no
// display at all: every window fails to open). Windows are named by our own handles, never reused, so a
// stale handle can never name a newer window.
#include "vstgui/base.h"

#include <cairo.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace window_system {

/// A native window as the framework passes it around; null names none.
using handle = void*;

/// A rectangle in device pixels; right and bottom lie just outside it.
struct pixel_rect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    int32_t width() const { return right - left; }
    int32_t height() const { return bottom - top; }
    bool operator==(const pixel_rect&) const = default;
};

/// One input or window event, in the window's client pixels.
struct event {
    enum kind {
        mouse_down,
        mouse_up,
        mouse_move,
        mouse_wheel,
        mouse_exit, ///< the pointer left the window
        key_down,
        key_up,
        expose,         ///< `area` must be shown again
        close_request,  ///< the user clicked the close box: the window is destroyed when this is dispatched
        focus_lost,     ///< the window lost the keyboard
    };
    kind type = mouse_move;
    double x = 0;
    double y = 0;
    VSTGUI::CButtonState buttons; ///< mouse buttons and modifier keys held (VSTGUI::CButton bits)
    VSTGUI::CMouseWheelAxis axis = VSTGUI::kMouseWheelAxisY;
    float distance = 0; ///< wheel steps, positive up (away from the user) or right
    VSTGUI::VstKeyCode key;
    pixel_rect area;
};

/// Receives the events of one window (the frame opened on it).
class event_sink {
public:
    virtual void handle_event(const event& e) = 0;
    /// The window is gone (closed by the user or destroyed); no further events come.
    virtual void window_destroyed() = 0;
    /// Draws what waits to be drawn; called at the end of each loop turn of the sink's thread.
    virtual void paint() {}
    /// The user clicked the close box: true lets the window be destroyed (the default), false ignores it.
    virtual bool close_requested() { return true; }

protected:
    ~event_sink() = default;
};

/// What a new top-level window is made with.
struct window_spec {
    int32_t client_width = 0;
    int32_t client_height = 0;
    std::string title;          ///< UTF-8
    handle owner = nullptr;     ///< kept above its owner; may be null
    std::string class_name;     ///< the application class (X11 WM_CLASS)
    cairo_surface_t* icon = nullptr; ///< an ARGB32 picture, or null
};

/// The pointer shapes a window can show.
enum class cursor { arrow, hand, text, wait, not_allowed };

/// A save-file or open-file question the kit asks.
struct file_request {
    bool save = true;
    std::string title;
    std::vector<std::pair<std::string, std::string>> types; ///< (description, extension without dot)
    std::string default_extension;                          ///< of the type chosen at first
    std::string default_name;
    std::string initial_folder;
};

/// A display server.
class backend {
public:
    virtual ~backend() = default;
    virtual const char* name() const = 0;

    /// Every monitor's full rectangle on the virtual screen; the primary one first. Empty without screens.
    virtual std::vector<pixel_rect> monitors() = 0;
    /// Whether the process uses the display's real DPI (else the kit assumes 96).
    virtual bool dpi_aware() = 0;
    /// The display's logical DPI, horizontal and vertical; none when unknown.
    virtual std::optional<std::pair<double, double>> logical_dpi() = 0;

    /// What the system adds around a client area (title bar, borders), as left, top, right and bottom widths.
    virtual pixel_rect frame_insets() = 0;
    /// Makes a hidden top-level window for the calling thread; null when it cannot.
    virtual handle create_window(const window_spec& spec) = 0;
    /// Destroys a live window (the event sink hears window_destroyed); nothing for another handle.
    virtual void destroy_window(handle window) = 0;
    virtual bool is_window(handle window) = 0;
    /// The outer rectangle of a live window in screen pixels; empty for another handle.
    virtual pixel_rect window_rect(handle window) = 0;
    /// Moves the window's outer top-left corner to (x, y), shows it, raises it and gives it the keyboard.
    virtual void place_window(handle window, int32_t x, int32_t y) = 0;
    /// The window's client pixels (ARGB32, premultiplied), owned by the backend; null for another handle.
    virtual cairo_surface_t* surface(handle window) = 0;
    /// Shows what was drawn into `area` of the surface.
    virtual void present(handle window, const pixel_rect& area) = 0;
    virtual void set_cursor(handle window, cursor shape) = 0;
    /// Routes the window's events to `sink` (null: they are dropped); the sink belongs to the calling thread.
    void set_event_sink(handle window, event_sink* sink);
    event_sink* sink_of(handle window);
    /// The sinks of the calling thread's windows.
    std::vector<event_sink*> sinks_of_this_thread();

    /// Takes the next waiting event of a window made on the calling thread, without waiting; false when none.
    virtual bool next_event(handle& window, event& e) = 0;
    /// Blocks up to `timeout_ms` for an event (modal loops); returns at once in the headless backend.
    virtual void wait(int timeout_ms) = 0;
    /// A monotonic clock in milliseconds (the headless backend's is virtual).
    virtual uint64_t now_ms() = 0;

    /// The answer of a message box when the backend scripts it (headless); none: the kit draws the box.
    virtual std::optional<bool> scripted_message_box(handle owner, const std::string& caption,
                                                     const std::string& text, const std::string& no_text);
    /// The answer of a file selector when the backend scripts it: a path, or none for cancelled; the outer
    /// none means the kit draws the dialog.
    virtual std::optional<std::optional<std::string>> scripted_file_selector(handle owner, const file_request& request);

protected:
    /// Tells the window's sink that the window is gone and forgets the sink; call it after a window died,
    /// with no lock of the backend held.
    void forget_window(handle window);
    /// A handle never given out before in this process.
    static handle new_handle();

private:
    std::mutex sinks_mutex;
    std::map<handle, std::pair<event_sink*, uint32_t>> sinks;
};

/// The module's backend, chosen at first use: $VEXORA_WINDOW_BACKEND "headless", "xcb" or "none"; unset: xcb
/// when $DISPLAY names a display that answers, else none. Null means no display.
backend* current();
/// Replaces the module's backend (tests); null means no display.
void install(std::shared_ptr<backend> replacement);
/// Goes back to the automatic choice at the next current().
void reset();

/// One turn of the calling thread's event loop without waiting: every waiting event of its windows goes to the
/// window's sink (a close request destroys the window first), then the due timers fire, then every sink of the
/// thread paints.
void pump();

/// Runs a modal loop for `dialog` until `done` answers true or the dialog is gone: the dialog's events are
/// dispatched, other windows only repaint (their input is dropped), timers fire (never one whose callback is
/// still running).
void run_modal(handle dialog, const std::function<bool()>& done);

/// A repeating callback on the calling thread's loop: it fires in pump or a modal loop once its period has
/// passed, never while its own callback still runs, and not again after stop_timer (also from inside it).
class timer_client {
public:
    virtual void timer_fired() = 0;

protected:
    ~timer_client() = default;
};
/// Starts (or restarts) `client` with a period in milliseconds.
void start_timer(timer_client* client, uint32_t period_ms);
void stop_timer(timer_client* client);

/// The calling thread's id as the system numbers threads.
uint32_t thread_id();

} // namespace window_system
