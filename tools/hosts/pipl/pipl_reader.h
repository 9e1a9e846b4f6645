#pragma once

// The plug-in property list (PiPL) as the modules export it, read for the simulated hosts: a 10-byte header
// (version, reserved, property count), then per property its vendor, key, id, length and data, the data padded with
// zero bytes to a multiple of four. Windows byte order: integers little-endian, codes as their little-endian number.
// Each host picks the properties it needs.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace pipl {

struct property {
    uint32_t key = 0;          ///< four_cc of the key
    std::vector<uint8_t> data; ///< `length` bytes, without the padding
};

struct property_list {
    std::vector<property> properties; ///< in the list's order; those before a damaged one when not `complete`
    bool complete = false;            ///< every property and its padding in bounds, and no bytes after the last
};

/// Reads a list of `size` bytes.
property_list read_properties(const unsigned char* bytes, size_t size);

/// A little-endian 16-bit or 32-bit number at `p`.
uint16_t le16(const unsigned char* p);
uint32_t le32(const unsigned char* p);

/// The four characters of a code stored as its little-endian number (the first character its most significant
/// byte), e.g. a module's 'kind'; empty when `data` is shorter than four bytes.
std::string code_text(const std::vector<uint8_t>& data);

/// The text of `data` from `from` up to its first zero byte (or its end).
std::string zero_terminated(const std::vector<uint8_t>& data, size_t from = 0);

} // namespace pipl
