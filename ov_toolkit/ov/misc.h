#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ov {

/// One encoded code point: up to four UTF-8 bytes or up to two UTF-16 units, zero-padded, so `units` reads as
/// a zero-terminated string. All zero when the code point cannot be encoded.
struct encoded_character {
    union {
        uint8_t bytes[4];
        char16_t wide_units[2];
    } units{};
    uint16_t terminator = 0;
    bool wide = false;
};

/// One entry of a folder listing.
struct dir_entry {
    std::string name;
    std::string path;
    bool is_directory = false;
};

/// Sleeps the whole seconds of `seconds` (the fraction is dropped), resuming after signals.
void sleep(double seconds);

/// UTF-16 of one code point; empty for surrogates and values above 0x10FFFF.
encoded_character unicode_to_utf16(uint32_t code_point);
/// UTF-8 of one code point (surrogates are encoded too); empty above 0x10FFFF.
encoded_character unicode_to_utf8(uint32_t code_point);

/// Decodes one code point and advances `cursor` past it. A byte that cannot start a sequence, or a sequence
/// longer than `available`, gives 0 and leaves the cursor where it is.
uint32_t utf8_to_unicode_character(const char*& cursor, size_t available);
/// Decodes one code point from UTF-16 units and advances `cursor`. A high surrogate without room for its
/// partner gives 0 without moving; one followed by anything but a low surrogate gives U+FFFD and moves one unit.
uint32_t utf16_to_unicode_character(const char16_t*& cursor, size_t available);

/// MurmurHash3, x86 32-bit form.
uint32_t murmur3_32(const void* data, size_t length, uint32_t seed);

/// printf-style formatting under the thread's numeric conventions. `capacity` is the expected size; a
/// longer text is produced whole, never cut and never written past a buffer. A formatting error gives "".
std::string format(size_t capacity, const char* format, ...) __attribute__((format(printf, 2, 3)));

/// Local calendar time of `seconds` since 1970 (0 means now) through strftime; "" when it cannot be made.
std::string time_to_string(const int64_t& seconds, const std::string& format);

/// Seconds since 1970 of 01:00 local time (no daylight saving) on a date written YY-MM-DD, DD.MM.YY,
/// MM/DD/YY, YYYY-MM-DD, DD.MM.YYYY or MM/DD/YYYY; -1 for texts of other lengths or layouts of 10
/// characters. Two-digit years below 70 are 20xx. A field that is not a number throws like std::stoi.
int64_t string_to_time(const std::string& text);

/// The working directory as UTF-8 ("" when it cannot be read).
std::string current_directory();

/// The folder's entries except "." and "..", in the order the system gives them; empty when it cannot be read.
std::vector<dir_entry> directory_entries(std::string path);

} // namespace ov
