/*
 * Builds property lists in memory, byte by byte, and checks what pipl::read_properties makes of
 * them. A small builder writes the header and then appends properties; the count in the header is
 * whatever the test says, so a list can claim more than it holds. Whole lists must come back
 * complete and without padding. Damaged ones must be marked incomplete but still give the
 * properties read before the damage.
 */
#include "pipl_reader.h"

#include "four_cc.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// A property list as the modules store it: little-endian numbers, codes with their characters reversed.
struct list_bytes {
    std::vector<unsigned char> bytes;

    explicit list_bytes(uint32_t count)
    {
        // The header takes 2 + 4 + 4 = 10 bytes, the number that the padding and the tests below
        // subtract or skip.
        u16(1), u32(0), u32(count);
    }
    void u16(uint32_t v) { bytes.push_back(uint8_t(v)), bytes.push_back(uint8_t(v >> 8)); }
    void u32(uint32_t v) { u16(v & 0xFFFF), u16(v >> 16); }
    // The array of five accepts only keys of four characters and their closing zero, checked when
    // compiling. The list itself is returned, so calls can be chained.
    list_bytes& property(const char (&key)[5], const std::string& data, bool padded = true)
    {
        u32(four_cc("8BIM")), u32(four_cc(key)), u32(0), u32(uint32_t(data.size()));
        bytes.insert(bytes.end(), data.begin(), data.end());
        // Alignment counts from the end of the 10-byte header, not from the start of the list.
        // Five bytes of data get three zeros, while the length written above stays 5.
        while (padded && (bytes.size() - 10) % 4 != 0)
            bytes.push_back(0);
        return *this;
    }
};

TEST(pipl_reader, reads_keys_and_data_without_their_padding)
{
    list_bytes list(3);
    // The explicit length 5 keeps the zero after "Main", which a plain literal would lose. "TKFe"
    // is "eFKT" as stored, reversed, so le32() gives the code back in reading order.
    list.property("kind", "TKFe").property("eINF", std::string(2, '\0')).property("8664", std::string("Main\0", 5));
    const pipl::property_list read = pipl::read_properties(list.bytes.data(), list.bytes.size());
    EXPECT_TRUE(read.complete);
    ASSERT_EQ(read.properties.size(), 3u);
    EXPECT_EQ(read.properties[0].key, four_cc("kind"));
    EXPECT_EQ(pipl::le32(read.properties[0].data.data()), four_cc("eFKT"));
    EXPECT_EQ(read.properties[1].key, four_cc("eINF"));
    EXPECT_EQ(read.properties[1].data.size(), 2u);
    EXPECT_EQ(read.properties[2].data.size(), 5u);
    EXPECT_EQ(pipl::zero_terminated(read.properties[2].data), "Main");
}

TEST(pipl_reader, damaged_lists_are_incomplete_and_keep_what_came_before)
{
    struct damage {
        const char* what;
        std::vector<unsigned char> bytes;
        size_t properties_read;
    };
    const std::string four(4, 'x');
    // Each of these properties takes 16 + 4 = 20 bytes and needs no padding, so the list is 50
    // bytes long whatever count it claims. The lambda returns a copy, made before the temporary
    // list is gone.
    auto two_then = [&](uint32_t count) { return list_bytes(count).property("kind", four).property("name", four); };
    std::vector<unsigned char> extra = two_then(2).bytes;
    extra.push_back(0);
    std::vector<unsigned char> length_past_end = two_then(3).bytes;
    list_bytes tail(0);
    tail.property("catg", four);
    // Skips the tail's own 10-byte header and drops its last byte: the third property announces
    // four bytes of data and has three.
    length_past_end.insert(length_past_end.end(), tail.bytes.begin() + 10, tail.bytes.end() - 1);
    std::vector<unsigned char> huge_length = two_then(3).bytes;
    // Only the header of a third property, with the largest length possible. Rounded up to a
    // multiple of 4 in 32 bits it would wrap to 0 and seem to fit.
    for (uint32_t word : {four_cc("8BIM"), four_cc("catg"), 0u, 0xFFFFFFFFu})
        for (int shift = 0; shift < 32; shift += 8)
            huge_length.push_back(uint8_t(word >> shift));
    const damage cases[] = {
        {"shorter than the header", {1, 0, 0, 0, 0, 0, 0, 0, 0}, 0},
        {"fewer properties than counted", two_then(3).bytes, 2},
        {"a property header cut short", [&] { auto b = two_then(3).bytes; b.resize(b.size() + 8, 0); return b; }(), 2},
        {"data running past the end", length_past_end, 2},
        {"a length near 2^32", huge_length, 2},
        // Counting one more: a reader that went on from past the end would read outside the list.
        {"a property without its padding at the end", list_bytes(4).property("kind", four).property("name", four)
                                                           .property("eINF", std::string(2, '\0'), false).bytes, 3},
        {"bytes after the last property", extra, 2},
    };
    for (const damage& c : cases) {
        const pipl::property_list read = pipl::read_properties(c.bytes.data(), c.bytes.size());
        EXPECT_FALSE(read.complete) << c.what;
        EXPECT_EQ(read.properties.size(), c.properties_read) << c.what;
    }
    EXPECT_FALSE(pipl::read_properties(nullptr, 0).complete);
    // The header alone, counting no properties, is a whole list; no bytes at all, as in the check
    // before, is not.
    const list_bytes empty(0);
    EXPECT_TRUE(pipl::read_properties(empty.bytes.data(), empty.bytes.size()).complete);
}

} // namespace
