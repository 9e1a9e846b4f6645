#pragma once

// Four-character codes as the plug-in APIs, their resources and the editor kit use them.

#include <cstdint>

/// A four-character code as one number, first character in the high byte ('FXTC', '8BIM').
constexpr uint32_t four_cc(const char (&code)[5])
{
    return uint32_t(uint8_t(code[0])) << 24 | uint32_t(uint8_t(code[1])) << 16 | uint32_t(uint8_t(code[2])) << 8 |
           uint32_t(uint8_t(code[3]));
}
