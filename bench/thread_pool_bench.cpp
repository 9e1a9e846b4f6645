#include "ov/thread_pool.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <thread>

namespace {

int hardware_threads()
{
    const unsigned n = std::thread::hardware_concurrency();
    return n == 0 ? 1 : static_cast<int>(n);
}

// One striped call's overhead without the work: as many empty tasks as workers, completion counted per call,
// the caller polling as striped work does. Reported at one worker and at all hardware threads.
void pool_round_trip(benchmark::State& state)
{
    const int workers = state.range(0) == 0 ? hardware_threads() : static_cast<int>(state.range(0));
    ov::thread_pool<void> pool(workers);
    for (auto _ : state) {
        std::atomic<int> done{0};
        for (int i = 0; i < workers; ++i)
            pool.add([&done](ov::thread&) { ++done; });
        while (done != workers || pool.has_work())
            std::this_thread::yield();
    }
    state.counters["workers"] = workers;
    state.SetItemsProcessed(state.iterations() * workers);
}
BENCHMARK(pool_round_trip)->Arg(1)->Arg(0)->UseRealTime();

// Queue throughput: many tiny tasks from one caller.
void pool_many_tasks(benchmark::State& state)
{
    const int workers = state.range(0) == 0 ? hardware_threads() : static_cast<int>(state.range(0));
    ov::thread_pool<void> pool(workers);
    constexpr int tasks = 10000;
    for (auto _ : state) {
        std::atomic<int> done{0};
        for (int i = 0; i < tasks; ++i)
            pool.add([&done](ov::thread&) { ++done; });
        while (done != tasks || pool.has_work())
            std::this_thread::yield();
    }
    state.counters["workers"] = workers;
    state.SetItemsProcessed(state.iterations() * tasks);
}
BENCHMARK(pool_many_tasks)->Arg(1)->Arg(0)->UseRealTime();

} // namespace
