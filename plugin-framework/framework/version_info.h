#pragma once

#include <cstdint>

namespace ov1 {

/// A version as four numbers; the framework's component and default host report 3.1.0.0.
struct version_info {
    uint32_t major = 0;
    uint32_t minor = 0;
    uint32_t patch = 0;
    uint32_t build = 0;
};

} // namespace ov1
