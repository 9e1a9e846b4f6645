#include "ov/exr_header_guard.h"

#include <algorithm>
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

namespace {

// Enough for every name, number and list entry OpenEXR reads itself, without touching the whole of a huge
// value a damaged header claims.
constexpr size_t zeroed_past_end = 64 * 1024;

unsigned DLL_CALLCONV read_zero_tail(void* buffer, unsigned size, unsigned count, fi_handle handle)
{
    auto& stream = *static_cast<zero_tail_stream*>(handle);
    if (size == 0)
        return 0;
    const size_t wanted = size_t(size) * count;
    const size_t there = std::min(wanted, stream.size - std::min(stream.at, stream.size));
    if (there > 0)
        std::memcpy(buffer, stream.data + stream.at, there);
    zero_short_read(buffer, there, wanted);
    stream.at += there;
    return unsigned(there / size);
}

unsigned DLL_CALLCONV write_nothing(void*, unsigned, unsigned, fi_handle)
{
    return 0;
}

int DLL_CALLCONV seek_zero_tail(fi_handle handle, long offset, int origin)
{
    auto& stream = *static_cast<zero_tail_stream*>(handle);
    const long base = origin == SEEK_SET ? 0 : origin == SEEK_CUR ? long(stream.at) : long(stream.size);
    if (offset < -base)
        return -1;
    stream.at = size_t(base + offset);
    return 0;
}

long DLL_CALLCONV tell_zero_tail(fi_handle handle)
{
    return long(static_cast<zero_tail_stream*>(handle)->at);
}

} // namespace

void zero_short_read(void* buffer, size_t got, size_t wanted)
{
    if (got < wanted)
        std::memset(static_cast<uint8_t*>(buffer) + got, 0, std::min(wanted - got, zeroed_past_end));
}

FreeImageIO zero_tail_io()
{
    return FreeImageIO{read_zero_tail, write_nothing, seek_zero_tail, tell_zero_tail};
}

} // namespace ov
