#include "files/json_nesting.h"

#include <gtest/gtest.h>

#include <string>

// Only the containers' own brackets count: those inside strings, after an escaped quote too, do not.
TEST(json_nesting, counts_the_containers_and_not_the_brackets_inside_strings)
{
    const struct {
        std::string text;
        int limit;
        bool within;
    } cases[] = {
        {"", 0, true},
        {"{}", 0, false},
        {"{}", 1, true},
        {"[[1],[2],{\"a\":[3]}]", 2, false},
        {"[[1],[2],{\"a\":[3]}]", 3, true},
        {"{\"a\":\"[[[[[[\"}", 1, true},
        {"{\"a\":\"\\\"[[[[\"}", 1, true},    // an escaped quote does not end the string
        {"{\"a\":\"\\\\\",\"b\":[[]]}", 2, false}, // an escaped backslash does: the brackets after it count
        {std::string(100000, '['), 32, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(json_nesting::within(c.text, c.limit), c.within) << c.text.substr(0, 40) << " / " << c.limit;
}
