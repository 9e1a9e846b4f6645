/*
 * Opens top-level windows on an X server through xcb and turns what the server sends into the
 * kit's own events. Drawing goes into an in-memory cairo image per window; presenting copies the
 * wanted part to the X window, and an expose is answered from the same image without asking the
 * kit to draw. The threads share one connection, so next_event parks an event for another thread's
 * window in a queue, which that thread looks through before it reads the connection. One
 * non-recursive mutex guards the window maps, the queue and the cursor cache. Sinks hear of a dead
 * window after it is released, because they may call back into the backend.
 */
#include "vstgui/xcb_window_system.h"

#include <cairo-xcb.h>
#include <xcb/randr.h>
#include <xcb/xcb.h>
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <poll.h>
#include <sstream>

namespace window_system {
namespace {

using VSTGUI::VstKeyCode;

// Waits for the server's answer, so it costs a round trip. The 0 asks for the atom to be made when
// it does not exist yet; a failed request gives XCB_ATOM_NONE.
xcb_atom_t intern(xcb_connection_t* conn, const char* name)
{
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(conn, xcb_intern_atom(conn, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    // xcb hands out replies from malloc; the caller frees them, and free takes the null of a
    // failed request too.
    std::free(reply);
    return atom;
}

// X reports the state as it was just before the event: a press does not yet contain its own
// button, which translate adds. X counts the middle button as 2 and the right one as 3.
int32_t buttons_of(uint16_t state)
{
    int32_t buttons = 0;
    if (state & XCB_BUTTON_MASK_1)
        buttons |= VSTGUI::kLButton;
    if (state & XCB_BUTTON_MASK_2)
        buttons |= VSTGUI::kMButton;
    if (state & XCB_BUTTON_MASK_3)
        buttons |= VSTGUI::kRButton;
    if (state & XCB_MOD_MASK_SHIFT)
        buttons |= VSTGUI::kShift;
    if (state & XCB_MOD_MASK_CONTROL)
        buttons |= VSTGUI::kControl;
    if (state & XCB_MOD_MASK_1)
        buttons |= VSTGUI::kAlt;
    return buttons;
}

// The kit's key code for a keysym: letters lower case (Shift travels in the modifier bits), "+", "-" and "0"
// from the keypad as from the main keys; false for keys the kit has no code for.
bool key_code_of(xkb_keysym_t sym, uint16_t state, VstKeyCode& code)
{
    // Cleared first so that nothing from an earlier key survives; a key with a virtual code alone
    // leaves the character at 0.
    code = {};
    code.modifier = uint8_t(((state & XCB_MOD_MASK_SHIFT) ? VSTGUI::MODIFIER_SHIFT : 0) |
                            ((state & XCB_MOD_MASK_CONTROL) ? VSTGUI::MODIFIER_CONTROL : 0) |
                            ((state & XCB_MOD_MASK_1) ? VSTGUI::MODIFIER_ALTERNATE : 0));
    switch (sym) {
    case XKB_KEY_BackSpace: code.virt = VSTGUI::VKEY_BACK; return true;
    case XKB_KEY_Tab:
    case XKB_KEY_ISO_Left_Tab: code.virt = VSTGUI::VKEY_TAB; return true;
    case XKB_KEY_Return: code.virt = VSTGUI::VKEY_RETURN; return true;
    case XKB_KEY_KP_Enter: code.virt = VSTGUI::VKEY_ENTER; return true;
    case XKB_KEY_Escape: code.virt = VSTGUI::VKEY_ESCAPE; return true;
    case XKB_KEY_space:
        code.virt = VSTGUI::VKEY_SPACE;
        code.character = ' ';
        return true;
    case XKB_KEY_Home:
    case XKB_KEY_KP_Home: code.virt = VSTGUI::VKEY_HOME; return true;
    case XKB_KEY_End:
    case XKB_KEY_KP_End: code.virt = VSTGUI::VKEY_END; return true;
    case XKB_KEY_Left:
    case XKB_KEY_KP_Left: code.virt = VSTGUI::VKEY_LEFT; return true;
    case XKB_KEY_Right:
    case XKB_KEY_KP_Right: code.virt = VSTGUI::VKEY_RIGHT; return true;
    case XKB_KEY_Up:
    case XKB_KEY_KP_Up: code.virt = VSTGUI::VKEY_UP; return true;
    case XKB_KEY_Down:
    case XKB_KEY_KP_Down: code.virt = VSTGUI::VKEY_DOWN; return true;
    case XKB_KEY_Page_Up:
    case XKB_KEY_KP_Page_Up: code.virt = VSTGUI::VKEY_PAGEUP; return true;
    case XKB_KEY_Page_Down:
    case XKB_KEY_KP_Page_Down: code.virt = VSTGUI::VKEY_PAGEDOWN; return true;
    case XKB_KEY_Delete:
    case XKB_KEY_KP_Delete: code.virt = VSTGUI::VKEY_DELETE; return true;
    case XKB_KEY_KP_Add: code.character = '+'; return true;
    case XKB_KEY_KP_Subtract: code.character = '-'; return true;
    case XKB_KEY_KP_Insert: code.character = '0'; return true; // the keypad's 0 without Num Lock
    default: break;
    }
    // The conversion gives 0 for keysyms without a character, such as a bare Shift, so the lower
    // bound drops those together with the control characters.
    uint32_t cp = xkb_keysym_to_utf32(sym);
    if (cp < 0x20 || cp == 0x7F)
        return false;
    // Lower case for ASCII and for the Latin-1 capitals, which lie 0x20 below their small letters:
    // 0xC9 becomes 0xE9. 0xD7 sits inside that range but is the multiplication sign and stays as
    // it is.
    if (cp >= 'A' && cp <= 'Z')
        cp += 'a' - 'A';
    else if (cp >= 0xC0 && cp <= 0xDE && cp != 0xD7)
        cp += 0x20;
    code.character = int32_t(cp);
    return true;
}

// The public methods that touch shared state take the mutex themselves, while find, show and
// translate expect the caller to hold it. As the mutex is not recursive, code holding it must not
// call a public method that locks.
class xcb_backend final : public backend {
public:
    static std::shared_ptr<xcb_backend> connect(const char* display);
    ~xcb_backend() override;

    const char* name() const override { return "xcb"; }
    std::vector<pixel_rect> monitors() override;
    bool dpi_aware() override { return true; }
    std::optional<std::pair<double, double>> logical_dpi() override;
    // No decoration is reported, which agrees with window_rect: it measures the client area alone.
    pixel_rect frame_insets() override { return {}; }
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

    uint32_t x_window(handle window);

private:
    // One live window. The kit draws into pixels; target is the cairo surface on the X window
    // itself, and show copies from the first to the second.
    struct record {
        xcb_window_t id = 0;
        cairo_surface_t* pixels = nullptr;
        cairo_surface_t* target = nullptr;
        // The thread that made the window; next_event hands the window's events to this thread
        // alone.
        uint32_t thread = 0;
        int32_t width = 0;
        int32_t height = 0;
        // Set by place_window and cleared by the first map notification after it, which passes the
        // keyboard to the window.
        bool focus_when_mapped = false;
        ~record()
        {
            if (target)
                cairo_surface_destroy(target);
            if (pixels)
                cairo_surface_destroy(pixels);
        }
    };
    // Takes over the connection: the destructor disconnects it, also when setup fails.
    explicit xcb_backend(xcb_connection_t* conn) : conn(conn) {}
    bool setup(int screen_number);
    // Call with the mutex held. The pointer is good until the window is erased from live; null for
    // a null, unknown or dead handle.
    record* find(handle window);
    void set_size_hints(xcb_window_t id, int32_t x, int32_t y, int32_t w, int32_t h);
    void show(record& r, const pixel_rect& area);
    /// Turns an X event into one of ours; false for events handled here or of no window of ours.
    bool translate(xcb_generic_event_t* x, handle& window, event& e, std::vector<handle>& gone);

    xcb_connection_t* conn;
    xcb_screen_t* screen = nullptr;
    xcb_visualtype_t* visual = nullptr;
    xcb_atom_t wm_protocols = 0, wm_delete_window = 0, net_wm_name = 0, utf8_string = 0, net_wm_icon = 0;
    xkb_context* keys_context = nullptr;
    xkb_keymap* keymap = nullptr;
    xkb_state* keys = nullptr;
    xcb_font_t cursor_font = 0;
    std::map<cursor, xcb_cursor_t> cursors;
    // Guards live, by_id, pending, cursors and cursor_font. Release it before forget_window, whose
    // sink may come back in.
    std::mutex mutex;
    std::map<handle, std::unique_ptr<record>> live;
    // The way back from X ids to handles. Entries are added and erased together with those of
    // live, so translate can dereference find's result for a window it found here.
    std::map<xcb_window_t, handle> by_id;
    // Translated events waiting for their window's thread: read by another thread, or by wait,
    // which has no caller to hand them to.
    std::deque<std::pair<handle, event>> pending;
};

std::shared_ptr<xcb_backend> xcb_backend::connect(const char* display)
{
    int screen_number = 0;
    xcb_connection_t* conn = xcb_connect(display, &screen_number);
    // xcb_connect returns a connection object even when it fails, and that object still has to be
    // released with xcb_disconnect.
    if (xcb_connection_has_error(conn)) {
        xcb_disconnect(conn);
        return nullptr;
    }
    // The constructor is private, which std::make_shared could not reach, hence the plain new.
    std::shared_ptr<xcb_backend> made(new xcb_backend(conn));
    if (!made->setup(screen_number))
        return nullptr;
    return made;
}

bool xcb_backend::setup(int screen_number)
{
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(conn));
    // Steps to the screen named by the display string. A number past the last screen runs rem down
    // to 0, which the check below turns into a failure.
    for (int i = 0; i < screen_number && screens.rem; ++i)
        xcb_screen_next(&screens);
    if (!screens.rem)
        return false;
    screen = screens.data;
    // The break leaves only the inner loop; the !visual condition ends the outer one. The visual's
    // full description is needed, not just its id, because cairo_xcb_surface_create takes it.
    for (xcb_depth_iterator_t d = xcb_screen_allowed_depths_iterator(screen); d.rem && !visual; xcb_depth_next(&d))
        for (xcb_visualtype_iterator_t v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v))
            if (v.data->visual_id == screen->root_visual) {
                visual = v.data;
                break;
            }
    if (!visual)
        return false;
    wm_protocols = intern(conn, "WM_PROTOCOLS");
    wm_delete_window = intern(conn, "WM_DELETE_WINDOW");
    net_wm_name = intern(conn, "_NET_WM_NAME");
    utf8_string = intern(conn, "UTF8_STRING");
    net_wm_icon = intern(conn, "_NET_WM_ICON");
    // Keys through the server's keymap; without XKB keys are dropped.
    if (xkb_x11_setup_xkb_extension(conn, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
                                    XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, nullptr, nullptr)) {
        // Any of these steps may fail without failing setup: keys then stays null and translate
        // drops key events, while windows and the mouse work on.
        keys_context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
        const int32_t device = xkb_x11_get_core_keyboard_device_id(conn);
        if (keys_context && device >= 0)
            keymap = xkb_x11_keymap_new_from_device(keys_context, conn, device, XKB_KEYMAP_COMPILE_NO_FLAGS);
        if (keymap)
            keys = xkb_x11_state_new_from_device(keymap, conn, device);
    }
    return true;
}

// Windows, cursors and cairo surfaces all use the connection, so it is closed last. Clearing live
// runs the record destructors, which release the surfaces. No sink is called from here.
xcb_backend::~xcb_backend()
{
    {
        std::lock_guard lock(mutex);
        for (auto& [window, r] : live)
            xcb_destroy_window(conn, r->id);
        live.clear();
        for (auto& [shape, id] : cursors)
            xcb_free_cursor(conn, id);
        if (cursor_font)
            xcb_close_font(conn, cursor_font);
    }
    if (keys)
        xkb_state_unref(keys);
    if (keymap)
        xkb_keymap_unref(keymap);
    if (keys_context)
        xkb_context_unref(keys_context);
    xcb_disconnect(conn);
}

xcb_backend::record* xcb_backend::find(handle window)
{
    auto it = live.find(window);
    return it == live.end() ? nullptr : it->second.get();
}

std::vector<pixel_rect> xcb_backend::monitors()
{
    std::vector<pixel_rect> result;
    // The 1 asks for active monitors only. The reply is null when the request fails, and the
    // fallback below then takes over.
    xcb_randr_get_monitors_reply_t* reply =
        xcb_randr_get_monitors_reply(conn, xcb_randr_get_monitors(conn, screen->root, 1), nullptr);
    if (reply) {
        for (xcb_randr_monitor_info_iterator_t m = xcb_randr_get_monitors_monitors_iterator(reply); m.rem;
             xcb_randr_monitor_info_next(&m)) {
            // Right and bottom are origin plus size, so they lie just outside: a 1280x1024 monitor
            // at (1920, 0) becomes {1920, 0, 3200, 1024}.
            const pixel_rect r{m.data->x, m.data->y, m.data->x + m.data->width, m.data->y + m.data->height};
            // Inserting at the front keeps the primary monitor first wherever the server lists it.
            if (m.data->primary)
                result.insert(result.begin(), r);
            else
                result.push_back(r);
        }
        std::free(reply);
    }
    // Without monitor information the whole X screen counts as one monitor, so the result is never
    // empty.
    if (result.empty())
        result.push_back({0, 0, screen->width_in_pixels, screen->height_in_pixels});
    return result;
}

std::optional<std::pair<double, double>> xcb_backend::logical_dpi()
{
    double dpi = 96;
    // Desktop settings reach clients as text in the root window's RESOURCE_MANAGER property. The
    // length limit counts 32-bit units, so up to 4 MiB are read.
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        conn, xcb_get_property(conn, 0, screen->root, XCB_ATOM_RESOURCE_MANAGER, XCB_ATOM_STRING, 0, 1 << 20),
        nullptr);
    if (reply) {
        const std::string resources(static_cast<const char*>(xcb_get_property_value(reply)),
                                    size_t(xcb_get_property_value_length(reply)));
        std::istringstream lines(resources);
        for (std::string line; std::getline(lines, line);)
            if (line.rfind("Xft.dpi:", 0) == 0) {
                // Skips the eight characters of "Xft.dpi:"; strtod passes over the blanks after
                // them, so "Xft.dpi: 144" gives 144 for both axes. Text that is no number reads as
                // 0 and is refused, leaving 96 or an earlier line's value.
                const double value = std::strtod(line.c_str() + 8, nullptr);
                if (value > 0 && value < 10000)
                    dpi = value;
            }
        std::free(reply);
    }
    return std::make_pair(dpi, dpi);
}

void xcb_backend::set_size_hints(xcb_window_t id, int32_t x, int32_t y, int32_t w, int32_t h)
{
    // WM_NORMAL_HINTS: the place is the program's choice, the size fixed.
    enum : uint32_t { us_position = 1, p_position = 4, p_min_size = 16, p_max_size = 32 };
    // The property is 18 words of 32 bits: flags, x, y, width, height, then minimum and maximum
    // size. Words whose flag is not set stay 0.
    uint32_t hints[18] = {};
    hints[0] = us_position | p_position | p_min_size | p_max_size;
    hints[1] = uint32_t(x);
    hints[2] = uint32_t(y);
    hints[3] = uint32_t(w);
    hints[4] = uint32_t(h);
    // Equal minimum and maximum sizes are what tell the window manager not to offer resizing.
    hints[5] = hints[7] = uint32_t(w);
    hints[6] = hints[8] = uint32_t(h);
    xcb_change_property(conn, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 32, 18,
                        hints);
}

handle xcb_backend::create_window(const window_spec& spec)
{
    // X carries window sizes in 16 bits; larger values would be cut by the casts to uint16_t
    // below.
    if (spec.client_width <= 0 || spec.client_height <= 0 || spec.client_width > 32767 || spec.client_height > 32767)
        return nullptr;
    auto r = std::make_unique<record>();
    r->width = spec.client_width;
    r->height = spec.client_height;
    r->thread = thread_id();
    r->pixels = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, r->width, r->height);
    // cairo reports failure through the status of a surface object, not through null. Returning
    // here lets the record's destructor release that object.
    if (cairo_surface_status(r->pixels) != CAIRO_STATUS_SUCCESS)
        return nullptr;
    r->id = xcb_generate_id(conn);
    const uint32_t values[] = {screen->black_pixel,
                               XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE |
                                   XCB_EVENT_MASK_POINTER_MOTION | XCB_EVENT_MASK_KEY_PRESS |
                                   XCB_EVENT_MASK_KEY_RELEASE | XCB_EVENT_MASK_LEAVE_WINDOW |
                                   XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_FOCUS_CHANGE};
    // The checked form waits for the server's verdict, so a refused window is noticed here instead
    // of as a later error event. The window is made at (0, 0) and stays unmapped until
    // place_window.
    xcb_generic_error_t* error = xcb_request_check(
        conn, xcb_create_window_checked(conn, XCB_COPY_FROM_PARENT, r->id, screen->root, 0, 0, uint16_t(r->width),
                                        uint16_t(r->height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                                        XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values));
    if (error) {
        std::free(error);
        return nullptr;
    }
    r->target = cairo_xcb_surface_create(conn, r->id, visual, r->width, r->height);
    // Announces that the program handles the close box itself: the window manager then sends a
    // message, which translate turns into close_request, instead of cutting the connection.
    xcb_change_property(conn, XCB_PROP_MODE_REPLACE, r->id, wm_protocols, XCB_ATOM_ATOM, 32, 1, &wm_delete_window);
    xcb_change_property(conn, XCB_PROP_MODE_REPLACE, r->id, net_wm_name, utf8_string, 8, uint32_t(spec.title.size()),
                        spec.title.data());
    xcb_change_property(conn, XCB_PROP_MODE_REPLACE, r->id, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                        uint32_t(spec.title.size()), spec.title.data());
    // WM_CLASS holds two strings, instance and class, each ended by a zero byte. The zeros are
    // appended as one-character strings because a literal would stop at them.
    const std::string wm_class = "vexora" + std::string(1, '\0') + spec.class_name + std::string(1, '\0');
    xcb_change_property(conn, XCB_PROP_MODE_REPLACE, r->id, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                        uint32_t(wm_class.size()), wm_class.data());
    set_size_hints(r->id, 0, 0, r->width, r->height);
    if (spec.icon && cairo_image_surface_get_format(spec.icon) == CAIRO_FORMAT_ARGB32) {
        // _NET_WM_ICON: width, height, then straight ARGB words.
        const int w = cairo_image_surface_get_width(spec.icon);
        const int h = cairo_image_surface_get_height(spec.icon);
        cairo_surface_flush(spec.icon);
        const unsigned char* data = cairo_image_surface_get_data(spec.icon);
        const int stride = cairo_image_surface_get_stride(spec.icon);
        std::vector<uint32_t> words{uint32_t(w), uint32_t(h)};
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                uint32_t p;
                std::memcpy(&p, data + y * stride + x * 4, 4);
                const uint32_t a = p >> 24;
                // cairo stores colours multiplied by alpha, the icon property wants them plain.
                // With alpha 128 a stored 64 becomes 64 * 255 / 128 = 127. Alpha 0 gives 0 and
                // avoids the division; min keeps a colour larger than its alpha within a byte.
                auto straight = [&](int shift) { return a ? std::min(255u, ((p >> shift) & 0xFF) * 255 / a) : 0u; };
                words.push_back((a << 24) | (straight(16) << 16) | (straight(8) << 8) | straight(0));
            }
        xcb_change_property(conn, XCB_PROP_MODE_REPLACE, r->id, net_wm_icon, XCB_ATOM_CARDINAL, 32,
                            uint32_t(words.size()), words.data());
    }
    // From here on the shared maps are touched. A null or dead owner is not found, and the window
    // is then made without one.
    std::lock_guard lock(mutex);
    if (record* owner = find(spec.owner))
        xcb_change_property(conn, XCB_PROP_MODE_REPLACE, r->id, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 32, 1,
                            &owner->id);
    const handle window = new_handle();
    // Must come before the move in the next statement, which empties r.
    by_id[r->id] = window;
    live.emplace(window, std::move(r));
    xcb_flush(conn);
    return window;
}

