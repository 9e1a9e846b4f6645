/*
 * Walks the entries of a TIFF's first directory and builds two-byte patches for the type field of
 * its EXIF and GPS pointer entries, kept only when the same directory also holds an ICC profile.
 * tiff_bytes does the bounds checks and byte-order work for the walk. hide_tiff_sub_directories
 * runs the walk over a buffer in memory and applies the patches there.
 */
#include "ov/tiff_directory_guard.h"

#include <cstring>

namespace ov {

namespace {

constexpr uint16_t tag_exif_directory = 34665;
constexpr uint16_t tag_gps_directory = 34853;
constexpr uint16_t tag_icc_profile = 34675;
// BYTE: both pointer tags require a LONG or IFD type, so readers ignore the entry with a warning.
constexpr uint16_t rejected_type = 1;

class tiff_bytes {
public:
    tiff_bytes(uint64_t size, const std::function<bool(uint64_t, size_t, char*)>& reader, bool little)
        : size(size), reader(reader), little(little)
    {
    }

    // Comparing n with size - at avoids an overflow in at + n: with size 100 and at 98, n = 4
    // fails because 2 bytes remain.
    bool has(uint64_t at, uint64_t n) const { return at <= size && n <= size - at; }

    // The n-byte number at `at`; false when it cannot be read.
    bool read(uint64_t at, int n, uint64_t& v) const
    {
        char b[8];
        if (!has(at, uint64_t(n)) || !reader(at, size_t(n), b))
            return false;
        v = 0;
        // Takes the most significant byte first in either order: little-endian bytes 2A 00 are
        // read from the end, giving 0x002A = 42.
        for (int i = 0; i < n; ++i)
            v = v << 8 | uint8_t(b[little ? n - 1 - i : i]);
        return true;
    }

    tiff_patch type_patch(uint64_t entry, uint16_t type) const
    {
        tiff_patch p;
        // The type follows the 2-byte tag in classic and big TIFF entries alike.
        p.offset = entry + 2;
        p.bytes[little ? 0 : 1] = char(type & 0xFF);
        p.bytes[little ? 1 : 0] = char(type >> 8);
        return p;
    }

private:
    uint64_t size;
    // Held by reference, so the callable must outlive this object.
    const std::function<bool(uint64_t, size_t, char*)>& reader;
    bool little;
};

} // namespace

std::vector<tiff_patch> tiff_sub_directory_patches(uint64_t size,
                                                   const std::function<bool(uint64_t, size_t, char*)>& read)
{
    char order[2];
    if (size < 8 || !read(0, 2, order))
        return {};
    const bool little = order[0] == 'I' && order[1] == 'I';
    if (!little && !(order[0] == 'M' && order[1] == 'M'))
        return {};
    const tiff_bytes t(size, read, little);
    uint64_t version = 0, directory = 0, count = 0;
    int count_size, entry_size;
    if (!t.read(2, 2, version))
        return {};
    if (version == 42) {
        if (!t.read(4, 4, directory))
            return {};
        count_size = 2;
        entry_size = 12;
    } else if (version == 43 && t.has(0, 16)) {
        if (!t.read(8, 8, directory))
            return {};
        count_size = 8;
        entry_size = 20;
    } else {
        return {};
    }
    if (!t.has(directory, uint64_t(count_size)) || !t.read(directory, count_size, count))
        return {};
    const uint64_t first_entry = directory + uint64_t(count_size);
    // Dividing the space left avoids an overflow in count * entry_size: 30 bytes hold two 12-byte
    // entries, so a count of 3 is refused.
    if (count > (size - first_entry) / uint64_t(entry_size))
        return {};

    // The profile entry may come after the pointer entries, so patches are collected first and
    // dropped at the end if no profile was seen.
    bool has_profile = false;
    std::vector<tiff_patch> patches;
    for (uint64_t i = 0; i < count; ++i) {
        const uint64_t entry = first_entry + i * uint64_t(entry_size);
        uint64_t tag = 0;
        if (!t.read(entry, 2, tag))
            return {};
        if (tag == tag_icc_profile)
            has_profile = true;
        else if (tag == tag_exif_directory || tag == tag_gps_directory)
            patches.push_back(t.type_patch(entry, rejected_type));
    }
    if (!has_profile)
        return {};
    return patches;
}

bool hide_tiff_sub_directories(QByteArray& bytes)
{
    const std::vector<tiff_patch> patches =
        tiff_sub_directory_patches(uint64_t(bytes.size()), [&bytes](uint64_t at, size_t n, char* out) {
            std::memcpy(out, bytes.constData() + at, n);
            return true;
        });
    for (const tiff_patch& p : patches) {
        bytes[int(p.offset)] = p.bytes[0];
        bytes[int(p.offset + 1)] = p.bytes[1];
    }
    return !patches.empty();
}

} // namespace ov
