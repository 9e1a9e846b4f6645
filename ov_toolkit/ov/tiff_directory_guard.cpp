#include "ov/tiff_directory_guard.h"

#include <cstdint>

namespace ov {

namespace {

constexpr uint16_t tag_exif_directory = 34665;
constexpr uint16_t tag_gps_directory = 34853;
constexpr uint16_t tag_icc_profile = 34675;
// BYTE: both pointer tags require a LONG or IFD type, so readers ignore the entry with a warning.
constexpr uint16_t rejected_type = 1;

class tiff_bytes {
public:
    tiff_bytes(QByteArray& bytes, bool little) : bytes(bytes), little(little) {}

    bool has(uint64_t at, uint64_t n) const { return at <= uint64_t(bytes.size()) && n <= uint64_t(bytes.size()) - at; }

    uint64_t read(uint64_t at, int n) const
    {
        uint64_t v = 0;
        for (int i = 0; i < n; ++i) {
            const uint64_t b = uint8_t(bytes[int(at + (little ? n - 1 - i : i))]);
            v = v << 8 | b;
        }
        return v;
    }

    void write16(uint64_t at, uint16_t v)
    {
        bytes[int(at + (little ? 0 : 1))] = char(v & 0xFF);
        bytes[int(at + (little ? 1 : 0))] = char(v >> 8);
    }

private:
    QByteArray& bytes;
    bool little;
};

} // namespace

bool hide_tiff_sub_directories(QByteArray& bytes)
{
    if (bytes.size() < 8)
        return false;
    const bool little = bytes.startsWith("II");
    if (!little && !bytes.startsWith("MM"))
        return false;
    tiff_bytes t(bytes, little);
    const uint64_t version = t.read(2, 2);
    uint64_t directory, count;
    int count_size, entry_size, first_entry;
    if (version == 42) {
        directory = t.read(4, 4);
        count_size = 2;
        entry_size = 12;
    } else if (version == 43 && t.has(0, 16)) {
        directory = t.read(8, 8);
        count_size = 8;
        entry_size = 20;
    } else {
        return false;
    }
    if (!t.has(directory, uint64_t(count_size)))
        return false;
    count = t.read(directory, count_size);
    first_entry = count_size;
    if (count > (uint64_t(bytes.size()) - directory - uint64_t(first_entry)) / uint64_t(entry_size))
        return false;

    bool has_profile = false;
    for (uint64_t i = 0; i < count; ++i)
        if (t.read(directory + first_entry + i * entry_size, 2) == tag_icc_profile)
            has_profile = true;
    if (!has_profile)
        return false;

    bool changed = false;
    for (uint64_t i = 0; i < count; ++i) {
        const uint64_t entry = directory + first_entry + i * entry_size;
        const uint64_t tag = t.read(entry, 2);
        if (tag == tag_exif_directory || tag == tag_gps_directory) {
            t.write16(entry + 2, rejected_type);
            changed = true;
        }
    }
    return changed;
}

} // namespace ov
