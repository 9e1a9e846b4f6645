/*
 * Drives the undo history through pushes, undos and redos and checks which state is current. Each
 * state is a small JSON array holding one number, so equal numbers make equal states. push reports
 * whether it recorded anything, and undo and redo return the entry they moved to, or null at
 * either end.
 */
#include "undo_ring.h"

#include <gtest/gtest.h>

namespace {

ov::json::value state(int n) { return ov::json::value(ov::json::elements{ov::json::value(n)}); }

// Needs at least one entry, since current() is −1 on an empty history.
int current_state(const undo_ring& h) { return h.at(h.current()).as_array()[0].as_int(); }

TEST(undo_ring, records_changes_only_and_steps_both_ways)
{
    undo_ring h;
    EXPECT_EQ(h.current(), -1);
    EXPECT_EQ(h.undo(), nullptr);
    EXPECT_EQ(h.current(), -1) << "undo on an empty history leaves it empty";
    EXPECT_FALSE(h.can_undo());

    EXPECT_TRUE(h.push(state(0)));
    EXPECT_FALSE(h.push(state(0)));
    EXPECT_FALSE(h.can_undo()) << "one entry: nothing to undo";
    EXPECT_TRUE(h.push(state(1)));
    EXPECT_TRUE(h.push(state(2)));
    EXPECT_EQ(h.size(), 3);
    EXPECT_TRUE(h.can_undo());
    EXPECT_FALSE(h.can_redo());

    ASSERT_NE(h.undo(), nullptr);
    ASSERT_NE(h.undo(), nullptr);
    EXPECT_EQ(current_state(h), 0);
    EXPECT_EQ(h.undo(), nullptr) << "at the oldest entry";
    EXPECT_FALSE(h.can_undo());
    EXPECT_TRUE(h.can_redo());

    const ov::json::value* next = h.redo();
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(*next, state(1));
    EXPECT_NE(h.redo(), nullptr);
    EXPECT_EQ(h.redo(), nullptr) << "at the newest entry";
    EXPECT_FALSE(h.can_redo());
}

// After an undo the look equals the applied entry; recalculating it (a zoom, a release) must not record it
// again and so drop the redo steps.
TEST(undo_ring, unchanged_look_after_undo_keeps_redo)
{
    undo_ring h;
    for (int i = 0; i < 3; ++i)
        h.push(state(i));
    h.undo();
    // The comparison is with the current entry, 1, not with the newest, 2.
    EXPECT_FALSE(h.push(state(1)));
    EXPECT_EQ(h.size(), 3);
    EXPECT_TRUE(h.can_redo());

    // A new edit after the undo drops the redo steps.
    EXPECT_TRUE(h.push(state(7)));
    // Still three entries: 7 took the place of 2, giving 0, 1, 7.
    EXPECT_EQ(h.size(), 3);
    EXPECT_EQ(current_state(h), 7);
    EXPECT_FALSE(h.can_redo());
    EXPECT_EQ(*h.undo(), state(1));
}

TEST(undo_ring, keeps_the_newest_thousand)
{
    undo_ring h;
    // The inclusive bound pushes one state more than fits, so state 0 drops out and each remaining
    // index moves down by one.
    for (int i = 0; i <= undo_ring::limit; ++i)
        h.push(state(i));
    EXPECT_EQ(h.size(), undo_ring::limit);
    EXPECT_EQ(h.current(), undo_ring::limit - 1);
    EXPECT_EQ(h.at(0), state(1)) << "the oldest state is gone";
    EXPECT_EQ(current_state(h), undo_ring::limit);
}

} // namespace
