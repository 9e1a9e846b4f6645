#pragma once

// The display without a display: windows are in-memory surfaces, input is injected, the clock is virtual,
// screens and DPI are configured, and message boxes and file selectors answer from a script and are recorded.
// Every test of the kit, the framework and the plug-ins runs on it.
#include "vstgui/window_system.h"

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

namespace window_system {

class headless_backend final : public backend {
public:
    /// One 1920 × 1080 monitor at 96 DPI, DPI aware, window insets (1, 24, 1, 1), clock at 0.
    headless_backend();
    ~headless_backend() override;

    // configuration
    /// The monitors, primary first.
    void set_monitors(std::vector<pixel_rect> rects);
    void set_dpi(double x, double y);
    void set_dpi_aware(bool aware);
    /// What the system adds around a client area (left, top, right, bottom).
    void set_frame_insets(const pixel_rect& insets);

    // what the code under test did
    /// A window's state as the code left it.
    struct window_info {
        std::string title;
        std::string class_name;
        handle owner = nullptr;
        pixel_rect outer;        ///< screen rectangle with the insets
        int32_t client_width = 0;
        int32_t client_height = 0;
        bool visible = false;
        bool focused = false;
        cursor pointer = cursor::arrow;
        int32_t icon_width = 0;  ///< 0 without an icon
        int32_t icon_height = 0;
        uint32_t thread = 0;
    };
    /// The window, or none when the handle names no live window.
    std::optional<window_info> window(handle window);
    /// The live windows in the order they were made.
    std::vector<handle> windows();
    /// A copy of the window's client pixels as last presented (ARGB32); null for a dead window. Free it with
    /// cairo_surface_destroy.
    cairo_surface_t* snapshot(handle window);
    /// How many present calls the window got.
    int presents(handle window);

    /// A message box the code showed.
    struct box_call {
        handle owner = nullptr;
        std::string caption;
        std::string text;
        std::string no_text;
        bool answer = false;
    };
    std::vector<box_call> boxes;
    /// A file selector the code ran, with the answer it got.
    struct file_call {
        handle owner = nullptr;
        file_request request;
        std::optional<std::string> answer;
    };
    std::vector<file_call> file_selectors;

    // scripted answers
    /// The next message box answers `yes` (true: "OK"). Without a scripted answer a notice answers true and a
    /// question false.
    void answer_message_box(bool yes);
    /// The next file selector answers `path`, or none for cancelled. Without one it is cancelled.
    void answer_file_selector(std::optional<std::string> path);
    /// Runs `user` inside the next file selector before it answers, as what the user does while the dialog is
    /// up (its own pumps deliver events and timers as the dialog's loop would).
    void during_next_file_selector(std::function<void()> user);

    // the user
    /// Input for a window, in client pixels; it arrives at the next pump on the window's thread.
    void inject(handle window, const event& e);
    void mouse_down(handle window, double x, double y, VSTGUI::CButtonState buttons = VSTGUI::kLButton);
    void mouse_up(handle window, double x, double y, VSTGUI::CButtonState buttons = VSTGUI::kLButton);
    void mouse_move(handle window, double x, double y, VSTGUI::CButtonState buttons = 0);
    void wheel(handle window, double x, double y, float distance, VSTGUI::CButtonState buttons = 0,
               VSTGUI::CMouseWheelAxis axis = VSTGUI::kMouseWheelAxisY);
    /// A key press and its release.
    void key(handle window, const VSTGUI::VstKeyCode& key);
    /// Types UTF-8 text key by key ("\n" is Return, "\x1b" Escape, "\b" Backspace).
    void type(handle window, const std::string& text);
    /// The user clicks the window's close box.
    void close_by_user(handle window);
    /// Moves the virtual clock on.
    void advance(uint64_t milliseconds);

    // backend
    const char* name() const override { return "headless"; }
    std::vector<pixel_rect> monitors() override;
    bool dpi_aware() override;
    std::optional<std::pair<double, double>> logical_dpi() override;
    pixel_rect frame_insets() override;
    handle create_window(const window_spec& spec) override;
    void destroy_window(handle window) override;
    bool is_window(handle window) override;
    pixel_rect window_rect(handle window) override;
    void place_window(handle window, int32_t x, int32_t y) override;
    cairo_surface_t* surface(handle window) override;
    void present(handle window, const pixel_rect& area) override;
    void set_cursor(handle window, cursor shape) override;
    bool next_event(handle& window, event& e) override;
    void wait(int timeout_ms) override;
    uint64_t now_ms() override;
    std::optional<bool> scripted_message_box(handle owner, const std::string& caption, const std::string& text,
                                             const std::string& no_text) override;
    std::optional<std::optional<std::string>> scripted_file_selector(handle owner,
                                                                     const file_request& request) override;

private:
    struct record;
    record* find(handle window);
    void destroy_locked(handle window, std::unique_lock<std::mutex>& lock);

    std::mutex mutex;
    std::map<handle, std::unique_ptr<record>> live;
    std::vector<handle> order;
    std::deque<std::pair<handle, event>> queue;
    std::vector<pixel_rect> screens;
    double dpi_x = 96;
    double dpi_y = 96;
    bool aware = true;
    pixel_rect insets{1, 24, 1, 1};
    uint64_t clock = 0;
    std::deque<bool> box_answers;
    std::deque<std::optional<std::string>> file_answers;
    std::function<void()> during_file_selector;
};

/// Installs a fresh headless backend as the module's backend and returns it (tests).
headless_backend& install_headless();

} // namespace window_system
