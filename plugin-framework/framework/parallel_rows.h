#pragma once

// Row loops over whole pictures, spread over the cores the process may use.
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <exception>
#include <memory>
#include <system_error>
#include <thread>
#include <vector>

namespace ov1 {

/// The cores this process may run on (a host may have pinned it to a few of the machine's).
inline int64_t usable_cores()
{
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0 && CPU_COUNT(&allowed) > 0)
        return CPU_COUNT(&allowed);
    return std::max(1u, std::thread::hardware_concurrency());
}

/// Runs `rows(begin, end)` over [first, last) on one thread per core, this one included, and returns when every
/// row is done. The rows go out in runs of consecutive rows, each to whichever thread is free next. After each run
/// of its own this thread calls `finished(up_to)`, with every row below `up_to` done (up_to grows, never beyond
/// `last`), and once more with `last` when every row is done. A thread that cannot start leaves its rows to the others; an
/// exception ends its thread's part and comes back here afterwards (the other threads do every other run).
/// Each thread calls its own copy of `rows`, so what the loop reads per pixel belongs in a capture by value, not
/// in a reference into the caller's frame.
template <typename Rows, typename Finished>
void for_rows_in_parallel(int64_t first, int64_t last, const Rows& rows, const Finished& finished)
{
    // A worker that reads its values through references into the calling thread's frame shares cache lines with
    // that thread's own per-pixel stores there (a virtual call per pixel forces a reload each time): on many cores
    // the row loop then ran slower than on one. Each part gets a private copy of the callable instead, the
    // calling thread's included, so a by-value capture lives in memory that only its own thread touches.
    // Runs handed out as threads come free, rather than one fixed share per thread: on a busy machine, or with
    // rows of unequal cost, a thread held back would otherwise keep every other waiting at the end.
    const int64_t count = last - first;
    if (count <= 0)
        return;
    const int64_t parts = std::min<int64_t>({usable_cores(), 16, count});
    const int64_t run_rows = std::max<int64_t>(1, count / (parts * 8));
    const int64_t runs = (count + run_rows - 1) / run_rows;
    struct shared {
        std::atomic<int64_t> next{0};
        std::unique_ptr<std::atomic<bool>[]> done;
        std::vector<std::exception_ptr> failures;
    } state;
    state.done.reset(new std::atomic<bool>[size_t(runs)]);
    for (int64_t r = 0; r < runs; ++r)
        state.done[size_t(r)].store(false, std::memory_order_relaxed);
    state.failures.assign(size_t(parts), nullptr);
    int64_t reported = 0; // runs known done, from the first on
    const auto report = [&] {
        while (reported < runs && state.done[size_t(reported)].load(std::memory_order_acquire))
            ++reported;
        finished(std::min(last, first + reported * run_rows));
    };
    const auto work = [&state, first, last, run_rows, runs](const Rows& own, int64_t part, const auto& after) {
        try {
            for (int64_t r = state.next.fetch_add(1, std::memory_order_relaxed); r < runs;
                 r = state.next.fetch_add(1, std::memory_order_relaxed)) {
                own(first + r * run_rows, std::min(last, first + (r + 1) * run_rows));
                state.done[size_t(r)].store(true, std::memory_order_release);
                after();
            }
        } catch (...) {
            state.failures[size_t(part)] = std::current_exception();
        }
    };
    std::vector<std::thread> threads;
    for (int64_t part = 1; part < parts; ++part) {
        try {
            threads.emplace_back([work, own = rows, part] { work(own, part, [] {}); });
        } catch (const std::system_error&) {
            break;
        }
    }
    {
        const Rows own = rows;
        work(own, 0, report);
    }
    for (std::thread& t : threads)
        t.join();
    for (const std::exception_ptr& failure : state.failures)
        if (failure)
            std::rethrow_exception(failure);
    finished(last);
}

/// for_rows_in_parallel without a report of the rows done.
template <typename Rows>
void for_rows_in_parallel(int64_t first, int64_t last, const Rows& rows)
{
    for_rows_in_parallel(first, last, rows, [](int64_t) {});
}

} // namespace ov1
