#include "ov/exr_header_guard.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace ov {

namespace {

uint32_t little_endian_32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// The values OpenEXR reads at a size of their own, whatever length the attribute states.
struct fixed_size_value {
    const char* type;
    size_t size;
};
constexpr fixed_size_value fixed_size_values[] = {
    {"box2f", 16},    {"box2i", 16},   {"chromaticities", 32}, {"compression", 1}, {"deepImageState", 1},
    {"double", 8},    {"envmap", 1},   {"float", 4},           {"int", 4},         {"keycode", 28},
    {"lineOrder", 1}, {"m33d", 72},    {"m33f", 36},           {"m44d", 128},      {"m44f", 64},
    {"rational", 8},  {"tiledesc", 9}, {"timecode", 8},        {"v2d", 16},        {"v2f", 8},
    {"v2i", 8},       {"v3d", 24},     {"v3f", 12},            {"v3i", 12},
};

// Whether OpenEXR, reading a value of `type`, takes exactly its `length` bytes. Where it takes more or fewer,
// it goes on reading attributes at another place than the one written, and a length it then meets there
// makes it allocate and copy up to 2 GiB for one attribute. Strings, types it does not know and its ID
// manifests are read at the length stated.
bool value_read_at_its_length(const char* type, const uint8_t* value, size_t length)
{
    for (const fixed_size_value& fixed : fixed_size_values)
        if (std::strcmp(type, fixed.type) == 0)
            return length == fixed.size;
    if (std::strcmp(type, "chlist") == 0) {
        // Channels of a name and 16 bytes, read up to an empty name.
        size_t at = 0;
        while (at < length && value[at] != 0) {
            const void* end = std::memchr(value + at, 0, length - at);
            if (end == nullptr)
                return false;
            at = size_t(static_cast<const uint8_t*>(end) - value) + 1;
            if (length - at < 16)
                return false;
            at += 16;
        }
        return at + 1 == length;
    }
    if (std::strcmp(type, "preview") == 0) {
        // Width and height, then four bytes a pixel.
        return length >= 8 && (length - 8) % 4 == 0 &&
               uint64_t(little_endian_32(value)) * little_endian_32(value + 4) == (length - 8) / 4;
    }
    if (std::strcmp(type, "stringvector") == 0) {
        // Strings of a length and their bytes, read while the stated length lasts.
        size_t at = 0;
        while (at < length) {
            if (length - at < 4)
                return false;
            const int32_t string_length = int32_t(little_endian_32(value + at));
            at += 4;
            if (string_length < 0 || size_t(string_length) > length - at)
                return false;
            at += size_t(string_length);
        }
        return true;
    }
    if (std::strcmp(type, "floatvector") == 0)
        return length % 4 == 0;
    return true;
}

} // namespace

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
            if (!skip_text())
                return false;
            const char* type = reinterpret_cast<const char*>(data + at);
            if (!skip_text() || size - at < 4)
                return false;
            const int32_t length = int32_t(little_endian_32(data + at));
            at += 4;
            if (length < 0 || size_t(length) > size - at || !value_read_at_its_length(type, data + at, size_t(length)))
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
