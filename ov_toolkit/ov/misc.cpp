/*
 * Collects small helpers: a sleep, conversions between code points and UTF-8 or UTF-16, a 32-bit
 * hash, printf-style formatting, dates to text and back, and directory access. They share no
 * state. The two decoders advance the caller's cursor, and a loop over them must check that it
 * moved; current_directory shows the pattern when it decodes and re-encodes the path. Several
 * helpers report failure through the result, as an empty string, an empty list or -1.
 */
#include "ov/misc.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ov {

void sleep(double seconds)
{
    // The fraction is dropped: 2.9 sleeps two seconds, and 0.9 or a negative value returns at
    // once.
    const auto whole = static_cast<long long>(seconds);
    if (whole <= 0)
        return;
    timespec request{static_cast<time_t>(whole), 0};
    timespec remaining{};
    // A signal ends nanosleep early with EINTR; going on with the remaining time keeps the total.
    // Other errors end the wait.
    while (nanosleep(&request, &remaining) != 0 && errno == EINTR)
        request = remaining;
}

encoded_character unicode_to_utf16(uint32_t cp)
{
    encoded_character result;
    result.wide = true;
    if (cp <= 0xD7FF || (cp >= 0xE000 && cp <= 0xFFFF)) {
        result.units.wide_units[0] = static_cast<char16_t>(cp);
    } else if (cp >= 0x10000 && cp <= 0x10FFFF) {
        // The low ten bits need no subtraction, as 0x10000 is a multiple of 0x400. U+1F600: 0xF600
        // >> 10 is 0x3D, giving 0xD83D, and 0x1F600 & 0x3FF is 0x200, giving 0xDE00.
        result.units.wide_units[0] = static_cast<char16_t>(0xD800 | ((cp - 0x10000) >> 10));
        result.units.wide_units[1] = static_cast<char16_t>(0xDC00 | (cp & 0x3FF));
    }
    return result;
}

encoded_character unicode_to_utf8(uint32_t cp)
{
    encoded_character result;
    result.wide = false;
    uint8_t* b = result.units.bytes;
    if (cp < 0x80) {
        b[0] = static_cast<uint8_t>(cp);
    } else if (cp < 0x800) {
        b[0] = static_cast<uint8_t>(0xC0 | (cp >> 6));
        b[1] = static_cast<uint8_t>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        // U+20AC becomes E2 82 AC: the top four bits are 2, the middle six 2 and the low six 0x2C.
        b[0] = static_cast<uint8_t>(0xE0 | (cp >> 12));
        b[1] = static_cast<uint8_t>(0x80 | ((cp >> 6) & 0x3F));
        b[2] = static_cast<uint8_t>(0x80 | (cp & 0x3F));
    } else if (cp <= 0x10FFFF) {
        b[0] = static_cast<uint8_t>(0xF0 | (cp >> 18));
        b[1] = static_cast<uint8_t>(0x80 | ((cp >> 12) & 0x3F));
        b[2] = static_cast<uint8_t>(0x80 | ((cp >> 6) & 0x3F));
        b[3] = static_cast<uint8_t>(0x80 | (cp & 0x3F));
    }
    return result;
}

// Returns 0 and leaves the cursor alone when nothing is available, the first byte cannot start a
// sequence or the sequence is cut short. A NUL byte also gives 0 but moves the cursor, so callers
// tell the two apart by the cursor.
uint32_t utf8_to_unicode_character(const char*& cursor, size_t available)
{
    if (available == 0)
        return 0;
    const auto* p = reinterpret_cast<const uint8_t*>(cursor);
    const uint32_t b = p[0];
    if (b < 0x80) {
        cursor += 1;
        return b;
    }
    if ((b & 0xE0) == 0xC0 && available >= 2) {
        cursor += 2;
        // Masking with 0x7F is enough for a continuation byte, whose bit 6 is clear: C3 A9 gives
        // (3 << 6) + 0x29 = 0xE9.
        return ((b & 0x1F) << 6) + (p[1] & 0x7Fu);
    }
    if ((b & 0xF0) == 0xE0 && available >= 3) {
        cursor += 3;
        return ((b & 0x0F) << 12) + ((p[1] & 0x7Fu) << 6) + (p[2] & 0x7Fu);
    }
    if ((b & 0xF8) == 0xF0 && available >= 4) {
        cursor += 4;
        return ((b & 0x0F) << 18) + ((p[1] & 0x7Fu) << 12) + ((p[2] & 0x7Fu) << 6) + (p[3] & 0x7Fu);
    }
    return 0;
}

