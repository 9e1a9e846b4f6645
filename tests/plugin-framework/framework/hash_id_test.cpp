/*
 * Pins the name hash to fixed numbers, at compile time through static_assert and at run time
 * through a table, so a change in the algorithm or in the bytes it reads fails here. The host
 * names are pinned by position in the same way.
 */
#include "framework/hash_id.h"

#include <gtest/gtest.h>

#include <string>

namespace {

static_assert(hash_id("invalid_id") == 0x6F12B008u, "usable in constant expressions");
static_assert(ov1::invalid_id == 0x6F12B008u);

TEST(hash_id, is_fnv1a_over_the_bytes_of_the_name)
{
    struct named {
        std::string name;
        uint32_t id;
    };
    // Reference values from an independent FNV-1a in Python.
    const named table[] = {
        {"", 0x811C9DC5u},
        {"invalid_id", 0x6F12B008u},
        {"lut_exporter", 0xAABC8F0Eu},
        {"a", 0xE40C292Cu},
        {"foobar", 0xBF9CF968u},
        {"Hautt\xc3\xb6ne", 0xFED56639u}, // bytes above 127 taken unsigned
        {"ccomponent_v1", 0xFE1EEA9Fu},
    };
    for (const named& entry : table)
        EXPECT_EQ(hash_id(entry.name), entry.id) << entry.name;
    EXPECT_NE(hash_id("Invalid_id"), hash_id("invalid_id")) << "no case folding";
    // The explicit length 2 keeps the zero byte in the string; built from the literal alone it
    // would end before that byte and equal "a".
    EXPECT_NE(hash_id(std::string("a\0", 2)), hash_id("a")) << "every byte counts, no terminator";
    EXPECT_EQ(ov1::ccomponent_v1_id, 0xFE1EEA9Fu);
}

TEST(hash_id, host_names_follow_the_host_types)
{
    EXPECT_EQ(host_names.size(), 6u);
    EXPECT_EQ(host_names[0], "Standalone");
    EXPECT_EQ(host_names[1], "After Effects");
    EXPECT_EQ(host_names[2], "Premiere");
    EXPECT_EQ(host_names[3], "FCP");
    EXPECT_EQ(host_names[4], "");
    EXPECT_EQ(host_names[5], "");
}

} // namespace
