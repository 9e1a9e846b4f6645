#pragma once

// Row loops over whole pictures, spread over the cores the process may use.
#include <sched.h>

#include <algorithm>
#include <cstdint>
#include <exception>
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

/// Runs `rows(begin, end)` on contiguous parts of [first, last), one per core, and returns when every part is
/// done. A part whose thread cannot start runs on this one; a part's exception comes back here afterwards.
/// Each part calls its own copy of `rows`, so what the loop reads per pixel belongs in a capture by value, not in
/// a reference into the caller's frame.
template <typename Rows>
void for_rows_in_parallel(int64_t first, int64_t last, const Rows& rows)
{
    // A worker that reads its values through references into the calling thread's frame shares cache lines with
    // that thread's own per-pixel stores there (a virtual call per pixel forces a reload each time): on many cores
    // the row loop then ran slower than on one. Each part gets a private copy of the callable instead, the
    // calling thread's included, so a by-value capture lives in memory that only its own thread touches.
    const int64_t count = last - first;
    if (count <= 0)
        return;
    const int64_t parts = std::min<int64_t>({usable_cores(), 16, count});
    const auto begin = [first, count, parts](int64_t part) { return first + count * part / parts; };
    std::vector<std::exception_ptr> failures(size_t(parts), nullptr);
    const auto run = [&failures](const Rows& own, int64_t from, int64_t to, int64_t part) {
        try {
            own(from, to);
        } catch (...) {
            failures[size_t(part)] = std::current_exception();
        }
    };
    std::vector<std::thread> threads;
    int64_t part = 1;
    for (; part < parts; ++part) {
        try {
            threads.emplace_back([run, own = rows, from = begin(part), to = begin(part + 1), part] {
                run(own, from, to, part);
            });
        } catch (const std::system_error&) {
            break;
        }
    }
    {
        const Rows own = rows;
        run(own, begin(0), begin(1), 0);
        for (; part < parts; ++part)
            run(own, begin(part), begin(part + 1), part);
    }
    for (std::thread& t : threads)
        t.join();
    for (const std::exception_ptr& failure : failures)
        if (failure)
            std::rethrow_exception(failure);
}

} // namespace ov1
