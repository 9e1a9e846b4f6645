/*
 * Checks small helper functions against fixed values: Unicode encoders and decoders, a hash, text
 * formatting, time conversion, directory listing and a sleep. Encoders and decoders are also run
 * against each other over the whole code point range. The time tests depend on the process's time
 * zone and one file test on its working directory, so both are set for the test and put back
 * afterwards. File tests work in temporary directories that they fill themselves.
 */
#include "ov/misc.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

// Collects the bytes in use by leaving out the zeros. That works for code points other than 0,
// whose UTF-8 form holds no zero byte; an empty result therefore means that the encoder refused
// the value.
std::vector<uint8_t> utf8_bytes(const ov::encoded_character& e)
{
    std::vector<uint8_t> out;
    for (uint8_t b : e.units.bytes)
        if (b)
            out.push_back(b);
    return out;
}

// The same for 16-bit units: a surrogate is not zero, so both halves of a pair are kept.
std::vector<char16_t> utf16_units(const ov::encoded_character& e)
{
    std::vector<char16_t> out;
    for (char16_t u : e.units.wide_units)
        if (u)
            out.push_back(u);
    return out;
}

// Switches the time zone of the whole process for one scope. Objects may be nested: the inner one
// puts back the zone of the outer one, as destructors run in reverse order.
class scoped_tz {
public:
    explicit scoped_tz(const char* tz)
    {
        const char* old = std::getenv("TZ");
        had = old != nullptr;
        // Copied into a string, because the setenv below may invalidate the pointer that getenv
        // returned.
        if (had)
            previous = old;
        setenv("TZ", tz, 1);
        // Makes the C library take over the changed variable before the next conversion to local
        // time.
        tzset();
    }
    ~scoped_tz()
    {
        // A variable that was not set is removed again, since an empty TZ does not mean the same
        // as a missing one.
        if (had)
            setenv("TZ", previous.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    bool had;
    std::string previous;
};

} // namespace

TEST(misc_unicode, encoders)
{
    EXPECT_EQ(utf16_units(ov::unicode_to_utf16(0x41)), std::vector<char16_t>({0x41}));
    EXPECT_TRUE(ov::unicode_to_utf16(0x41).wide);
    // 0x1F600 less 0x10000 is 0xF600. Its upper ten bits, 0x3D, go onto 0xD800 and its lower ten,
    // 0x200, onto 0xDC00, which gives 0xD83D and 0xDE00.
    EXPECT_EQ(utf16_units(ov::unicode_to_utf16(0x1F600)), std::vector<char16_t>({0xD83D, 0xDE00}));
    EXPECT_EQ(utf16_units(ov::unicode_to_utf16(0x10000)), std::vector<char16_t>({0xD800, 0xDC00}));
    // Both ends of the surrogate range and the first value past Unicode give no units, yet the
    // result is still marked as wide.
    for (uint32_t bad : {0xD800u, 0xDFFFu, 0x110000u}) {
        const auto e = ov::unicode_to_utf16(bad);
        EXPECT_TRUE(e.wide);
        EXPECT_TRUE(utf16_units(e).empty()) << std::hex << bad;
    }
    EXPECT_EQ(utf8_bytes(ov::unicode_to_utf8(0x20AC)), std::vector<uint8_t>({0xE2, 0x82, 0xAC}));
    EXPECT_FALSE(ov::unicode_to_utf8(0x20AC).wide);
    // Unlike the UTF-16 encoder, the UTF-8 one takes a lone surrogate and writes it as three
    // bytes.
    EXPECT_EQ(utf8_bytes(ov::unicode_to_utf8(0xD800)), std::vector<uint8_t>({0xED, 0xA0, 0x80}));
    EXPECT_TRUE(utf8_bytes(ov::unicode_to_utf8(0x110000)).empty());
    const auto e = ov::unicode_to_utf8(0x1F600);
    EXPECT_STREQ(reinterpret_cast<const char*>(e.units.bytes), "\xF0\x9F\x98\x80");
    EXPECT_EQ(e.terminator, 0);
}

TEST(misc_unicode, every_code_point_round_trips)
{
    // Starts at 1, because the decoders also return 0 for input they cannot read.
    for (uint32_t cp = 1; cp <= 0x10FFFF; ++cp) {
        const auto e8 = ov::unicode_to_utf8(cp);
        const char* p8 = reinterpret_cast<const char*>(e8.units.bytes);
        const char* start8 = p8;
        const size_t n8 = std::max<size_t>(1, std::strlen(p8));
        // The decoder moves the pointer it is given past the character, so the start is kept aside
        // to measure the step.
        ASSERT_EQ(ov::utf8_to_unicode_character(p8, n8), cp);
        ASSERT_EQ(size_t(p8 - start8), n8);
        // Surrogates pass through UTF-8 but have no UTF-16 form of their own, so there is nothing
        // to compare.
        if (cp >= 0xD800 && cp <= 0xDFFF)
            continue;
        const auto e16 = ov::unicode_to_utf16(cp);
        const char16_t* p16 = e16.units.wide_units;
        const size_t n16 = cp >= 0x10000 ? 2 : 1;
        ASSERT_EQ(ov::utf16_to_unicode_character(p16, n16), cp);
        ASSERT_EQ(size_t(p16 - e16.units.wide_units), n16);
    }
}

TEST(misc_unicode, decoders_on_short_or_broken_input)
{
    const char e2_82[] = "\xE2\x82";
    const char* p = e2_82;
    // Two of three bytes give 0 and leave the pointer where it was. The unmoved pointer is what
    // tells a failure from a real zero character, which also gives 0 but is stepped over, as
    // checked further down.
    EXPECT_EQ(ov::utf8_to_unicode_character(p, 2), 0u);
    EXPECT_EQ(p, e2_82);
    const char euro[] = "\xE2\x82\xAC";
    p = euro;
    EXPECT_EQ(ov::utf8_to_unicode_character(p, 3), 0x20ACu);
    EXPECT_EQ(p, euro + 3);
    const char lone[] = "\x80";
    p = lone;
    EXPECT_EQ(ov::utf8_to_unicode_character(p, 1), 0u);
    EXPECT_EQ(p, lone);
    const char zero[] = {0, 'a'};
    p = zero;
    EXPECT_EQ(ov::utf8_to_unicode_character(p, 2), 0u);
    EXPECT_EQ(p, zero + 1);

    const char16_t pair[] = {0xD83D, 0xDE00};
    const char16_t* q = pair;
    EXPECT_EQ(ov::utf16_to_unicode_character(q, 2), 0x1F600u);
    q = pair;
    // With only the first half in reach the pair may still be completed, so nothing is consumed
    // and the result is 0.
    EXPECT_EQ(ov::utf16_to_unicode_character(q, 1), 0u);
    EXPECT_EQ(q, pair);
    const char16_t low[] = {0xDE00};
    q = low;
    // A low surrogate on its own comes back as its plain value, not as the replacement character.
    EXPECT_EQ(ov::utf16_to_unicode_character(q, 1), 0xDE00u);
    // A high surrogate without its partner gives the replacement character and moves on, so a walk never stalls.
    const char16_t broken[] = {0xD83D, 0x0041};
    q = broken;
    EXPECT_EQ(ov::utf16_to_unicode_character(q, 2), 0xFFFDu);
    // Only the high surrogate was consumed before, so one unit is left and it reads as "A".
    EXPECT_EQ(ov::utf16_to_unicode_character(q, 1), 0x41u);
}

TEST(misc, murmur3_reference_values)
{
    struct row {
        std::string data;
        uint32_t seed, hash;
    };
    // The hash takes blocks of four bytes and then the rest: four zero bytes are one block with no
    // rest, "abc" is a rest only, and the 13 characters of "Hello, world!" are three blocks and a
    // rest of one. The zero bytes need a string built by length, as a literal would end at the
    // first.
    const std::vector<row> rows = {
        {"", 0, 0x00000000},
        {"", 1, 0x514E28B7},
        {"", 0xFFFFFFFF, 0x81F16F39},
        {std::string(4, '\0'), 0, 0x2362F9DE},
        {"abc", 0, 0xB3DD93FA},
        {"Hello, world!", 1234, 0xFAF6CDB3},
        {"The quick brown fox jumps over the lazy dog", 0x9747B28C, 0x2FA826CD},
    };
    for (const auto& r : rows)
        EXPECT_EQ(ov::murmur3_32(r.data.data(), r.data.size(), r.seed), r.hash) << '"' << r.data << '"';
}

TEST(misc, format)
{
    EXPECT_EQ(ov::format(100, "%f", 0.5), "0.500000");
    EXPECT_EQ(ov::format(100, "%d-%s", 7, "x"), "7-x");
    // The first argument is no limit: a result longer than 4 comes back whole, and even 0 is
    // accepted.
    EXPECT_EQ(ov::format(4, "%s", "abcdefgh"), "abcdefgh");
    EXPECT_EQ(ov::format(0, "%s", ""), "");
    // 1e150 has 151 digits before the point, so "%f" writes 158 characters, well past the 100
    // passed to format.
    char expected[400];
    std::snprintf(expected, sizeof expected, "%f", 1e150);
    EXPECT_EQ(ov::format(100, "%f", 1e150), expected);
}

TEST(misc_time, string_to_time_layouts)
{
    scoped_tz utc("UTC");
    // Separator and length pick the layout. The date is taken as 01:00 local time, so 31 May 2012
    // gives 1338426000 in UTC.
    for (const char* text : {"12-05-31", "31.05.12", "05/31/12", "2012-05-31", "31.05.2012", "05/31/2012"})
        EXPECT_EQ(ov::string_to_time(text), 1338426000) << text;
    EXPECT_EQ(ov::string_to_time("70-05-31"), 12963600);
    EXPECT_EQ(ov::string_to_time("xxxxxxxx"), 943923600); // day 0, month 0 of 2000: 30 Nov 1999
    // Four-digit years with slashes in this order, a one-digit month and empty text fit none of
    // the layouts and give -1.
    EXPECT_EQ(ov::string_to_time("2012/05/31"), -1);
    EXPECT_EQ(ov::string_to_time("2012-5-31"), -1);
    EXPECT_EQ(ov::string_to_time(""), -1);
    EXPECT_EQ(ov::string_to_time("12-13-31"), ov::string_to_time("13-01-31")); // month 13 rolls over
    EXPECT_THROW(ov::string_to_time("-x.05.12"), std::invalid_argument);
}

TEST(misc_time, dates_past_2038_are_not_cut)
{
    scoped_tz utc("UTC");
    // Two-digit years turn over between 69 and 70: 69 is read as 2069, while 70 above gives 1970.
    // The result is larger than 2147483647, so it needs a 64-bit time.
    EXPECT_EQ(ov::string_to_time("69-05-31"), 3137187600LL); // 2069-05-31 01:00
    EXPECT_EQ(ov::string_to_time("2100-01-01"), 4102448400LL);
    EXPECT_EQ(ov::time_to_string(4102448400LL, "%Y-%m-%d %H:%M"), "2100-01-01 01:00");
}

TEST(misc_time, time_to_string)
{
    scoped_tz utc("UTC");
    EXPECT_EQ(ov::time_to_string(1338426000, "%Y-%m-%d %H:%M:%S"), "2012-05-31 01:00:00");
    // A time of 0 stands for the current moment, not for 1970.
    const std::string now = ov::time_to_string(0, "%Y");
    EXPECT_EQ(now.size(), 4u);
    EXPECT_GE(std::stoi(now), 2024);
    // The result would have 124 characters, and the function returns empty text rather than a cut
    // one.
    EXPECT_EQ(ov::time_to_string(1338426000, std::string(60, 'x') + "%Y" + std::string(60, 'y')), "");
    scoped_tz berlin("Europe/Berlin");
    // Berlin is two hours ahead of UTC in May, so 01:00 becomes 03.
    EXPECT_EQ(ov::time_to_string(1338426000, "%H"), "03");
}

TEST(misc_files, directory_entries)
{
    const std::string dir = vexora_test::make_temp_dir("photos");
    std::ofstream(dir + "/a.jpg") << "x";
    std::ofstream(dir + "/back\\slash.png") << "x";
    std::filesystem::create_directory(dir + "/sub");
    // The system lists directory entries in no fixed order, so they are sorted before being
    // checked by index.
    auto sorted = [](std::vector<ov::dir_entry> v) {
        std::sort(v.begin(), v.end(), [](auto& a, auto& b) { return a.name < b.name; });
        return v;
    };
    const auto plain = sorted(ov::directory_entries(dir));
    const auto slashed = sorted(ov::directory_entries(dir + "/"));
    ASSERT_EQ(plain.size(), 3u);
    ASSERT_EQ(slashed.size(), 3u);
    EXPECT_EQ(plain[0].name, "a.jpg");
    EXPECT_EQ(plain[0].path, dir + "/a.jpg");
    EXPECT_FALSE(plain[0].is_directory);
    // A backslash is part of a Linux name and stays as it is.
    EXPECT_EQ(plain[1].name, "back\\slash.png");
    EXPECT_EQ(plain[1].path, dir + "/back\\slash.png");
    EXPECT_EQ(plain[2].name, "sub");
    EXPECT_TRUE(plain[2].is_directory);
    // A slash at the end of the argument must not lead to a double one in the paths.
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(plain[i].path, slashed[i].path);
    EXPECT_TRUE(ov::directory_entries(dir + "/missing").empty());
    const auto root = ov::directory_entries("/");
    // For the root itself the path has to be "/tmp" and not "//tmp".
    EXPECT_TRUE(std::any_of(root.begin(), root.end(), [](auto& e) { return e.path == "/tmp" && e.is_directory; }));
}

TEST(misc_files, current_directory_is_utf8)
{
    const std::string dir = vexora_test::make_temp_dir("cwd");
    const std::string named = dir + "/gr\xC3\xBC\xC3\x9F";
    const std::string broken = dir + "/bad\xFF";
    std::filesystem::create_directory(named);
    std::filesystem::create_directory(broken);
    const std::string before = std::filesystem::current_path().string();
    ASSERT_EQ(chdir(named.c_str()), 0);
    EXPECT_EQ(ov::current_directory(), named);
    ASSERT_EQ(chdir(broken.c_str()), 0);
    // The byte 0xFF cannot occur in UTF-8 and is replaced by U+FFFD, bytes EF BF BD. The returned
    // text is thus fit for display but no longer names the directory on disk.
    EXPECT_EQ(ov::current_directory(), dir + "/bad\xEF\xBF\xBD");
    // The working directory belongs to the whole process, so later tests need the old one back.
    ASSERT_EQ(chdir(before.c_str()), 0);
}

TEST(misc, sleep_drops_the_fraction)
{
    const auto t0 = std::chrono::steady_clock::now();
    ov::sleep(0.9);
    ov::sleep(-3);
    // 0.9 is cut to 0 seconds and a negative time returns at once, so both calls together stay far
    // below half a second.
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(500));
    ov::sleep(1.5);
    // 1.5 is cut to 1 second. Only the lower bound is checked, as a busy machine may wake up late.
    EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(1000));
}
