/*
 * Turns ten typed number lists and a list of strings into one tagged byte string and back. A
 * single visitor, for_each_number_list, pairs each list with its tag and drives writing, reading,
 * counting and dumping, so these agree on the format. Numbers come first in table order, then the
 * strings; the order between different lists is therefore not recorded.
 */
#include "ov/packet.h"

#include "ov/exception.h"

#include <atomic>
#include <cstring>
#include <iomanip>
#include <sstream>
#include <tuple>

namespace ov {

namespace {

// Zero-initialised before any code runs, so ids taken during static initialisation are numbered in order.
constinit std::atomic<int> next_unique_id{0};

template <typename T>
void put(std::string& out, T v)
{
    uint8_t bytes[sizeof(T)];
    std::memcpy(bytes, &v, sizeof(T));
    // The byte form is little-endian; on x86-64 the memory order already is.
    out.append(reinterpret_cast<const char*>(bytes), sizeof(T));
}

// The caller has to check that sizeof(T) bytes exist at `at`. memcpy is used because entries start
// at arbitrary, often unaligned, offsets.
template <typename T>
T get(const std::string& in, size_t at)
{
    T v;
    std::memcpy(&v, in.data() + at, sizeof(T));
    return v;
}

// Block form is tag + 16, a count byte, then the values. Three int16 values take 2 + 6 = 8 bytes
// under tag 19, against 9 as single entries under tag 3. One value is shorter as a single entry,
// and more than 255 would not fit the count byte, so both use the single form.
template <typename T>
void write_list(std::string& out, const std::vector<T>& list, uint8_t tag, bool element_wise)
{
    if (!element_wise && list.size() >= 2 && list.size() <= 255) {
        out += static_cast<char>(tag + 16);
        out += static_cast<char>(list.size());
        for (const T& v : list)
            put(out, v);
        return;
    }
    for (const T& v : list) {
        out += static_cast<char>(tag);
        put(out, v);
    }
}

// Applies `fn(list, per_value_tag)` to each of the ten number lists in table order.
template <typename Packet, typename Fn>
void for_each_number_list(Packet& p, Fn&& fn)
{
    // These tags are the stored format, and tag - 1 also indexes dump_labels, so renumbering
    // breaks both existing blobs and the dump.
    fn(p.int8_values, 1);
    fn(p.uint8_values, 2);
    fn(p.int16_values, 3);
    fn(p.uint16_values, 4);
    fn(p.int32_values, 5);
    fn(p.uint32_values, 6);
    fn(p.int64_values, 7);
    fn(p.uint64_values, 8);
    fn(p.float_values, 9);
    fn(p.double_values, 10);
}

template <typename T>
void print_number(std::ostream& out, T v)
{
    // A stream prints 8-bit integers as characters; without the cast 65 would appear as "A".
    if constexpr (sizeof(T) == 1)
        out << static_cast<int>(v);
    else if constexpr (std::is_same_v<T, float>)
        out << static_cast<double>(v);
    else
        out << v;
}

const char* const dump_labels[] = {
    "8-Bit ints (",    "\n8-Bit unsigned ints (",  "\n16-Bit ints (", "\n16-Bit unsigned ints (",
    "\n32-Bit ints (", "\n32-Bit unsigned ints (", "\n64-Bit ints (", "\n64-Bit unsigned ints (",
    "\nfloats (",      "\ndoubles (",
};

} // namespace

// Relaxed order is enough: ids need only be distinct, and no other data is published through the
// counter.
unique_id::unique_id() : id(next_unique_id.fetch_add(1, std::memory_order_relaxed)) {}

packet::packet(const std::string& bytes)
{
    from_bytes(bytes);
}

std::string packet::to_bytes(bool element_wise) const
{
    std::string out;
    for_each_number_list(*this, [&](const auto& list, int tag) { write_list(out, list, tag, element_wise); });
    for (const std::string& s : string_values) {
        const auto length = static_cast<uint32_t>(s.size());
        out += static_cast<char>(12);
        put(out, length);
        out.append(s.data(), length);
    }
    return out;
}

void packet::from_bytes(const std::string& bytes)
{
    // Read into a fresh packet: a damaged blob is refused whole and leaves this one as it was.
    packet read;
    const size_t size = bytes.size();
    size_t p = 0;
    // p still points at the entry's tag when this is called, so the message gives the entry's
    // start.
    auto damaged = [&](uint8_t tag) {
        throw exception("ERROR: damaged packet: the entry of tag " + std::to_string(tag) + " at byte " +
                        std::to_string(p) + " runs past the end of the " + std::to_string(size) + " bytes.");
    };
    while (p < size) {
        const uint8_t tag = static_cast<uint8_t>(bytes[p]);
        const size_t left = size - p - 1; // bytes after the tag
        bool handled = false;
        for_each_number_list(read, [&](auto& list, int list_tag) {
            using T = typename std::decay_t<decltype(list)>::value_type;
            // tag is a copy taken before p moves, so the lists visited after a match compare with
            // the same tag and cannot consume the next entry.
            if (tag == list_tag) {
                handled = true;
                if (left < sizeof(T))
                    damaged(tag);
                list.push_back(get<T>(bytes, p + 1));
                p += 1 + sizeof(T);
            } else if (tag == list_tag + 16) {
                handled = true;
                if (left < 1)
                    damaged(tag);
                const size_t n = static_cast<uint8_t>(bytes[p + 1]);
                // left is at least 1 here, so the subtraction cannot wrap. For five int32 values,
                // n * sizeof(T) asks for 20 bytes after the count.
                if (left - 1 < n * sizeof(T))
                    damaged(tag);
                // A block replaces what the list held before.
                list.resize(n);
                for (size_t i = 0; i < n; ++i)
                    list[i] = get<T>(bytes, p + 2 + i * sizeof(T));
                p += 2 + n * sizeof(T);
            }
        });
        if (handled)
            continue;
        // Strings with a 64-bit length, tags 11 and 27, are accepted here although to_bytes writes
        // only tag 12 with a 32-bit length.
        if (tag == 11 || tag == 27 || tag == 12) {
            const size_t width = tag == 12 ? 4 : 8;
            // Has to precede reading the length, and it keeps left - width below from wrapping.
            if (left < width)
                damaged(tag);
            const uint64_t length = width == 4 ? get<uint32_t>(bytes, p + 1) : get<uint64_t>(bytes, p + 1);
            // Compared with what is there before anything is allocated for it.
            if (length > left - width)
                damaged(tag);
            read.string_values.emplace_back(bytes, p + 1 + width, static_cast<size_t>(length));
            p += 1 + width + static_cast<size_t>(length);
            continue;
        }
        p += 1; // tags that carry no entry
    }
    *this = std::move(read);
}

std::string packet::to_hex() const
{
    static const char digits[] = "0123456789ABCDEF";
    const std::string bytes = to_bytes(false);
    std::string out;
    // Two digits and a space for each byte: 0x1F becomes "1F ".
    out.reserve(bytes.size() * 3);
    for (char c : bytes) {
        const auto b = static_cast<uint8_t>(c);
        out += digits[b >> 4];
        out += digits[b & 15];
        out += ' ';
    }
    return out;
}

uint32_t packet::value_count() const
{
    size_t n = string_values.size();
    for_each_number_list(*this, [&](const auto& list, int) { n += list.size(); });
    return static_cast<uint32_t>(n);
}

std::string packet::to_string(bool shorten_strings, bool omit_bytes) const
{
    std::ostringstream out;
    if (omit_bytes)
        out << "packet data:\n";
    else
        out << "packet data: " << to_hex() << "\n";
    for_each_number_list(*this, [&](const auto& list, int tag) {
        out << dump_labels[tag - 1] << list.size() << "): ";
        for (const auto& v : list) {
            out << ' ';
            print_number(out, v);
        }
    });
    out << "\nstrings (" << string_values.size() << "): ";
    for (const std::string& s : string_values) {
        // A string of exactly 100 bytes is still printed whole. Shortening affects this list only;
        // the hex dump above carries the full strings unless omit_bytes is set.
        if (shorten_strings && s.size() > 100)
            out << " [string with " << s.size() << " bytes skipped]";
        else
            out << " \"" << s << '"';
    }
    return out.str();
}

} // namespace ov
