/*
 * Walks the list with one offset that is checked against the size before anything is read there,
 * so damaged input ends the walk early with the properties found so far and `complete` false.
 */
#include "pipl_reader.h"

namespace pipl {

uint16_t le16(const unsigned char* p)
{
    return uint16_t(p[0] | p[1] << 8);
}

uint32_t le32(const unsigned char* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

std::string code_text(const std::vector<uint8_t>& data)
{
    if (data.size() < 4)
        return {};
    const uint32_t code = le32(data.data());
    return {char(code >> 24), char(code >> 16), char(code >> 8), char(code)};
}

std::string zero_terminated(const std::vector<uint8_t>& data, size_t from)
{
    std::string text;
    for (size_t i = from; i < data.size() && data[i] != 0; ++i)
        text += char(data[i]);
    return text;
}

property_list read_properties(const unsigned char* bytes, size_t size)
{
    constexpr size_t header = 10, property_header = 16;
    property_list list;
    if (bytes == nullptr || size < header)
        return list;
    const uint32_t count = le32(bytes + 6);
    size_t at = header;
    for (uint32_t n = 0; n < count; ++n) {
        // `at` is at most `size` here, so the unsigned subtraction cannot wrap.
        if (size - at < property_header)
            return list;
        const unsigned char* p = bytes + at;
        const uint32_t length = le32(p + 12);
        at += property_header;
        // Compared with the bytes left rather than added to `at`, so a huge length cannot
        // overflow.
        if (length > size - at)
            return list;
        list.properties.push_back({le32(p + 4), std::vector<uint8_t>(bytes + at, bytes + at + length)});
        // Its padding must lie inside the list too.
        at += (size_t(length) + 3) / 4 * 4;
        // A length of 5 advances by 8; when those 3 padding bytes are cut off, the property stays
        // listed.
        if (at > size)
            return list;
    }
    list.complete = at == size;
    return list;
}

} // namespace pipl
