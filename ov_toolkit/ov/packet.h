#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ov {

/// A container of typed values with a compact tagged byte form (little-endian), a hex dump and a text dump.
/// The user fills the lists directly. One thread at a time.
class packet {
public:
    packet() = default;
    /// Reads `bytes` with from_bytes (and so throws as it does).
    explicit packet(const std::string& bytes);

    /// The byte form. Lists of 2 to 255 elements are written as one block unless `element_wise` is set;
    /// strings are always written one by one with a 32-bit length.
    std::string to_bytes(bool element_wise) const;
    /// Replaces the contents by what `bytes` holds. Safe on any input: no length is trusted beyond the bytes
    /// present. Bytes that end inside an entry (its value, length or block runs past the end) throw
    /// ov::exception naming the entry and leave the packet as it was.
    void from_bytes(const std::string& bytes);
    /// Every byte of to_bytes(false) as two upper-case hex digits and a blank.
    std::string to_hex() const;
    /// Elements of all lists together.
    uint32_t value_count() const;
    /// A readable dump of the byte form and every list.
    std::string to_string(bool shorten_strings, bool omit_bytes) const;

    bool operator==(const packet&) const = default;

    std::vector<int8_t> int8_values;
    std::vector<uint8_t> uint8_values;
    std::vector<int16_t> int16_values;
    std::vector<uint16_t> uint16_values;
    std::vector<int32_t> int32_values;
    std::vector<uint32_t> uint32_values;
    std::vector<int64_t> int64_values;
    std::vector<uint64_t> uint64_values;
    std::vector<float> float_values;
    std::vector<double> double_values;
    std::vector<std::string> string_values;
};

/// A process-wide serial number taken at construction; copies keep the number they were copied from.
struct unique_id {
    unique_id();
    bool operator==(unique_id other) const { return id == other.id; }
    int id;
};

/// Builds vectors of pointers for the layout code.
template <typename T>
std::vector<T*> collect()
{
    return {};
}
template <typename T>
std::vector<T*> collect(std::vector<T*> list)
{
    return list;
}
template <typename T>
std::vector<T*> collect(T* item, std::vector<T*> list)
{
    list.push_back(item);
    return list;
}
template <typename T>
std::vector<T*> collect(T* item)
{
    return {item};
}

} // namespace ov
