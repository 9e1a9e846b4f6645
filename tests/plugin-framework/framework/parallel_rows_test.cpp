#include "framework/parallel_rows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <set>
#include <stdexcept>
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

// Each part calls a copy of its own, the calling thread's included: what a row loop captures by value and reads
// per pixel then lies in memory that no other thread writes.
TEST(parallel_rows, every_part_calls_a_copy_of_its_own)
{
    struct rows {
        std::mutex* guard;
        std::set<const void*>* called;
        void operator()(int64_t, int64_t) const
        {
            std::lock_guard hold(*guard);
            called->insert(this);
        }
    };
    std::mutex guard;
    std::set<const void*> called;
    const rows original{&guard, &called};
    ov1::for_rows_in_parallel(0, 64, original);
    EXPECT_EQ(int64_t(called.size()), std::min<int64_t>({ov1::usable_cores(), 16, 64}));
    EXPECT_EQ(called.count(&original), 0u);
}

TEST(parallel_rows, a_failing_part_reports_after_every_part_finished)
{
    std::atomic<int64_t> rows_done{0};
    EXPECT_THROW(ov1::for_rows_in_parallel(0, 64,
                                           [&](int64_t begin, int64_t end) {
                                               if (begin == 0)
                                                   throw std::runtime_error("broken row");
                                               rows_done += end - begin;
                                           }),
                 std::runtime_error);
    // Nothing still runs on the caller's data once the call is back.
    const int64_t first_part = 64 / std::min<int64_t>({ov1::usable_cores(), 16, 64});
    EXPECT_EQ(rows_done, 64 - first_part);
}

} // namespace
