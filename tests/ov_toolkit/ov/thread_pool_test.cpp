#include "ov/exception.h"
#include "ov/named_registry.h"
#include "ov/thread_pool.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <barrier>
#include <chrono>
#include <future>
#include <latch>
#include <set>
#include <thread>
#include <vector>

using vexora_test::capture_stream;
using namespace std::chrono_literals;

namespace {

// Only a guard against a hang: a correct pool is done long before.
constexpr auto deadlock_guard = 30s;

// An idle wait far longer than the guard: a worker that relied on its timed wait instead of a wake-up fails the
// guard, and the test still ends once that wait is over.
constexpr auto never = 100s;

bool wait_until_idle(ov::thread_pool<void>& pool)
{
    const auto deadline = std::chrono::steady_clock::now() + deadlock_guard;
    while (pool.has_work())
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        else
            std::this_thread::sleep_for(100us);
    return true;
}

bool wait_for(const std::atomic<int>& value, int expected)
{
    const auto deadline = std::chrono::steady_clock::now() + deadlock_guard;
    while (value != expected)
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        else
            std::this_thread::sleep_for(100us);
    return true;
}

// Destroys the pool on another thread, so that a destructor that never returns fails the test instead of
// stalling it.
bool destroy_within_guard(std::unique_ptr<ov::thread_pool<void>>& pool)
{
    auto done = std::async(std::launch::async, [&] { pool.reset(); });
    return done.wait_for(deadlock_guard) == std::future_status::ready;
}

} // namespace

TEST(thread_pool, one_worker_runs_tasks_in_order_one_at_a_time)
{
    ov::thread_pool<void> pool(1);
    std::vector<int> order;
    std::atomic<int> inside{0}, most_inside{0};
    for (int i = 0; i < 200; ++i)
        pool.add([&, i](ov::thread&) {
            const int now = ++inside;
            if (now > most_inside)
                most_inside = now;
            order.push_back(i);
            --inside;
        });
    ASSERT_TRUE(wait_until_idle(pool));
    ASSERT_EQ(order.size(), 200u);
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ(order[i], i);
    EXPECT_EQ(most_inside, 1);
}

TEST(thread_pool, workers_run_at_once_and_pass_their_own_thread)
{
    constexpr int count = 4;
    ov::thread_pool<void> pool(count);
    std::set<int> worker_ids;
    for (const auto& w : pool.workers)
        worker_ids.insert(w->id);
    ASSERT_EQ(worker_ids.size(), static_cast<size_t>(count));

    // Every task waits for all the others: this only completes when all four run at the same time.
    std::barrier meeting(count);
    std::mutex mutex;
    std::set<int> seen;
    std::atomic<int> done{0};
    for (int i = 0; i < count; ++i)
        pool.add([&](ov::thread& worker) {
            meeting.arrive_and_wait();
            {
                std::lock_guard lock(mutex);
                seen.insert(worker.id);
            }
            ++done;
        });
    ASSERT_TRUE(wait_for(done, count));
    EXPECT_EQ(seen, worker_ids);
}

TEST(thread_pool, add_returns_at_once_and_keeps_its_own_copy)
{
    ov::thread_pool<void> pool(1, never);
    std::latch gate(1);
    std::atomic<int> done{0};
    pool.add([&](ov::thread&) {
        gate.wait();
        ++done;
    });
    {
        auto value = std::make_shared<int>(5);
        std::function<void(ov::thread&)> task = [value, &done](ov::thread&) { done += *value; };
        pool.add(task);
        // The caller's object goes away while the queued copy waits behind the blocked task.
    }
    EXPECT_EQ(done, 0);
    EXPECT_TRUE(pool.has_work());
    // The second task was added while the only worker was busy: it must take it without waiting to be woken.
    gate.count_down();
    ASSERT_TRUE(wait_for(done, 6));
    ASSERT_TRUE(wait_until_idle(pool));
    EXPECT_EQ(pool.running, 0);
}

TEST(thread_pool, idle_workers_are_woken_by_add)
{
    ov::thread_pool<void> pool(3, never);
    std::atomic<int> done{0};
    // Each round finds all workers asleep in a wait that would otherwise outlast the test.
    for (int round = 1; round <= 5; ++round) {
        std::this_thread::sleep_for(5ms);
        pool.add([&](ov::thread&) { ++done; });
        ASSERT_TRUE(wait_for(done, round));
    }
}

TEST(thread_pool, add_all_queues_in_order_and_wakes_a_worker_per_task)
{
    {
        ov::thread_pool<void> one(1, never);
        std::vector<int> order;
        std::vector<ov::thread_pool<void>::task_type> batch;
        for (int i = 0; i < 50; ++i)
            batch.push_back([&order, i](ov::thread&) { order.push_back(i); });
        one.add_all(std::move(batch));
        ASSERT_TRUE(wait_until_idle(one));
        ASSERT_EQ(order.size(), 50u);
        for (int i = 0; i < 50; ++i)
            EXPECT_EQ(order[size_t(i)], i);
    }

    // Batches smaller than, equal to and larger than the pool, each finding every worker asleep: the tasks of
    // a batch meet, so each must have its own worker awake at once (the rest run after).
    ov::thread_pool<void> pool(4, never);
    for (int size : {2, 4, 6}) {
        std::this_thread::sleep_for(5ms);
        const int together = std::min(size, 4);
        std::barrier meeting(together);
        std::atomic<int> done{0};
        std::vector<ov::thread_pool<void>::task_type> batch;
        for (int i = 0; i < size; ++i)
            batch.push_back([&, i](ov::thread&) {
                if (i < together)
                    meeting.arrive_and_wait();
                ++done;
            });
        pool.add_all(std::move(batch));
        ASSERT_TRUE(wait_for(done, size)) << size;
        ASSERT_TRUE(wait_until_idle(pool));
    }
}