void xcb_backend::destroy_window(handle window)
{
    {
        std::lock_guard lock(mutex);
        record* r = find(window);
        if (!r)
            return;
        xcb_destroy_window(conn, r->id);
        // Uses r, so it must precede the erase from live, which frees the record. With the id gone
        // from by_id, the server's own destroy notification finds no window and is ignored.
        by_id.erase(r->id);
        live.erase(window);
        // Events of a dead window would never be delivered, and as long as the queue is not empty
        // wait returns at once.
        std::erase_if(pending, [&](const auto& p) { return p.first == window; });
        xcb_flush(conn);
    }
    forget_window(window);
}

bool xcb_backend::is_window(handle window)
{
    std::lock_guard lock(mutex);
    return find(window) != nullptr;
}

pixel_rect xcb_backend::window_rect(handle window)
{
    std::lock_guard lock(mutex);
    record* r = find(window);
    if (!r)
        return {};
    // The window manager may have moved the window or put it inside a frame, so the server is
    // asked where its corner lies on the root. Without an answer the rectangle starts at (0, 0)
    // with the right size.
    xcb_translate_coordinates_reply_t* at = xcb_translate_coordinates_reply(
        conn, xcb_translate_coordinates(conn, r->id, screen->root, 0, 0), nullptr);
    pixel_rect rect{0, 0, r->width, r->height};
    if (at) {
        rect = {at->dst_x, at->dst_y, at->dst_x + r->width, at->dst_y + r->height};
        std::free(at);
    }
    return rect;
}

