/*
 * Simulates a window system in memory: windows are cairo image surfaces, input comes from a queue
 * filled by inject, the clock moves through advance, and message boxes and file selectors take
 * scripted answers. A driver creates windows, queues input and answers, lets the program pull
 * events with next_event, and then reads back pixels, present counts and recorded dialogs. One
 * mutex guards this shared state, so driver and program may run on different threads. Each window
 * belongs to the thread that created it, and only that thread receives its events.
 */
#include "vstgui/headless_window_system.h"

#include <algorithm>
#include <utility>
#include <cstring>

namespace window_system {

// Owns the window's pixels, so erasing the map entry frees the surface. This also covers
// create_window returning early with a surface in error state.
struct headless_backend::record {
    window_info info;
    cairo_surface_t* pixels = nullptr;
    int presents = 0;

    ~record()
    {
        if (pixels)
            cairo_surface_destroy(pixels);
    }
};

headless_backend::headless_backend() : screens{{0, 0, 1920, 1080}} {}

headless_backend::~headless_backend() = default;

void headless_backend::set_monitors(std::vector<pixel_rect> rects)
{
    std::lock_guard lock(mutex);
    screens = std::move(rects);
}

void headless_backend::set_dpi(double x, double y)
{
    std::lock_guard lock(mutex);
    dpi_x = x;
    dpi_y = y;
}

void headless_backend::set_dpi_aware(bool is_aware)
{
    std::lock_guard lock(mutex);
    aware = is_aware;
}

// Read when a window is created, so windows that already exist keep their outer size.
void headless_backend::set_frame_insets(const pixel_rect& widths)
{
    std::lock_guard lock(mutex);
    insets = widths;
}

// Call with the mutex held, and use the result only while holding it: destroy_window deletes the
// record on another thread's request.
headless_backend::record* headless_backend::find(handle window)
{
    auto it = live.find(window);
    return it == live.end() ? nullptr : it->second.get();
}

std::optional<headless_backend::window_info> headless_backend::window(handle window)
{
    std::lock_guard lock(mutex);
    if (record* r = find(window))
        return r->info;
    return std::nullopt;
}

std::vector<handle> headless_backend::windows()
{
    std::lock_guard lock(mutex);
    return order;
}

// Returns an independent copy that the caller must destroy with cairo_surface_destroy, or null for
// an unknown window. Later painting does not change it.
cairo_surface_t* headless_backend::snapshot(handle window)
{
    std::lock_guard lock(mutex);
    record* r = find(window);
    if (!r)
        return nullptr;
    const int w = cairo_image_surface_get_width(r->pixels);
    const int h = cairo_image_surface_get_height(r->pixels);
    cairo_surface_t* copy = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    // Cairo needs the flush before its pixels are read directly, and mark_dirty after they are
    // written directly.
    cairo_surface_flush(r->pixels);
    const int stride = cairo_image_surface_get_stride(r->pixels);
    // One copy covers all rows because both surfaces share format and width, hence stride. At 100
    // by 50 pixels that is 400 bytes times 50 rows, 20000 bytes.
    std::memcpy(cairo_image_surface_get_data(copy), cairo_image_surface_get_data(r->pixels), size_t(stride) * h);
    cairo_surface_mark_dirty(copy);
    return copy;
}

int headless_backend::presents(handle window)
{
    std::lock_guard lock(mutex);
    record* r = find(window);
    return r ? r->presents : 0;
}

// Answers are used up in the order given, one per box shown.
void headless_backend::answer_message_box(bool yes)
{
    std::lock_guard lock(mutex);
    box_answers.push_back(yes);
}

// An empty optional scripts a cancelled selector, which still takes its place in the queue.
void headless_backend::answer_file_selector(std::optional<std::string> path)
{
    std::lock_guard lock(mutex);
    file_answers.push_back(std::move(path));
}

void headless_backend::inject(handle window, const event& e)
{
    std::lock_guard lock(mutex);
    queue.emplace_back(window, e);
}

namespace {

event mouse_event(event::kind type, double x, double y, VSTGUI::CButtonState buttons)
{
    event e;
    e.type = type;
    e.x = x;
    e.y = y;
    e.buttons = buttons;
    return e;
}

} // namespace

void headless_backend::mouse_down(handle window, double x, double y, VSTGUI::CButtonState buttons)
{
    inject(window, mouse_event(event::mouse_down, x, y, buttons));
}

void headless_backend::mouse_up(handle window, double x, double y, VSTGUI::CButtonState buttons)
{
    inject(window, mouse_event(event::mouse_up, x, y, buttons));
}

void headless_backend::mouse_move(handle window, double x, double y, VSTGUI::CButtonState buttons)
{
    inject(window, mouse_event(event::mouse_move, x, y, buttons));
}

void headless_backend::wheel(handle window, double x, double y, float distance, VSTGUI::CButtonState buttons,
                             VSTGUI::CMouseWheelAxis axis)
{
    event e = mouse_event(event::mouse_wheel, x, y, buttons);
    e.distance = distance;
    e.axis = axis;
    inject(window, e);
}

// One call queues a full keystroke, the press followed by its release.
void headless_backend::key(handle window, const VSTGUI::VstKeyCode& key)
{
    event e;
    e.type = event::key_down;
    e.key = key;
    inject(window, e);
    e.type = event::key_up;
    inject(window, e);
}

// Turns text into keystrokes, one per character. Newline, escape and backspace are tested before
// the ASCII branch, so they arrive as virtual keys and not as characters.
void headless_backend::type(handle window, const std::string& text)
{
    for (size_t i = 0; i < text.size();) {
        VSTGUI::VstKeyCode code;
        const unsigned char c = static_cast<unsigned char>(text[i]);
        size_t length = 1;
        if (c == '\n') {
            code.virt = VSTGUI::VKEY_RETURN;
        } else if (c == 0x1b) {
            code.virt = VSTGUI::VKEY_ESCAPE;
        } else if (c == '\b') {
            code.virt = VSTGUI::VKEY_BACK;
        } else if (c < 0x80) {
            code.character = c;
            if (c >= 'A' && c <= 'Z') {
                // Capitals are sent as the lower-case character plus shift: 'A' becomes 'a' with
                // MODIFIER_SHIFT.
                code.character = c - 'A' + 'a';
                code.modifier = VSTGUI::MODIFIER_SHIFT;
            }
        } else {
            // One UTF-8 sequence is one character.
            length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
            // The mask strips the length bits of the lead byte, and each following byte adds six
            // bits. For C3 A9, C3 & 1F is 3, and 3 << 6 | 29 gives E9 (hex). The loop also stops
            // at the end of the text, so a sequence cut short does not read past it.
            int32_t cp = c & (length == 2 ? 0x1F : length == 3 ? 0x0F : 0x07);
            for (size_t k = 1; k < length && i + k < text.size(); ++k)
                cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
            code.character = cp;
        }
        key(window, code);
        i += length;
    }
}

// Queues the request like other input; the window stays until destroy_window is called.
void headless_backend::close_by_user(handle window)
{
    event e;
    e.type = event::close_request;
    inject(window, e);
}

// Time stands still between calls, so a delay elapses exactly when the driver says so.
void headless_backend::advance(uint64_t milliseconds)
{
    std::lock_guard lock(mutex);
    clock += milliseconds;
}

std::vector<pixel_rect> headless_backend::monitors()
{
    std::lock_guard lock(mutex);
    return screens;
}

bool headless_backend::dpi_aware()
{
    std::lock_guard lock(mutex);
    return aware;
}

std::optional<std::pair<double, double>> headless_backend::logical_dpi()
{
    std::lock_guard lock(mutex);
    return std::make_pair(dpi_x, dpi_y);
}

pixel_rect headless_backend::frame_insets()
{
    std::lock_guard lock(mutex);
    return insets;
}

// Gives null for an empty size or when cairo cannot make the surface, before anything is
// registered. The new window is neither placed nor focused until place_window.
handle headless_backend::create_window(const window_spec& spec)
{
    if (spec.client_width <= 0 || spec.client_height <= 0)
        return nullptr;
    auto r = std::make_unique<record>();
    r->pixels = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, spec.client_width, spec.client_height);
    if (cairo_surface_status(r->pixels) != CAIRO_STATUS_SUCCESS)
        return nullptr;
    std::lock_guard lock(mutex);
    r->info.title = spec.title;
    r->info.class_name = spec.class_name;
    r->info.owner = spec.owner;
    r->info.client_width = spec.client_width;
    r->info.client_height = spec.client_height;
    // The outer rectangle adds the frame on every side. A client of 400 by 300 with insets of 8
    // left, right and bottom and 31 on top gives 416 by 339.
    r->info.outer = {0, 0, spec.client_width + insets.left + insets.right,
                     spec.client_height + insets.top + insets.bottom};
    if (spec.icon) {
        r->info.icon_width = cairo_image_surface_get_width(spec.icon);
        r->info.icon_height = cairo_image_surface_get_height(spec.icon);
    }
    // next_event compares this with its own thread, so the thread that creates a window must also
    // be the one that pumps its events.
    r->info.thread = thread_id();
    const handle window = new_handle();
    live.emplace(window, std::move(r));
    order.push_back(window);
    return window;
}

