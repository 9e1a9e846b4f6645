/*
 * Creates, centres and destroys the editor's native windows through the window_system backend. The
 * single window_class object fixes the class name and loads the icon when first asked for, so
 * module_instance must be recorded before that. Its create method returns a window object, which
 * asks the backend whether its handle still lives, as the user can close the window at any time.
 */
#include "framework/window.h"

#include "vstgui/bitmap.h"
#include "vstgui/window_system.h"
#include "windows/shell.h"

#include <algorithm>
#include <atomic>
#include <cstdio>

namespace ov1 {

void* module_instance = nullptr;

namespace {

std::atomic<int64_t> class_objects{0};

// The monitor MonitorFromWindow would pick: the one sharing the most area with the window, the primary one
// when it meets none. Empty without monitors.
window_system::pixel_rect monitor_of(window_system::backend& b, native_window window)
{
    const auto monitors = b.monitors();
    if (monitors.empty())
        return {};
    if (window == nullptr || !b.is_window(window))
        return monitors.front();
    const window_system::pixel_rect r = b.window_rect(window);
    const window_system::pixel_rect* best = &monitors.front();
    int64_t best_area = 0;
    for (const auto& m : monitors) {
        const int64_t w = std::max(0, std::min(r.right, m.right) - std::max(r.left, m.left));
        const int64_t h = std::max(0, std::min(r.bottom, m.bottom) - std::max(r.top, m.top));
        if (w * h > best_area) {
            best_area = w * h;
            best = &m;
        }
    }
    // The pointer refers into the local monitor list, so the rectangle is returned by value.
    return *best;
}

} // namespace

void* this_module_base()
{
    // This function's own address lies inside the module, so the lookup finds this shared object
    // and not the host's executable.
    return windows_shell::module_base_of(reinterpret_cast<const void*>(&this_module_base));
}

std::string window_class_name(const void* module)
{
    // Sixteen digits and the terminating null; a handle of 0x7F00 gives
    // "ov_window0000000000007F00".
    char digits[17];
    std::snprintf(digits, sizeof digits, "%016llX",
                  static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(module)));
    return std::string("ov_window") + digits;
}

uint32_t current_thread_id()
{
    return window_system::thread_id();
}

window::~window()
{
    destroy();
}

bool window::is_alive() const
{
    window_system::backend* b = window_system::current();
    return native != nullptr && b != nullptr && b->is_window(native);
}

void window::destroy()
{
    if (!is_alive())
        return;
    native_window dying = native;
    // Cleared before the native call, so a destroy re-entered during it finds the window dead and
    // does not destroy it twice.
    native = nullptr;
    window_system::current()->destroy_window(dying);
}

window_class& window_class::instance(const std::string& icon)
{
    static window_class the_class(icon);
    return the_class;
}

int64_t window_class::use_count()
{
    return class_objects.load();
}

window_class::window_class(const std::string& icon_name)
{
    // Only the object that raises the count from 0 sets the name and loads the icon.
    if (class_objects++ != 0)
        return;
    name = window_class_name(module_instance);
    if (icon_name.empty())
        return;
    icon = icon_name + ".ico";
    // The icon is a PNG picture among the module's resources; without it the windows have none.
    VSTGUI::CBitmap picture{VSTGUI::CResourceDescription(icon)};
    // Takes a reference of its own, since the local bitmap goes when the constructor ends; the
    // destructor gives it back.
    if (VSTGUI::IPlatformBitmap* pixels = picture.getPlatformBitmap())
        icon_picture = cairo_surface_reference(pixels->getSurface());
}

window_class::~window_class()
{
    // The last class object unregisters the class: its icon goes.
    if (--class_objects == 0 && icon_picture)
        cairo_surface_destroy(static_cast<cairo_surface_t*>(icon_picture));
}

std::shared_ptr<window> window_class::create(view_size size, const std::string& title, native_window parent)
{
    // The constructor is private, so make_shared cannot be used. Returned early, this object has
    // null handles, and cview_v1::open refuses it.
    std::shared_ptr<window> made(new window);
    window_system::backend* b = window_system::current();
    if (b == nullptr || size.width <= 0 || size.height <= 0)
        return made;
    const window_system::pixel_rect insets = b->frame_insets();
    // Centring needs the size with the frame: a 1024-pixel client with insets of 4 on each side is
    // 1032 wide.
    const int32_t outer_width = size.width + insets.left + insets.right;
    const int32_t outer_height = size.height + insets.top + insets.bottom;

    window_system::window_spec spec;
    spec.client_width = size.width;
    spec.client_height = size.height;
    spec.title = title;
    // A parent handle that no longer names a window is dropped, and the new window has no owner.
    spec.owner = b->is_window(parent) ? parent : nullptr;
    spec.class_name = name;
    spec.icon = static_cast<cairo_surface_t*>(icon_picture);
    const native_window created = b->create_window(spec);
    if (created == nullptr)
        return made;

    // Centred on the full rectangle of the parent's monitor, or of the primary one; divisions truncate.
    const window_system::pixel_rect area = monitor_of(*b, parent);
    // On a 1920-wide monitor starting at 1920, a 1032-wide window lands at 1920 + 888 / 2 = 2364.
    // One larger than the monitor gets a negative offset and overhangs both sides.
    const int32_t x = area.left + (area.width() - outer_width) / 2;
    const int32_t y = area.top + (area.height() - outer_height) / 2;
    b->place_window(created, x, y);

    // Set only once the window exists and is placed, so a non-null content handle marks a
    // completed creation.
    made->native = created;
    made->content = created;
    made->thread = current_thread_id();
    return made;
}

} // namespace ov1