void xcb_backend::place_window(handle window, int32_t x, int32_t y)
{
    std::lock_guard lock(mutex);
    record* r = find(window);
    if (!r)
        return;
    // The hints go out before the window is mapped, so that the window manager already knows the
    // wanted place when it first handles the window.
    set_size_hints(r->id, x, y, r->width, r->height);
    const uint32_t place[] = {uint32_t(x), uint32_t(y)};
    xcb_configure_window(conn, r->id, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, place);
    const uint32_t top[] = {XCB_STACK_MODE_ABOVE};
    xcb_configure_window(conn, r->id, XCB_CONFIG_WINDOW_STACK_MODE, top);
    xcb_map_window(conn, r->id);
    // The keyboard follows once the window is on the screen.
    r->focus_when_mapped = true;
    xcb_flush(conn);
}

// The surface is lent: it dies with the window, so it must not be kept beyond destroy_window.
cairo_surface_t* xcb_backend::surface(handle window)
{
    std::lock_guard lock(mutex);
    record* r = find(window);
    return r ? r->pixels : nullptr;
}

void xcb_backend::show(record& r, const pixel_rect& area)
{
    cairo_t* cr = cairo_create(r.target);
    // Copies the pixels, alpha included, instead of blending them over what the window showed
    // before.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, r.pixels, 0, 0);
    cairo_rectangle(cr, area.left, area.top, area.width(), area.height());
    cairo_fill(cr);
    cairo_destroy(cr);
    // Two flushes in this order: the first makes cairo issue its waiting drawing to the
    // connection, the second sends the connection's buffer to the server.
    cairo_surface_flush(r.target);
    xcb_flush(conn);
}

