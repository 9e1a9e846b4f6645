#include "ov/radiance_header_guard.h"

namespace ov {

bool radiance_header_lines_fit(const QByteArray& head)
{
    bool header_ended = false;
    int from = 0;
    while (from < head.size()) {
        const int end = head.indexOf('\n', from);
        // A line cut off by the end of `head` is judged by what is there.
        const int length = (end < 0 ? head.size() : end) - from;
        if (length > radiance_longest_header_line)
            return false;
        if (end < 0 || header_ended)
            return header_ended;
        // The size line follows the empty line that ends the header; it is read like the others.
        header_ended = length == 0;
        from = end + 1;
    }
    return header_ended;
}

} // namespace ov