void headless_backend::destroy_window(handle window)
{
    {
        std::lock_guard lock(mutex);
        // Unknown or already destroyed handles stop here, so forget_window is reached once per
        // window.
        if (!live.erase(window))
            return;
        order.erase(std::remove(order.begin(), order.end(), window), order.end());
        // Undelivered events go with the window. Windows it owned stay alive, but lose the owner
        // handle so that it does not dangle.
        queue.erase(std::remove_if(queue.begin(), queue.end(), [&](const auto& q) { return q.first == window; }),
                    queue.end());
        for (auto& [other, r] : live)
            if (r->info.owner == window)
                r->info.owner = nullptr;
    }
    // Called after the inner block has released the mutex, so whatever it reaches can use this
    // backend again without deadlock.
    forget_window(window);
}

bool headless_backend::is_window(handle window)
{
    std::lock_guard lock(mutex);
    return find(window) != nullptr;
}

pixel_rect headless_backend::window_rect(handle window)
{
    std::lock_guard lock(mutex);
    record* r = find(window);
    return r ? r->info.outer : pixel_rect{};
}

void headless_backend::place_window(handle window, int32_t x, int32_t y)
{
    std::lock_guard lock(mutex);
    record* r = find(window);
    if (!r)
        return;
    // Moves without resizing: an outer size of 416 by 339 placed at 100, 50 ends at 516, 389.
    // Focus is taken from all windows first, which leaves exactly one focused.
    const int32_t w = r->info.outer.width();
    const int32_t h = r->info.outer.height();
    r->info.outer = {x, y, x + w, y + h};
    r->info.visible = true;
    for (auto& [other, o] : live)
        o->info.focused = false;
    r->info.focused = true;
}

