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
template <typename Rows>
void for_rows_in_parallel(int64_t first, int64_t last, const Rows& rows)
{
    const int64_t count = last - first;
    if (count <= 0)
        return;
    const int64_t parts = std::min<int64_t>({usable_cores(), 16, count});
    const auto begin = [&](int64_t part) { return first + count * part / parts; };
    std::vector<std::exception_ptr> failures(size_t(parts), nullptr);
    const auto run = [&](int64_t part) {
        try {
            rows(begin(part), begin(part + 1));
        } catch (...) {
            failures[size_t(part)] = std::current_exception();
        }
    };
    std::vector<std::thread> threads;
    int64_t part = 1;
    for (; part < parts; ++part) {
        try {
            threads.emplace_back(run, part);
        } catch (const std::system_error&) {
            break;
        }
    }
    run(0);
    for (; part < parts; ++part)
        run(part);
    for (std::thread& t : threads)
        t.join();
    for (const std::exception_ptr& failure : failures)
        if (failure)
            std::rethrow_exception(failure);
}

} // namespace ov1
