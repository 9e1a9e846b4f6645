#pragma once

// The plug-in modules' resources (property lists, scripting terminology) are written at compile time into byte
// arrays the modules export, where a resource compiler would put them elsewhere. Both adapters write theirs with
// these two builders.

#include "four_cc.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

/// Writes N bytes in a constant expression: little-endian numbers, four-character codes as their number (so the
/// characters come out reversed), texts without and with a length byte. Writing past N fails the constant
/// evaluation.
template <size_t N>
struct resource_writer {
    std::array<unsigned char, N> bytes{};
    size_t at = 0;

    constexpr void u8(uint32_t v) { bytes[at++] = static_cast<unsigned char>(v); }
    constexpr void u16(uint32_t v) { u8(v & 0xFF), u8(v >> 8 & 0xFF); }
    constexpr void u32(uint32_t v) { u16(v & 0xFFFF), u16(v >> 16); }
    constexpr void code(uint32_t c) { u32(c); }
    constexpr void code(const char (&c)[5]) { u32(four_cc(c)); }
    constexpr void text(std::string_view t)
    {
        for (char c : t)
            u8(uint8_t(c));
    }
    /// One length byte, then the text.
    constexpr void counted(std::string_view t)
    {
        u8(uint32_t(t.size()));
        text(t);
    }
    constexpr void zeros_to(size_t end)
    {
        while (at < end)
            u8(0);
    }
};

/// A plug-in property list: a 10-byte header, then properties of vendor "8BIM", key, id 0, length and data. Each
/// property's data is zero-filled to its length and then to a multiple of four; `finish` closes the last one.
template <size_t N>
struct pipl_writer : resource_writer<N> {
    size_t end = 0;

    constexpr void header(uint32_t property_count)
    {
        this->u16(1); // version
        this->u32(0); // reserved
        this->u32(property_count);
    }
    constexpr void property(const char (&key)[5], uint32_t length)
    {
        finish();
        this->code("8BIM");
        this->code(key);
        this->u32(0);
        this->u32(length);
        end = this->at + length;
    }
    constexpr void finish()
    {
        this->zeros_to(end);
        while ((this->at - 10) % 4 != 0) // properties start after the header
            this->u8(0);
    }
};