TEST(thread_pool, destruction_runs_every_queued_task)
{
    std::atomic<int> done{0};
    auto pool = std::make_unique<ov::thread_pool<void>>(2);
    for (int i = 0; i < 300; ++i)
        pool->add([&](ov::thread&) { ++done; });
    ASSERT_TRUE(destroy_within_guard(pool));
    EXPECT_EQ(done, 300);
}

TEST(thread_pool, destruction_wakes_idle_workers)
{
    for (int count : {1, 3}) {
        auto pool = std::make_unique<ov::thread_pool<void>>(count, never);
        // Let the workers settle into their wait before the pool stops.
        std::this_thread::sleep_for(5ms);
        ASSERT_TRUE(destroy_within_guard(pool)) << count;
    }
}

TEST(thread_pool, worker_counts_zero_and_negative)
{
    const int before = ov::next_thread_id();
    {
        ov::thread_pool<void> empty(0);
        EXPECT_TRUE(empty.workers.empty());
        bool ran = false;
        empty.add([&](ov::thread&) { ran = true; });
        EXPECT_TRUE(empty.has_work());
        EXPECT_FALSE(ran);
    }
    // No thread object was made.
    EXPECT_EQ(ov::next_thread_id(), before + 1);
    EXPECT_THROW(ov::thread_pool<void>(-1), std::length_error);
}

TEST(thread_pool, a_throwing_task_leaves_the_worker_running)
{
    // One worker, so the reports reach the captured stream one at a time.
    ov::thread_pool<void> pool(1);
    std::atomic<int> done{0};
    capture_stream err(std::cerr);
    pool.add([](ov::thread&) { throw std::runtime_error("first"); });
    pool.add([](ov::thread&) { throw std::string("assert \"x\" failed\n"); });
    pool.add([](ov::thread&) { throw 3; });
    pool.add(nullptr);
    pool.add([&](ov::thread&) { ++done; });
    ASSERT_TRUE(wait_for(done, 1));
    ASSERT_TRUE(wait_until_idle(pool));
    EXPECT_EQ(pool.running, 0);
    EXPECT_EQ(err.text(), "ERROR: a thread pool task failed: first\n"
                          "ERROR: a thread pool task failed: assert \"x\" failed\n\n"
                          "ERROR: a thread pool task failed: unknown exception\n"
                          "ERROR: a thread pool task failed: bad_function_call\n");
}

TEST(thread_pool, a_caller_can_carry_its_tasks_exception_back)
{
    // The shape striped work uses: tasks wrapped by their caller, completion counted per call.
    capture_stream err(std::cerr);
    ov::thread_pool<void> pool(3);
    std::atomic<int> done{0};
    std::mutex mutex;
    std::exception_ptr first;
    for (int i = 0; i < 9; ++i)
        pool.add([&, i](ov::thread&) {
            try {
                if (i == 4)
                    throw ov::exception("band 4 failed");
            } catch (...) {
                std::lock_guard lock(mutex);
                if (!first)
                    first = std::current_exception();
            }
            ++done;
        });
    ASSERT_TRUE(wait_for(done, 9));
    std::lock_guard lock(mutex);
    EXPECT_EQ(ov::exception_text(first), "band 4 failed");
}

TEST(thread_pool, several_callers_queue_and_count_their_own_tasks)
{
    ov::thread_pool<void> pool(3);
    constexpr int callers = 4, per_caller = 500;
    std::atomic<int> total{0};
    std::vector<std::thread> threads;
    std::atomic<int> finished_callers{0};
    for (int c = 0; c < callers; ++c)
        threads.emplace_back([&] {
            std::atomic<int> mine{0};
            for (int i = 0; i < per_caller; ++i)
                pool.add([&](ov::thread&) {
                    ++total;
                    ++mine;
                });
            if (wait_for(mine, per_caller))
                ++finished_callers;
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(finished_callers, callers);
    EXPECT_EQ(total, callers * per_caller);
}

TEST(thread_pool, idle_means_every_earlier_task_returned)
{
    ov::thread_pool<void> pool(4);
    for (int round = 0; round < 20; ++round) {
        std::atomic<int> done{0};
        for (int i = 0; i < 500; ++i)
            pool.add([&](ov::thread&) { ++done; });
        ASSERT_TRUE(wait_until_idle(pool));
        ASSERT_EQ(done, 500) << round;
    }
}

TEST(named_registry, integers)
{
    EXPECT_EQ(ov::named_int("custom_core_count", 8), 8);
    EXPECT_EQ(ov::named_int("custom_core_count", 8), 8);
    ov::set_named_int("custom_core_count", 3);
    ov::set_named_int("custom_core_count", 5);
    EXPECT_EQ(ov::named_int("custom_core_count", 8), 5);
    ov::erase_named_int("custom_core_count");
    EXPECT_EQ(ov::named_int("custom_core_count", 2), 2);
}
