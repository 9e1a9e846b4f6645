/*
 * Checks the life of an ov::thread: how ids are handed out, in which order callbacks run and flags
 * change, what destruction and restart do with a body, and where an escaping exception ends up.
 * Tests that let a body finish collect its events in plain local variables and read them after
 * join, which orders the reads after the worker's writes. Tests that must look at a body still
 * running use atomics instead. Callbacks are pushed before start, because the body may return at
 * any moment after it.
 */
#include "ov/exception.h"
#include "ov/thread.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

using vexora_test::capture_stream;

TEST(thread, fresh_object_and_unstarted_destruction)
{
    // Asking for an id uses one up. If this call gives 10, the thread below gets 11 and the
    // closing call gives 12, which proves that one object takes exactly one id.
    const int before = ov::next_thread_id();
    std::vector<std::string> log;
    // Starts as true so that the final check fails unless the callback ran and stored the false it
    // saw.
    bool stop_seen_by_callback = true;
    {
        ov::thread t;
        EXPECT_EQ(t.id, before + 1);
        EXPECT_TRUE(t.finished);
        EXPECT_FALSE(t.stop_requested);
        EXPECT_FALSE(t.handle);
        EXPECT_FALSE(t.body);
        t.stop_callbacks_with_thread.push_back([&](ov::thread& self) {
            // The comparison becomes "1" when the callback was handed the very object being
            // destroyed, hence "with thread 1" in the expected log whatever the id is.
            log.push_back("with thread " + std::to_string(self.id == t.id));
            stop_seen_by_callback = self.stop_requested;
        });
        t.stop_callbacks.push_back([&] { log.push_back("plain 1"); });
        t.stop_callbacks.push_back([&] { log.push_back("plain 2"); });
    }
    // Plain callbacks first, both before the stop request; nothing was started, so nothing is joined.
    EXPECT_EQ(log, (std::vector<std::string>{"plain 1", "plain 2", "with thread 1"}));
    EXPECT_FALSE(stop_seen_by_callback);
    EXPECT_EQ(ov::next_thread_id(), before + 2);
}

TEST(thread, ids_are_unique_across_threads)
{
    std::mutex mutex;
    std::set<int> ids;
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&] {
            std::vector<int> mine;
            // Odd rounds draw an id directly and even rounds through a temporary thread object, so
            // both ways must share one counter. A duplicate would collapse in the set and leave
            // fewer than 8 * 1000 ids.
            for (int i = 0; i < 1000; ++i)
                mine.push_back(i % 2 ? ov::next_thread_id() : ov::thread().id);
            std::lock_guard lock(mutex);
            ids.insert(mine.begin(), mine.end());
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(ids.size(), 8000u);
    EXPECT_GT(*ids.begin(), 0);
}

TEST(thread, body_then_flags_then_finish_callbacks)
{
    auto captured = std::make_shared<int>(7);
    // Watches the value without keeping it alive. The only strong reference moves into the body
    // below, so the watch expires exactly when the body's captures are destroyed.
    std::weak_ptr<int> watch = captured;
    std::vector<std::string> log;
    bool flags_at_finish = false, body_empty_at_finish = false;
    ov::thread t;
    // Pushed before the plain callback yet expected after it: the kind of callback decides the
    // order, not the time of registration.
    t.finish_callbacks_with_thread.push_back([&](ov::thread& self) { log.push_back("with thread " + std::to_string(self.id)); });
    t.finish_callbacks.push_back([&] {
        log.push_back("plain");
        flags_at_finish = t.finished && t.stop_requested;
        body_empty_at_finish = !t.body;
    });
    int seen_id = 0;
    bool stop_seen_in_body = true;
    t.start([&, captured = std::move(captured)](ov::thread& self) {
        log.push_back("body " + std::to_string(*captured));
        seen_id = self.id;
        stop_seen_in_body = self.stop_requested;
    });
    t.join();
    EXPECT_EQ(seen_id, t.id);
    EXPECT_FALSE(stop_seen_in_body);
    EXPECT_EQ(log, (std::vector<std::string>{"body 7", "plain", "with thread " + std::to_string(t.id)}));
    EXPECT_TRUE(flags_at_finish);
    EXPECT_TRUE(body_empty_at_finish);
    // What the body captured was released on its thread, before the join returned.
    EXPECT_TRUE(watch.expired());
    EXPECT_FALSE(t.error);
}

