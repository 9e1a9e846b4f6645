#include "framework/parallel_rows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

namespace {

TEST(parallel_rows, every_row_runs_once_whatever_the_range)
{
    const struct {
        int64_t first, last;
    } ranges[] = {{0, 0}, {5, 3}, {0, 1}, {7, 9}, {0, 15}, {3, 1000}};
    for (const auto& r : ranges) {
        std::vector<std::atomic<int>> seen(1000);
        ov1::for_rows_in_parallel(r.first, r.last, [&](int64_t begin, int64_t end) {
            for (int64_t y = begin; y < end; ++y)
                ++seen[size_t(y)];
        });
        for (int64_t y = 0; y < 1000; ++y)
            EXPECT_EQ(seen[size_t(y)], y >= r.first && y < r.last ? 1 : 0)
                << r.first << ".." << r.last << " row " << y;
    }
}

// Each thread calls a copy of its own, the calling thread's included: what a row loop captures by value and reads
// per pixel then lies in memory that no other thread writes.
TEST(parallel_rows, every_thread_calls_a_copy_of_its_own)
{
    struct rows {
        std::mutex* guard;
        std::set<std::pair<const void*, std::thread::id>>* called;
        void operator()(int64_t, int64_t) const
        {
            std::lock_guard hold(*guard);
            called->emplace(this, std::this_thread::get_id());
        }
    };
    std::mutex guard;
    std::set<std::pair<const void*, std::thread::id>> called;
    const rows original{&guard, &called};
    ov1::for_rows_in_parallel(0, 640, original);
    std::set<const void*> copies;
    for (const auto& call : called)
        copies.insert(call.first);
    EXPECT_EQ(copies.size(), called.size()) << "a copy called from two threads";
    EXPECT_LE(int64_t(copies.size()), std::min<int64_t>(ov1::usable_cores(), 16));
    EXPECT_EQ(copies.count(&original), 0u);
}

// The rows done are told on the calling thread, rising to the end of the range, never ahead of the rows run.
TEST(parallel_rows, the_rows_done_are_told_in_order_on_the_calling_thread)
{
    for (const int64_t last : {int64_t(1), int64_t(9), int64_t(4000)}) {
        std::vector<std::atomic<int>> ran(static_cast<size_t>(last));
        std::vector<int64_t> told;
        bool behind = false, elsewhere = false;
        const std::thread::id caller = std::this_thread::get_id();
        ov1::for_rows_in_parallel(
            0, last,
            [&](int64_t begin, int64_t end) {
                for (int64_t y = begin; y < end; ++y)
                    ++ran[size_t(y)];
            },
            [&](int64_t up_to) {
                elsewhere |= std::this_thread::get_id() != caller;
                for (int64_t y = 0; y < up_to; ++y)
                    behind |= ran[size_t(y)] != 1;
                told.push_back(up_to);
            });
        EXPECT_FALSE(behind) << last;
        EXPECT_FALSE(elsewhere) << last;
        ASSERT_FALSE(told.empty());
        EXPECT_TRUE(std::is_sorted(told.begin(), told.end())) << last;
        EXPECT_EQ(told.back(), last);
    }
}

TEST(parallel_rows, a_failing_run_reports_after_every_other_run_finished)
{
    std::atomic<int64_t> rows_done{0}, failed_rows{0};
    EXPECT_THROW(ov1::for_rows_in_parallel(0, 640,
                                           [&](int64_t begin, int64_t end) {
                                               if (begin == 0) {
                                                   failed_rows = end - begin;
                                                   throw std::runtime_error("broken row");
                                               }
                                               rows_done += end - begin;
                                           }),
                 std::runtime_error);
    // Nothing still runs on the caller's data once the call is back, and the other threads did every other run.
    EXPECT_GT(failed_rows, 0);
    EXPECT_EQ(rows_done, 640 - failed_rows);
}

} // namespace
