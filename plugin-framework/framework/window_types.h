#pragma once

#include <cstdint>

namespace ov1 {

/// A native window handle as the framework passes it around (owner of boxes, the host's main window); opaque.
using native_window = void*;

/// Width and height of a window's client area, in pixels.
struct view_size {
    int32_t width = 0;
    int32_t height = 0;
};

} // namespace ov1