uint32_t utf16_to_unicode_character(const char16_t*& cursor, size_t available)
{
    if (available == 0)
        return 0;
    const uint32_t c = cursor[0];
    if (c < 0xD800 || c > 0xDBFF) {
        cursor += 1;
        return c;
    }
    // A high surrogate as the last unit gives 0 with the cursor unmoved, so the caller can tell
    // that its other half is not there.
    if (available < 2)
        return 0;
    const uint32_t c2 = cursor[1];
    if (c2 < 0xDC00 || c2 > 0xDFFF) {
        // An unpaired high surrogate (an odd file or folder name) must not end the caller.
        cursor += 1;
        return 0xFFFD;
    }
    cursor += 2;
    // Reverses unicode_to_utf16: D83D DE00 gives 0xF600 + 0x10000 = 0x1F600.
    return (((c & 0x3FF) << 10) | (c2 & 0x3FF)) + 0x10000;
}

namespace {

// r must lie in 1 … 31, since a shift by 32 is undefined; the callers pass 13 and 15.
uint32_t rotl32(uint32_t x, int r)
{
    return (x << r) | (x >> (32 - r));
}

} // namespace

uint32_t murmur3_32(const void* data, size_t length, uint32_t seed)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    const size_t blocks = length / 4;
    constexpr uint32_t c1 = 0xcc9e2d51;
    constexpr uint32_t c2 = 0x1b873593;
    uint32_t h = seed;
    for (size_t i = 0; i < blocks; ++i) {
        const uint8_t* b = bytes + i * 4;
        // Put together byte by byte, so the hash does not depend on the host's byte order and
        // `data` needs no alignment.
        uint32_t k = uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) | (uint32_t(b[3]) << 24);
        k *= c1;
        k = rotl32(k, 15);
        k *= c2;
        h ^= k;
        h = rotl32(h, 13);
        h = h * 5 + 0xe6546b64;
    }
    const uint8_t* tail = bytes + blocks * 4;
    uint32_t k = 0;
    // Takes the one to three bytes left after the blocks; the cases fall through so that each adds
    // its byte before the shared mixing. A length of 7 is one block and case 3.
    switch (length & 3) {
    case 3: k ^= uint32_t(tail[2]) << 16; [[fallthrough]];
    case 2: k ^= uint32_t(tail[1]) << 8; [[fallthrough]];
    case 1:
        k ^= tail[0];
        k *= c1;
        k = rotl32(k, 15);
        k *= c2;
        h ^= k;
    }
    // Without the length, a tail of "a" and one of "a" plus a zero byte would hash alike, as both
    // leave the same k.
    h ^= static_cast<uint32_t>(length);
    h ^= h >> 16;
    h *= 0x85ebca6b;
    h ^= h >> 13;
    h *= 0xc2b2ae35;
    h ^= h >> 16;
    return h;
}

// `capacity` is only a first guess at the length, not a limit. A negative count from vsnprintf
// gives an empty string.
std::string format(size_t capacity, const char* fmt, ...)
{
    std::string result(capacity, '\0');
    va_list args;
    va_start(args, fmt);
    va_list again;
    // The first vsnprintf uses up `args`, so a second pass needs its own copy, which must be ended
    // on each path.
    va_copy(again, args);
    const int count = std::vsnprintf(result.data(), result.size() + 1, fmt, args);
    va_end(args);
    if (count < 0) {
        va_end(again);
        return {};
    }
    if (static_cast<size_t>(count) > capacity) {
        // Longer than the caller expected: produce the whole text rather than a cut one.
        result.assign(static_cast<size_t>(count), '\0');
        std::vsnprintf(result.data(), result.size() + 1, fmt, again);
    }
    va_end(again);
    result.resize(static_cast<size_t>(count));
    return result;
}

std::string time_to_string(const int64_t& seconds, const std::string& fmt)
{
    time_t t = static_cast<time_t>(seconds);
    // 0 stands for the current time, so the epoch itself cannot be printed.
    if (t == 0)
        t = std::time(nullptr);
    std::tm local{};
    if (localtime_r(&t, &local) == nullptr)
        return {};
    // Room for 99 characters and the terminator; a longer result comes back empty.
    char buffer[100];
    const size_t n = std::strftime(buffer, sizeof buffer, fmt.c_str(), &local);
    return std::string(buffer, n); // strftime reports 0 when the text does not fit; the buffer is not read then
}

