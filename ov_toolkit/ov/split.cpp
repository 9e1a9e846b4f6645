/*
 * Scans the text once, copying out the piece before each separator, then appends the remaining
 * text as the last piece.
 */
#include "ov/split.h"

namespace ov {

std::vector<std::string> split(const std::string& text, char separator, int max_splits)
{
    std::vector<std::string> parts;
    if (text.empty()) {
        parts.emplace_back();
        return parts;
    }
    size_t segment_start = 0;
    int count = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != separator)
            continue;
        parts.push_back(text.substr(segment_start, i - segment_start));
        ++count;
        segment_start = i + 1;
        if (max_splits > 0 && count >= max_splits)
            break;
    }
    // After a trailing separator segment_start equals the size, which substr accepts, giving an
    // empty last piece.
    parts.push_back(text.substr(segment_start));
    return parts;
}

} // namespace ov