void xcb_backend::present(handle window, const pixel_rect& area)
{
    std::lock_guard lock(mutex);
    if (record* r = find(window))
        show(*r, area);
}

void xcb_backend::set_cursor(handle window, cursor shape)
{
    std::lock_guard lock(mutex);
    record* r = find(window);
    if (!r)
        return;
    // A shape is built on first use and shared by all windows until the destructor frees it; the
    // font is opened once in the same way.
    if (!cursors.contains(shape)) {
        if (!cursor_font) {
            cursor_font = xcb_generate_id(conn);
            xcb_open_font(conn, cursor_font, 6, "cursor");
        }
        // Glyphs of the X cursor font: left_ptr, hand2, xterm, watch, X_cursor.
        uint16_t glyph = 68;
        switch (shape) {
        case cursor::arrow: glyph = 68; break;
        case cursor::hand: glyph = 60; break;
        case cursor::text: glyph = 152; break;
        case cursor::wait: glyph = 150; break;
        case cursor::not_allowed: glyph = 0; break;
        }
        const xcb_cursor_t id = xcb_generate_id(conn);
        // In the cursor font each shape is followed by its mask, hence glyph + 1: the hand is 60
        // with mask 61. The six colour values give a black shape with a white edge.
        xcb_create_glyph_cursor(conn, id, cursor_font, cursor_font, glyph, uint16_t(glyph + 1), 0, 0, 0, 0xFFFF,
                                0xFFFF, 0xFFFF);
        cursors[shape] = id;
    }
    xcb_change_window_attributes(conn, r->id, XCB_CW_CURSOR, &cursors[shape]);
    xcb_flush(conn);
}