namespace {

// Other characters become blanks, which stoi skips in front and stops at behind: " 7" and "7 "
// both give 7. A field without digits, such as "ab", gives 0.
int date_field(const std::string& text, size_t from, size_t count)
{
    std::string field = text.substr(from, count);
    bool has_number = false;
    for (char& c : field) {
        if ((c >= '0' && c <= '9') || c == '-')
            has_number = true;
        else
            c = ' ';
    }
    return has_number ? std::stoi(field) : 0;
}

} // namespace

// The separator decides the field order: '-' is year first, '.' day first, '/' month first. Text
// that is not 8 or 10 characters long, or has 10 with other separators, gives -1.
int64_t string_to_time(const std::string& text)
{
    int day = 0, month = 0, year = 0;
    bool two_digit_year = false;
    const auto at = [&](size_t a, size_t b, char c) { return text[a] == c && text[b] == c; };
    if (text.size() == 8) {
        two_digit_year = true;
        if (at(2, 5, '-')) {
            year = date_field(text, 0, 2);
            month = date_field(text, 3, 2);
            day = date_field(text, 6, 2);
        } else if (at(2, 5, '.')) {
            year = date_field(text, 6, 2);
            month = date_field(text, 3, 2);
            day = date_field(text, 0, 2);
        } else if (at(2, 5, '/')) {
            year = date_field(text, 6, 2);
            month = date_field(text, 0, 2);
            day = date_field(text, 3, 2);
        }
    } else if (text.size() == 10) {
        if (at(4, 7, '-')) {
            year = date_field(text, 0, 4);
            month = date_field(text, 5, 2);
            day = date_field(text, 8, 2);
        } else if (at(2, 5, '.')) {
            year = date_field(text, 6, 4);
            month = date_field(text, 3, 2);
            day = date_field(text, 0, 2);
        } else if (at(2, 5, '/')) {
            year = date_field(text, 6, 4);
            month = date_field(text, 0, 2);
            day = date_field(text, 3, 2);
        } else {
            return -1;
        }
    } else {
        return -1;
    }
    // Two-digit years cover 1970 … 2069: 69 becomes 2069 and 70 becomes 1970.
    if (two_digit_year)
        year += year < 70 ? 2000 : 1900;

    std::tm tm{};
    tm.tm_sec = 0;
    tm.tm_min = 0;
    tm.tm_hour = 1;
    tm.tm_mday = day;
    tm.tm_mon = month - 1;
    tm.tm_year = year - 1900;
    tm.tm_isdst = 0;
    // Reads the fields as 01:00 local standard time. Days past the month's end roll over instead
    // of failing: 31.02.2023 becomes 3 March.
    const time_t t = std::mktime(&tm);
    return t == static_cast<time_t>(-1) ? -1 : static_cast<int64_t>(t);
}

std::string current_directory()
{
    std::vector<char> buffer(256);
    while (getcwd(buffer.data(), buffer.size()) == nullptr) {
        // ERANGE means the path did not fit, so the buffer doubles from 256 to 512 and on; other
        // errors give an empty string.
        if (errno != ERANGE)
            return {};
        buffer.resize(buffer.size() * 2);
    }
    // Linux hands back bytes; re-encode them so the result is valid UTF-8 whatever the folder name holds.
    const char* cursor = buffer.data();
    const char* end = cursor + std::strlen(cursor);
    std::string result;
    while (cursor < end) {
        const char* before = cursor;
        uint32_t cp = utf8_to_unicode_character(cursor, static_cast<size_t>(end - cursor));
        // The decoder did not move, so this byte starts no whole sequence. It becomes U+FFFD and
        // is stepped over, without which the loop would not end.
        if (cursor == before) {
            cp = 0xFFFD;
            ++cursor;
        }
        // Appended as a C string, so the bytes after the encoded character must be zero.
        result += reinterpret_cast<const char*>(unicode_to_utf8(cp).units.bytes);
    }
    return result;
}

// Entries come in readdir's order, unsorted. A directory that cannot be opened gives the same
// empty list as an empty one.
std::vector<dir_entry> directory_entries(std::string path)
{
    std::vector<dir_entry> entries;
    // Drops one trailing slash so that joined paths get no double one; the size test keeps "/"
    // itself.
    if (path.size() > 1 && path.back() == '/')
        path.pop_back();
    DIR* dir = opendir(path.c_str());
    if (dir == nullptr)
        return entries;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        dir_entry e;
        e.name = name;
        e.path = path == "/" ? "/" + name : path + "/" + name;
        struct stat status{};
        // stat follows links, so a link to a directory counts as one. A dangling link is still
        // listed, as no directory.
        e.is_directory = stat(e.path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
        entries.push_back(std::move(e));
    }
    closedir(dir);
    return entries;
}

} // namespace ov
