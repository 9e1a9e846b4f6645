#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ov::platform {

/// Largest screen profile taken from the X server; a larger property counts as none.
inline constexpr uint32_t max_screen_profile_bytes = 16u << 20;

/// The property that holds the profile of monitor `index` on the root window: "_ICC_PROFILE" for the first,
/// "_ICC_PROFILE_<index>" for the others.
std::string screen_profile_atom_name(int index);

/// The ICC profile bytes the X server keeps for monitor `index` (the monitor's place among the screens the
/// program sees) on the root window of the display named by $DISPLAY, or `display` when given. Empty when no
/// display can be reached, the property is missing, is not 8-bit data or is larger than `max_bytes`. Opens a
/// connection of its own for the call. Any thread.
std::vector<uint8_t> x11_screen_profile(int index, const char* display = nullptr,
                                        uint32_t max_bytes = max_screen_profile_bytes);

} // namespace ov::platform
