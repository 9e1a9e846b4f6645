#pragma once

// Strict UTF-8, as the system's conversion to UTF-16 takes it: the registry store and the framework's texts
// accept only what it would.

#include <cstddef>
#include <string>
#include <string_view>

namespace utf8 {

/// True when `text` is well-formed UTF-8: no stray or missing continuation bytes, no overlong forms, no
/// surrogates, nothing past U+10FFFF. With `out`, its code points are appended there (on failure, those before
/// the fault). Any thread.
inline bool decode(std::string_view text, std::u32string* out = nullptr)
{
    for (size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        size_t length;
        char32_t cp;
        if (lead < 0x80) {
            length = 1;
            cp = lead;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            cp = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            cp = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            cp = lead & 0x07;
        } else {
            return false;
        }
        if (i + length > text.size())
            return false;
        for (size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (next & 0x3F);
        }
        const bool overlong = (length == 3 && cp < 0x800) || (length == 4 && cp < 0x10000);
        if (overlong || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        if (out)
            out->push_back(cp);
        i += length;
    }
    return true;
}

} // namespace utf8