// The backend keeps ownership; the pointer is good until destroy_window, and callers must not
// destroy it.
cairo_surface_t* headless_backend::surface(handle window)
{
    std::lock_guard lock(mutex);
    record* r = find(window);
    return r ? r->pixels : nullptr;
}

// Drawing already went straight into the window's surface, so there is nothing to copy and the
// call is just counted.
void headless_backend::present(handle window, const pixel_rect&)
{
    std::lock_guard lock(mutex);
    if (record* r = find(window))
        ++r->presents;
}

void headless_backend::set_cursor(handle window, cursor shape)
{
    std::lock_guard lock(mutex);
    if (record* r = find(window))
        r->info.pointer = shape;
}

// Takes the oldest event whose window belongs to the calling thread. Events for other threads are
// stepped over and keep their order. On false, `window` and `e` are left untouched.
bool headless_backend::next_event(handle& window, event& e)
{
    const uint32_t me = thread_id();
    std::lock_guard lock(mutex);
    for (auto it = queue.begin(); it != queue.end(); ++it) {
        record* r = find(it->first);
        if (r && r->info.thread == me) {
            window = it->first;
            e = it->second;
            queue.erase(it);
            return true;
        }
    }
    return false;
}

// Returns at once: blocking could not help, as the clock does not run by itself.
void headless_backend::wait(int) {}

uint64_t headless_backend::now_ms()
{
    std::lock_guard lock(mutex);
    return clock;
}

std::optional<bool> headless_backend::scripted_message_box(handle owner, const std::string& caption,
                                                           const std::string& text, const std::string& no_text)
{
    std::lock_guard lock(mutex);
    // A box without a no button can only be answered yes. With one, the unscripted answer is no.
    bool answer = no_text.empty();
    if (!box_answers.empty()) {
        // A scripted no is overridden when there is no such button, but it is still used up.
        answer = box_answers.front() || no_text.empty();
        box_answers.pop_front();
    }
    boxes.push_back({owner, caption, text, no_text, answer});
    return answer;
}

void headless_backend::during_next_file_selector(std::function<void()> user)
{
    std::lock_guard lock(mutex);
    during_file_selector = std::move(user);
}

std::optional<std::optional<std::string>> headless_backend::scripted_file_selector(handle owner,
                                                                                   const file_request& request)
{
    std::function<void()> user;
    {
        std::lock_guard lock(mutex);
        // Taken out under the lock and cleared, so the callback runs for one selector only, even
        // if it opens another.
        user = std::exchange(during_file_selector, nullptr);
    }
    // Runs without the mutex, so it can queue events or use other methods here. An answer it
    // scripts still counts for this selector, because the answers are read afterwards.
    if (user)
        user();
    std::lock_guard lock(mutex);
    std::optional<std::string> answer;
    if (!file_answers.empty()) {
        answer = file_answers.front();
        file_answers.pop_front();
    }
    file_selectors.push_back({owner, request, answer});
    // The outer optional is always filled, meaning the script answered; an empty inner one means
    // no file was chosen, which is also the result when nothing was scripted.
    return answer;
}

} // namespace window_system