// Call with the mutex held. Exposes, map and destroy notifications are dealt with here and answer
// false; windows that died are added to gone, and the caller must report them once it has
// unlocked.
bool xcb_backend::translate(xcb_generic_event_t* x, handle& window, event& e, std::vector<handle>& gone)
{
    // Also sets window as a side effect, which the cases below rely on.
    auto ours = [&](xcb_window_t id) {
        auto it = by_id.find(id);
        window = it == by_id.end() ? nullptr : it->second;
        return window != nullptr;
    };
    e = event{};
    // The top bit marks events sent by another client, as the window manager's close message is;
    // without the mask those would match no case.
    switch (x->response_type & 0x7F) {
    case XCB_BUTTON_PRESS:
    case XCB_BUTTON_RELEASE: {
        auto* b = reinterpret_cast<xcb_button_press_event_t*>(x);
        if (!ours(b->event))
            return false;
        const bool press = (x->response_type & 0x7F) == XCB_BUTTON_PRESS;
        e.x = b->event_x;
        e.y = b->event_y;
        int32_t buttons = buttons_of(b->state);
        // X reports the wheel as buttons: 4 up, 5 down, 6 left, 7 right. Button 5 thus gives the Y
        // axis and -1. A step comes as press and release, so the release is dropped to count it
        // once.
        if (b->detail >= 4 && b->detail <= 7) {
            if (!press)
                return false;
            e.type = event::mouse_wheel;
            e.axis = b->detail >= 6 ? VSTGUI::kMouseWheelAxisX : VSTGUI::kMouseWheelAxisY;
            e.distance = (b->detail == 4 || b->detail == 7) ? 1.f : -1.f;
            e.buttons = buttons;
            return true;
        }
        // A press names its button; a release's state still holds it.
        if (b->detail == 1)
            buttons |= VSTGUI::kLButton;
        else if (b->detail == 2)
            buttons |= VSTGUI::kMButton;
        else if (b->detail == 3)
            buttons |= VSTGUI::kRButton;
        e.type = press ? event::mouse_down : event::mouse_up;
        e.buttons = buttons;
        return true;
    }
    case XCB_MOTION_NOTIFY: {
        auto* m = reinterpret_cast<xcb_motion_notify_event_t*>(x);
        if (!ours(m->event))
            return false;
        e.type = event::mouse_move;
        e.x = m->event_x;
        e.y = m->event_y;
        e.buttons = buttons_of(m->state);
        return true;
    }
    case XCB_LEAVE_NOTIFY: {
        auto* l = reinterpret_cast<xcb_leave_notify_event_t*>(x);
        // With this detail the pointer went into a child window and is still inside ours.
        if (!ours(l->event) || l->detail == XCB_NOTIFY_DETAIL_INFERIOR)
            return false;
        e.type = event::mouse_exit;
        return true;
    }
    case XCB_KEY_PRESS:
    case XCB_KEY_RELEASE: {
        auto* k = reinterpret_cast<xcb_key_press_event_t*>(x);
        if (!ours(k->event) || !keys)
            return false;
        // The event's own modifier state and group decide the symbol.
        xkb_state_update_mask(keys, k->state & 0xFF, 0, 0, 0, 0, (k->state >> 13) & 3);
        // The state has just been loaded from the event: the low eight bits as modifiers, bits 13
        // and 14 as the keyboard group. A state of 0x2004 means Control held in group 1.
        const xkb_keysym_t sym = xkb_state_key_get_one_sym(keys, k->detail);
        if (!key_code_of(sym, k->state, e.key))
            return false;
        e.type = (x->response_type & 0x7F) == XCB_KEY_PRESS ? event::key_down : event::key_up;
        return true;
    }
    case XCB_CLIENT_MESSAGE: {
        auto* c = reinterpret_cast<xcb_client_message_event_t*>(x);
        // Window managers send other WM_PROTOCOLS messages too; the first data word tells which
        // one this is.
        if (!ours(c->window) || c->type != wm_protocols || c->data.data32[0] != wm_delete_window)
            return false;
        e.type = event::close_request;
        return true;
    }
    case XCB_FOCUS_OUT: {
        auto* f = reinterpret_cast<xcb_focus_out_event_t*>(x);
        if (!ours(f->event))
            return false;
        e.type = event::focus_lost;
        return true;
    }
    case XCB_EXPOSE: {
        auto* ex = reinterpret_cast<xcb_expose_event_t*>(x);
        // The image still holds the last drawing, so the area is restored at once, whichever
        // thread read the event.
        if (ours(ex->window))
            show(*find(window), {ex->x, ex->y, ex->x + ex->width, ex->y + ex->height});
        return false;
    }
    case XCB_MAP_NOTIFY: {
        auto* m = reinterpret_cast<xcb_map_notify_event_t*>(x);
        if (ours(m->window) && find(window)->focus_when_mapped) {
            find(window)->focus_when_mapped = false;
            // X refuses the focus to a window that is not viewable, which is why place_window
            // leaves this to the map notification.
            xcb_set_input_focus(conn, XCB_INPUT_FOCUS_POINTER_ROOT, m->window, XCB_CURRENT_TIME);
            xcb_flush(conn);
        }
        return false;
    }
    case XCB_DESTROY_NOTIFY: {
        // Destroyed behind our back (a window manager's kill): forget it.
        auto* d = reinterpret_cast<xcb_destroy_notify_event_t*>(x);
        // Only windows the server lost without destroy_window get here. The sink cannot be told
        // yet, as the mutex is held.
        if (ours(d->window)) {
            by_id.erase(d->window);
            live.erase(window);
            gone.push_back(window);
        }
        return false;
    }
    default:
        return false;
    }
}

