/*
 * Compares the pieces split returns with a table of expected ones, empty pieces included.
 */
#include "ov/split.h"

#include <gtest/gtest.h>

TEST(split, table)
{
    struct row {
        std::string text;
        char separator;
        int max_splits;
        std::vector<std::string> expected;
    };
    // A max_splits of zero or less sets no limit. A limit of 2 cuts "a b c d" twice and leaves "c
    // d" whole.
    const std::vector<row> rows = {
        {"", ' ', 0, {""}},
        {"", ':', 3, {""}},
        {"one two  three", ' ', 0, {"one", "two", "", "three"}},
        {"name: a:b", ':', 1, {"name", " a:b"}},
        {"a b ", ' ', 0, {"a", "b", ""}},
        {"plain", ' ', 0, {"plain"}},
        {"a b c d", ' ', 2, {"a", "b", "c d"}},
        {"a b c", ' ', -1, {"a", "b", "c"}},
        {"  ", ' ', 0, {"", "", ""}},
    };
    for (const auto& r : rows)
        EXPECT_EQ(ov::split(r.text, r.separator, r.max_splits), r.expected) << '"' << r.text << '"';
}
