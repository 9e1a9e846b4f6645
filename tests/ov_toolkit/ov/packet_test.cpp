/*
 * Checks the packet's byte format in both directions, then a few small helpers: unique ids,
 * pointer lists and the named registries. A packet keeps one list per value type; to_bytes writes
 * them as tagged entries, and from_bytes or the constructor reads them back. Known byte strings
 * fix the format, random packets check the round trip, and damaged or random input has to be
 * refused as a whole. The registries are shared by the process and are also used from several
 * threads at once.
 */
#include "ov/exception.h"
#include "ov/named_registry.h"
#include "ov/packet.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <random>
#include <thread>

using vexora_test::capture_stream;

namespace {

// Builds the string byte by byte, so zero bytes stay part of it; in a literal they would end the
// text.
std::string bytes(std::initializer_list<int> list)
{
    std::string s;
    for (int b : list)
        s += static_cast<char>(b);
    return s;
}

} // namespace

TEST(packet, byte_forms_table)
{
    // Holds a packet with its two written forms: block puts a list behind one tag and a count,
    // element_wise gives each value a tag of its own.
    struct row {
        ov::packet p;
        std::string block, element_wise;
    };
    std::vector<row> rows(5);
    // For a single value both forms are the same, a tag and the value with no count.
    rows[0].p.int8_values = {5};
    rows[0].block = rows[0].element_wise = bytes({0x01, 0x05});
    rows[1].p.int8_values = {1, 2, 3};
    // A block tag is the value's tag plus 0x10: 0x01 becomes 0x11, followed by a one-byte count of
    // 3 and the values.
    rows[1].block = bytes({0x11, 0x03, 0x01, 0x02, 0x03});
    rows[1].element_wise = bytes({0x01, 0x01, 0x01, 0x02, 0x01, 0x03});
    rows[2].p.uint16_values = {0x1234, 0xABCD};
    // Values are written with the low byte first, so 0x1234 appears as 34 12.
    rows[2].block = bytes({0x14, 0x02, 0x34, 0x12, 0xCD, 0xAB});
    rows[2].element_wise = bytes({0x04, 0x34, 0x12, 0x04, 0xCD, 0xAB});
    rows[3].p.string_values = {"ab"};
    // A string has its length in four bytes after the tag, here 2, and then its characters.
    rows[3].block = rows[3].element_wise = bytes({0x0C, 0x02, 0x00, 0x00, 0x00, 0x61, 0x62});
    rows[4].p.double_values = {1.0};
    rows[4].block = rows[4].element_wise = bytes({0x0A, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F});
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].p.to_bytes(false), rows[i].block) << i;
        EXPECT_EQ(rows[i].p.to_bytes(true), rows[i].element_wise) << i;
        EXPECT_EQ(ov::packet(rows[i].block), rows[i].p) << i;
        // Reading needs no hint about the form, since the tag itself tells a block from a single
        // value.
        EXPECT_EQ(ov::packet(rows[i].element_wise), rows[i].p) << i;
    }
    ov::packet many;
    // 256 values are one more than a one-byte count can hold, so the block form falls back to
    // single entries: 256 times one tag and four bytes, with tag 5 at every fifth byte.
    many.int32_values.assign(256, 7);
    const std::string b = many.to_bytes(false);
    ASSERT_EQ(b.size(), 256u * 5);
    for (size_t i = 0; i < b.size(); i += 5)
        ASSERT_EQ(b[i], 5);
    EXPECT_EQ(ov::packet(b), many);
}

TEST(packet, hex_count_and_empty)
{
    ov::packet p;
    EXPECT_EQ(p.to_bytes(false), "");
    EXPECT_EQ(p.to_hex(), "");
    EXPECT_TRUE(p.to_string(false, false).starts_with("packet data: \n8-Bit ints (0): \n"));
    p.int8_values = {5};
    EXPECT_EQ(p.to_hex(), "01 05 ");
    EXPECT_EQ(p.value_count(), 1u);
    p.string_values = {"x", "y"};
    p.float_values = {1.5f};
    // One int8, two strings and one float: the count runs over all lists and takes a string as one
    // value, whatever its length.
    EXPECT_EQ(p.value_count(), 4u);
}

TEST(packet, reading_rules)
{
    // A block replaces what was read into its list before it.
    EXPECT_EQ(ov::packet(bytes({0x01, 0x07, 0x11, 0x02, 0x08, 0x09})).int8_values, (std::vector<int8_t>{8, 9}));
    // Tags that carry no entry are stepped over one byte each.
    EXPECT_EQ(ov::packet(bytes({0x00, 0x0D, 0x1C, 0x01, 0x05})).int8_values, (std::vector<int8_t>{5}));
    // The 64-bit string forms are read, not written.
    const std::string s64 = bytes({0x0B, 2, 0, 0, 0, 0, 0, 0, 0, 'h', 'i', 0x1B, 1, 0, 0, 0, 0, 0, 0, 0, '!'});
    // Both 0x0B and 0x1B are followed by a length of eight bytes, here 2 for "hi" and 1 for "!".
    EXPECT_EQ(ov::packet(s64).string_values, (std::vector<std::string>{"hi", "!"}));
}