// When it answers false, window and e are left untouched.
bool xcb_backend::next_event(handle& window, event& e)
{
    const uint32_t me = thread_id();
    std::vector<handle> gone;
    bool found = false;
    {
        std::lock_guard lock(mutex);
        // Parked events were read earlier than what still waits on the connection, so taking them
        // first keeps each window's events in order.
        for (auto it = pending.begin(); it != pending.end(); ++it) {
            record* r = find(it->first);
            if (r && r->thread == me) {
                window = it->first;
                e = it->second;
                pending.erase(it);
                return true;
            }
        }
        // Reads on past events that were handled in translate or belong to other threads, until
        // one fits this thread or nothing is left.
        while (!found) {
            xcb_generic_event_t* x = xcb_poll_for_event(conn);
            if (!x)
                break;
            handle target = nullptr;
            event translated;
            if (translate(x, target, translated, gone)) {
                record* r = find(target);
                if (r && r->thread == me) {
                    window = target;
                    e = translated;
                    found = true;
                } else if (r) {
                    // Left for the thread that made the window, which finds it at its next call.
                    pending.emplace_back(target, translated);
                }
            }
            std::free(x);
        }
    }
    for (handle dead : gone)
        forget_window(dead);
    return found;
}

void xcb_backend::wait(int timeout_ms)
{
    std::vector<handle> gone;
    {
        std::lock_guard lock(mutex);
        // Any parked event ends the wait, even one for another thread's window.
        if (!pending.empty())
            return;
        // Replies waited for elsewhere may have read events off the socket already: the socket stays quiet then.
        xcb_flush(conn);
        // Looks only at events xcb already holds in memory. An event found here has no caller to
        // go to, so it is parked for next_event.
        if (xcb_generic_event_t* x = xcb_poll_for_queued_event(conn)) {
            handle target = nullptr;
            event translated;
            if (translate(x, target, translated, gone) && find(target))
                pending.emplace_back(target, translated);
            std::free(x);
        }
    }
    for (handle dead : gone)
        forget_window(dead);
    // A window died, perhaps the modal dialog: returning now lets the loop check is_window without
    // sitting out the timeout.
    if (!gone.empty())
        return;
    {
        std::lock_guard lock(mutex);
        if (!pending.empty())
            return;
    }
    // Polls without the mutex, so other threads can use the backend meanwhile. The result is not
    // needed: after data, timeout or error alike the caller's loop turns to next_event again.
    pollfd fd{xcb_get_file_descriptor(conn), POLLIN, 0};
    poll(&fd, 1, timeout_ms);
}

uint64_t xcb_backend::now_ms()
{
    using namespace std::chrono;
    // The steady clock does not jump when the system time is set, so timers due by it keep their
    // periods.
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Answers 0, which X never uses for a window, when the handle names no live one.
uint32_t xcb_backend::x_window(handle window)
{
    std::lock_guard lock(mutex);
    record* r = find(window);
    return r ? r->id : 0;
}

} // namespace

// Null when the server cannot be reached or setup fails. A null display makes xcb fall back to
// $DISPLAY.
std::shared_ptr<backend> make_xcb_backend(const char* display)
{
    return xcb_backend::connect(display);
}

// Any other backend has no X ids, so the cast fails and the answer is 0, the same as for a dead
// handle.
uint32_t x_window_of(backend& display, handle window)
{
    auto* x = dynamic_cast<xcb_backend*>(&display);
    return x ? x->x_window(window) : 0;
}

} // namespace window_system
