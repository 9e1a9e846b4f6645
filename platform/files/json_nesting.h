#pragma once

// JSON text read from a file outside data names is parsed only when its containers nest no deeper than a bound:
// an iterative parser still keeps a stack of every open container, and a text of a million brackets would cost it
// that much before failing. Counted over the raw text, brackets inside strings (escapes included) left out.

#include <string_view>

namespace json_nesting {

/// True when no bracket or brace in `text` opens a container deeper than `limit` levels.
inline bool within(std::string_view text, int limit)
{
    int depth = 0;
    bool in_string = false, escaped = false;
    for (const char c : text) {
        if (in_string) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                in_string = false;
        } else if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit)
                return false;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return true;
}

} // namespace json_nesting