TEST(packet, damaged_bytes_are_refused_and_change_nothing)
{
    // Values, blocks and lengths that run past the end (or would wrap a 32-bit position), also after good
    // entries: nothing is allocated for them, nothing is read beyond the input, and the caller is told.
    struct row {
        std::string bytes;
        const char* message;
    } rows[] = {
        {bytes({0x05, 0x01, 0x02}), "tag 5 at byte 0 runs past the end of the 3 bytes"},
        {bytes({0x15, 0x03, 0x01, 0x00, 0x00, 0x00}), "tag 21 at byte 0"},
        {bytes({0x11}), "tag 17 at byte 0"},
        {bytes({0x0C, 0xFF, 0xFF, 0xFF, 0xFF, 'a'}), "tag 12 at byte 0"},
        {bytes({0x0C, 0xFC, 0xFF, 0xFF, 0xFF, 'a', 'b', 'c', 'd', 'e'}), "tag 12 at byte 0"},
        {bytes({0x0B, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 'a'}), "tag 11 at byte 0"},
        {bytes({0x1B, 0xF7, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0x05}), "tag 27 at byte 0"},
        {bytes({0x01, 0x05, 0x0C, 0x02, 0x00}), "tag 12 at byte 2 runs past the end of the 5 bytes"},
        {bytes({0x01, 0x05, 0x00, 0x0A, 1, 2, 3, 4, 5, 6, 7}), "tag 10 at byte 3"},
    };
    // Messages give the tag in decimal, so 0x15 is tag 21, and the position of that tag. In 01 05
    // 0C 02 00 the int8 entry takes bytes 0 and 1, so the string is reported at byte 2. The length
    // 0xFFFFFFFC, added to the 5 bytes before the text, would come out as 1 in 32 bits and look
    // valid.
    for (const row& r : rows) {
        ov::packet p;
        // The packet is filled beforehand, so a read that clears the lists or adds the good
        // entries before the damaged one shows up in the comparison with before.
        p.int32_values = {42};
        p.string_values = {"kept"};
        const ov::packet before = p;
        capture_stream err(std::cerr);
        try {
            p.from_bytes(r.bytes);
            // Reached only if nothing was thrown, which must fail the test.
            ADD_FAILURE() << "accepted " << r.message;
        } catch (const ov::exception& e) {
            EXPECT_TRUE(std::string(e.what()).starts_with("ERROR: damaged packet: the entry of ")) << e.what();
            EXPECT_NE(std::string(e.what()).find(r.message), std::string::npos) << e.what();
        }
        EXPECT_EQ(p, before) << r.message;
        EXPECT_THROW(ov::packet{r.bytes}, ov::exception);
    }

    // Random bytes either read in full or are refused; none crashes or reads past its end (ASan).
    std::mt19937 rng(7);
    int refused = 0;
    capture_stream err(std::cerr);
    for (int i = 0; i < 20000; ++i) {
        std::string random(std::uniform_int_distribution<int>(0, 40)(rng), '\0');
        for (char& c : random)
            c = static_cast<char>(rng());
        try {
            ov::packet p(random);
            // Ties the result to the input: what was read from n bytes may write at most 9n + 1,
            // so no values can have come from elsewhere.
            EXPECT_LE(p.to_bytes(true).size(), random.size() * 9 + 1);
        } catch (const ov::exception&) {
            ++refused;
        }
    }
    // The two bounds make sure that the random input took both roads, with many packets refused
    // and at least one accepted.
    EXPECT_GT(refused, 1000);
    EXPECT_LT(refused, 20000);
}

TEST(packet, round_trip_both_forms)
{
    // The fixed seed gives the same packets on each run, so a failure can be repeated.
    std::mt19937 rng(1);
    for (int round = 0; round < 200; ++round) {
        ov::packet p;
        // Gives 0, 1, 2 or 300 values, which covers a missing list, a single entry, a block, and a
        // list too long for the one-byte count.
        auto count = [&] {
            const int k = std::uniform_int_distribution<int>(0, 3)(rng);
            return k == 3 ? 300 : k;
        };
        for (int i = count(); i > 0; --i)
            p.int8_values.push_back(static_cast<int8_t>(rng()));
        for (int i = count(); i > 0; --i)
            p.uint16_values.push_back(static_cast<uint16_t>(rng()));
        // The shift carries the 32 random bits past the 32-bit range, so a value cut to four bytes
        // would not come back equal. The largest result stays just below 2^63.
        for (int i = count(); i > 0; --i)
            p.int64_values.push_back(static_cast<int64_t>(rng()) << 31);
        // Drawn from a range and not from random bits, because those could form a NaN, which is
        // not equal to itself and would break the comparison.
        for (int i = count(); i > 0; --i)
            p.float_values.push_back(std::uniform_real_distribution<float>(-1e6f, 1e6f)(rng));
        for (int i = count(); i > 0; --i)
            p.double_values.push_back(std::uniform_real_distribution<double>(-1, 1)(rng));
        // Lengths beyond 255 show that strings are not bound to the one-byte count of blocks.
        for (int i = count(); i > 0; --i)
            p.string_values.push_back(std::string(std::uniform_int_distribution<int>(0, 300)(rng), char(rng())));
        ASSERT_EQ(ov::packet(p.to_bytes(false)), p);
        ASSERT_EQ(ov::packet(p.to_bytes(true)), p);
    }
}

