#include "vstgui/window_system.h"

namespace window_system {

std::shared_ptr<backend> make_xcb_backend(const char*)
{
    return nullptr;
}

} // namespace window_system
