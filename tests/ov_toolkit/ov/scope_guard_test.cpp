/*
 * Checks that a scope guard's callable runs once, at scope end or at the first run(), and that a
 * guard holding null can run.
 */
#include "ov/scope_guard.h"

#include <gtest/gtest.h>

TEST(scope_guard, runs_once_at_the_end_or_when_run_early)
{
    int runs = 0;
    {
        ov::scope_guard guard([&] { ++runs; });
        EXPECT_EQ(runs, 0);
    }
    EXPECT_EQ(runs, 1);
    {
        ov::scope_guard guard([&] { ++runs; });
        guard.run();
        EXPECT_EQ(runs, 2);
        guard.run();
        EXPECT_EQ(runs, 2);
    }
    EXPECT_EQ(runs, 2);
    ov::scope_guard empty(nullptr);
    empty.run();
}