TEST(packet, text_dump)
{
    ov::packet p;
    p.int8_values = {-128, 127};
    p.uint8_values = {255};
    p.float_values = {0.5f};
    p.double_values = {1.0 / 3};
    // Strings of 100 and 101 characters sit on either side of the limit: the first is printed, the
    // second is replaced by a note.
    p.string_values = {"ab", std::string(100, 'x'), std::string(101, 'y')};
    const std::string text = p.to_string(true, true);
    EXPECT_EQ(text, "packet data:\n"
                    "8-Bit ints (2):  -128 127\n"
                    "8-Bit unsigned ints (1):  255\n"
                    "16-Bit ints (0): \n16-Bit unsigned ints (0): \n32-Bit ints (0): \n32-Bit unsigned ints (0): \n"
                    "64-Bit ints (0): \n64-Bit unsigned ints (0): \n"
                    "floats (1):  0.5\n"
                    "doubles (1):  0.333333\n"
                    "strings (3):  \"ab\" \"" +
                        std::string(100, 'x') + "\" [string with 101 bytes skipped]");
    // With the first argument false, the long string is printed in full.
    EXPECT_NE(p.to_string(false, true).find(std::string(101, 'y')), std::string::npos);
    // With the second argument false, the bytes come first in hex: 11 02 announces two int8
    // values, and 80 7F are -128 and 127.
    EXPECT_TRUE(p.to_string(false, false).starts_with("packet data: 11 02 80 7F "));
}

TEST(unique_id, consecutive_and_copies_equal)
{
    ov::unique_id a;
    ov::unique_id b;
    EXPECT_EQ(b.id, a.id + 1);
    EXPECT_FALSE(a == b);
    // A copy keeps the id and does not draw a new one, so it counts as the same thing.
    ov::unique_id c = a;
    EXPECT_TRUE(c == a);
}

TEST(collect, four_forms)
{
    int x = 1, y = 2, z = 3;
    EXPECT_TRUE(ov::collect<int>().empty());
    EXPECT_EQ(ov::collect(&x), (std::vector<int*>{&x}));
    EXPECT_EQ(ov::collect(std::vector<int*>{&x, &y}), (std::vector<int*>{&x, &y}));
    // The single pointer comes first in the call but last in the result.
    EXPECT_EQ(ov::collect(&z, std::vector<int*>{&x, &y}), (std::vector<int*>{&x, &y, &z}));

    std::vector<int*> source{&x, &y}, destination{&z};
    ov::move_pointer_vector(destination, source);
    // The old content, &z, is replaced and not kept in front.
    EXPECT_EQ(destination, (std::vector<int*>{&x, &y}));
    EXPECT_TRUE(source.empty());
    // The pointers lead to local variables, so the function may only empty the list and must not
    // delete what they point to.
    ov::clear_pointer_vector(destination);
    EXPECT_TRUE(destination.empty());
}

TEST(named_registry, flags_and_images)
{
    EXPECT_FALSE(ov::named_flags::test("lc_dont_save_settings"));
    ov::named_flags::set("lc_dont_save_settings");
    EXPECT_TRUE(ov::named_flags::test("lc_dont_save_settings"));
    ov::named_flags::clear("lc_dont_save_settings");
    EXPECT_FALSE(ov::named_flags::test("lc_dont_save_settings"));

    // Without an entry under the name, the text passed as second argument comes back.
    EXPECT_EQ(ov::named_string("image_logo", ":/images/logo.png"), ":/images/logo.png");
    ov::named_images::insert("image_logo", ":/images/logo_vx.png");
    // The first entry stays: a second insert under the same name changes nothing, as the next
    // check shows.
    ov::named_images::insert("image_logo", ":/images/other.png");
    EXPECT_EQ(ov::named_string("image_logo", ":/images/logo.png"), ":/images/logo_vx.png");

    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < 500; ++i) {
                // Each thread uses seven names of its own, again and again, so the threads share
                // the registry but never a flag.
                const std::string name = "f" + std::to_string(t) + "_" + std::to_string(i % 7);
                ov::named_flags::set(name);
                (void)ov::named_flags::test(name);
                ov::named_flags::clear(name);
            }
        });
    for (auto& th : threads)
        th.join();
    // Each set was followed by a clear in the same thread, so after the joins this flag must be
    // gone.
    EXPECT_FALSE(ov::named_flags::test("f0_0"));
}
