#pragma once

// The X server display: windows through xcb, keys through xkbcommon, monitors through RandR, the DPI from the
// server's Xft.dpi resource (96 without one). The window manager's frame is its own: our windows report no
// insets and are placed by their client area.
#include "vstgui/window_system.h"

#include <cstdint>
#include <memory>

namespace window_system {

/// Connects to the X server `display` (null: $DISPLAY); null when none answers.
std::shared_ptr<backend> make_xcb_backend(const char* display);

/// The X window behind one of an xcb backend's handles; 0 for another handle or backend.
uint32_t x_window_of(backend& display, handle window);

} // namespace window_system
