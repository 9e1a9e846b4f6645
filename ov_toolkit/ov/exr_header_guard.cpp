#include "ov/exr_header_guard.h"

#include <cstdint>
#include <cstring>

namespace ov {

bool exr_headers_within(const QByteArray& bytes)
{
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.constData());
    const size_t size = size_t(bytes.size());
    static const uint8_t magic[4] = {0x76, 0x2F, 0x31, 0x01};
    if (size < 8 || std::memcmp(data, magic, sizeof magic) != 0)
        return false;
    // The version's flag bit 12: a list of headers, ended by an empty one.
    const bool multi_part = (data[5] & 0x10) != 0;
    size_t at = 8;
    auto skip_text = [&] {
        const void* end = std::memchr(data + at, 0, size - at);
        if (end == nullptr)
            return false;
        at = size_t(static_cast<const uint8_t*>(end) - data) + 1;
        return true;
    };
    do {
        for (;;) {
            if (at >= size)
                return false;
            if (data[at] == 0) {
                ++at;
                break;
            }
            if (!skip_text() || !skip_text() || size - at < 4)
                return false;
            const int32_t length = int32_t(uint32_t(data[at]) | uint32_t(data[at + 1]) << 8 |
                                           uint32_t(data[at + 2]) << 16 | uint32_t(data[at + 3]) << 24);
            at += 4;
            if (length < 0 || size_t(length) > size - at)
                return false;
            at += size_t(length);
        }
    } while (multi_part && at < size && data[at] != 0);
    return !multi_part || at < size;
}

} // namespace ov
