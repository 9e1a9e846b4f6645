#include "pipl.h"

#include <string_view>

namespace ov1 {

// Builds the property list at compile time: a short header, then properties of vendor, key, id, length and data,
// each padded with zero bytes to a multiple of four.
struct pipl_builder {
    std::array<unsigned char, pipl_size> bytes{};
    size_t at = 0;

    constexpr void u8(uint32_t v) { bytes[at++] = static_cast<unsigned char>(v); }
    constexpr void u16(uint32_t v) { u8(v & 0xFF), u8(v >> 8 & 0xFF); }
    constexpr void u32(uint32_t v) { u16(v & 0xFFFF), u16(v >> 16); }
    // A code as its number, little-endian: the characters come out reversed.
    constexpr void code(const char (&c)[5]) { u32(four_cc(c)); }

    constexpr void property(const char (&key)[5], uint32_t length)
    {
        code("8BIM");
        code(key);
        u32(0);
        u32(length);
    }
    constexpr void pad()
    {
        while ((at - 10) % 4 != 0) // properties start after the 10-byte header
            u8(0);
    }
    // One length byte, then the text, zero-filled to `length`.
    constexpr void counted_text(const char (&key)[5], std::string_view text, uint32_t length)
    {
        property(key, length);
        const size_t start = at;
        u8(uint32_t(text.size()));
        for (char c : text)
            u8(uint8_t(c));
        while (at < start + length)
            u8(0);
        pad();
    }
};

constexpr std::array<unsigned char, pipl_size> build_pipl()
{
    pipl_builder b;
    b.u16(1);  // version
    b.u32(0);  // reserved
    b.u32(12); // property count
    b.property("kind", 4);
    b.code("eFKT");
    b.counted_text("name", "Vexora", 8);
    b.counted_text("catg", "Orvane", 8);
    b.property("8664", 16);
    for (char c : std::string_view("EntryPointFunc"))
        b.u8(uint8_t(c));
    b.u8(0), b.u8(0);
    b.property("ePVR", 4);
    b.u16(2), b.u16(0);
    b.property("eSVR", 4);
    b.u16(13), b.u16(25);
    b.property("eVER", 4);
    b.u32(pack_effect_version(3, 1, 0, 0));
    b.property("eINF", 2);
    b.u16(0);
    b.pad();
    b.property("eGLO", 4);
    b.u32(aex_out_flags);
    b.property("eGL2", 4);
    b.u32(aex_out_flags2);
    b.counted_text("eMNA", "Vexora", 8);
    b.property("aeFL", 4);
    b.u32(0);
    if (b.at != pipl_size)
        throw "the property list's size";
    return b.bytes;
}

} // namespace ov1

extern "C" const std::array<unsigned char, ov1::pipl_size> PiPL = ov1::build_pipl();