TEST(thread, destructor_asks_a_watching_body_to_stop)
{
    std::atomic<bool> started{false}, saw_stop{false};
    {
        ov::thread t([&](ov::thread& self) {
            started = true;
            while (!self.stop_requested)
                std::this_thread::yield();
            saw_stop = true;
        });
        // Without this wait the destructor could ask for the stop before the body had begun, and
        // the check of `finished` would say nothing about a running body.
        while (!started)
            std::this_thread::yield();
        EXPECT_FALSE(t.finished);
    }
    EXPECT_TRUE(saw_stop);
}

TEST(thread, thread_wait_lets_the_body_end_by_itself)
{
    std::atomic<bool> release{false}, saw_stop{false};
    auto waiting = std::make_unique<ov::thread_wait>([&](ov::thread& self) {
        // The stop request is looked at only while the release is missing, so saw_stop can become
        // true only if the destructor asked before the test let the body go.
        while (!release)
            if (self.stop_requested) {
                saw_stop = true;
                return;
            }
    });
    std::thread destroyer([&] { waiting.reset(); });
    // A destructor that asked for a stop would be seen by the body while it is still waiting for the release.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    release = true;
    destroyer.join();
    EXPECT_FALSE(saw_stop);
}

TEST(thread, an_escaping_exception_is_kept_not_fatal)
{
    struct row {
        std::function<void(ov::thread&)> body;
        std::string text;
    } rows[] = {
        {[](ov::thread&) { throw std::runtime_error("runtime"); }, "runtime"},
        {[](ov::thread&) { throw std::string("assert text\n"); }, "assert text\n"},
        {[](ov::thread&) { throw 42; }, "unknown exception"},
        {nullptr, "bad_function_call"},
    };
    // The row with a null body starts normally; calling the empty std::function throws on the
    // worker, so it ends as a kept error like the others. The finish callback must run in every
    // row.
    for (const auto& r : rows) {
        bool finish_ran = false;
        ov::thread t;
        t.finish_callbacks.push_back([&] { finish_ran = true; });
        t.start(r.body);
        t.join();
        ASSERT_TRUE(t.error) << r.text;
        // Searches for the text instead of comparing it, since the standard library may word its
        // own exceptions with more than the bare name.
        EXPECT_NE(ov::exception_text(t.error).find(r.text), std::string::npos) << ov::exception_text(t.error);
        EXPECT_TRUE(t.finished);
        EXPECT_TRUE(t.stop_requested);
        EXPECT_TRUE(finish_ran);
    }
    // A throwing finish callback is kept when the body itself succeeded; a throwing stop callback is reported.
    capture_stream err(std::cerr);
    {
        ov::thread t;
        t.finish_callbacks.push_back([] { throw std::runtime_error("finish"); });
        t.stop_callbacks.push_back([] { throw std::runtime_error("stop"); });
        t.start([](ov::thread&) {});
        t.join();
        EXPECT_EQ(ov::exception_text(t.error), "finish");
    }
    // The stop callback runs in the destructor, so the text is complete only once the block above
    // has closed.
    EXPECT_EQ(err.text(), "ERROR: a thread's stop callback failed: stop\n");
}

TEST(thread, restart_after_the_body_returned)
{
    // A plain int is enough: start waits for the earlier run, so two bodies never increment it at
    // the same time.
    int runs = 0;
    ov::thread t([&](ov::thread&) { ++runs; });
    // Not joined: start waits for the first run instead of dropping a joinable thread.
    t.start([&](ov::thread&) { ++runs; });
    t.join();
    EXPECT_EQ(runs, 2);
    t.start([](ov::thread&) { throw std::runtime_error("x"); });
    t.join();
    EXPECT_TRUE(t.error);
    // A new start clears the error of the run before, so `error` speaks for the latest run only.
    t.start([&](ov::thread&) { ++runs; });
    t.join();
    EXPECT_FALSE(t.error);
    EXPECT_EQ(runs, 3);
}
