#pragma once

#include "ov/exception.h"

#include <string>
#include <type_traits>

namespace ov {

/// Calls `kernel` with std::integral_constant<int, N> for pixels of `bytes` bytes, N being one of the sizes
/// images come in (1, 2, 3, 4, 6, 8, 12, 16), so each kernel is compiled once per size and not switched per
/// pixel. Any other size throws ov::exception naming `operation`, on the calling thread.
template <typename Kernel>
void with_pixel_size(int bytes, const char* operation, Kernel&& kernel)
{
    switch (bytes) {
    case 1: kernel(std::integral_constant<int, 1>{}); return;
    case 2: kernel(std::integral_constant<int, 2>{}); return;
    case 3: kernel(std::integral_constant<int, 3>{}); return;
    case 4: kernel(std::integral_constant<int, 4>{}); return;
    case 6: kernel(std::integral_constant<int, 6>{}); return;
    case 8: kernel(std::integral_constant<int, 8>{}); return;
    case 12: kernel(std::integral_constant<int, 12>{}); return;
    case 16: kernel(std::integral_constant<int, 16>{}); return;
    default:
        throw exception(std::string("ERROR: ") + operation + " does not support images with " + std::to_string(bytes) +
                        " bytes per pixel.");
    }
}

} // namespace ov
