#pragma once

#include "ov/thread.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace ov {

/// A fixed-size pool of worker threads over a result type and further types; only `thread_pool<void>` exists.
template <typename Result, typename... Types>
class thread_pool;

/// A fixed set of workers taking tasks first in, first out from one queue under one mutex. Up to `count` tasks
/// run at once, each on one worker. The pool has no completion signal: a caller that needs to know when its
/// tasks are done counts their completions itself (its tasks signal it as their last action) or polls
/// has_work(). Any number of threads may add tasks and poll at the same time. A task must not wait for other
/// tasks of its own pool, since every worker might be waiting.
template <>
class thread_pool<void> {
public:
    using task_type = std::function<void(thread&)>;

    /// Starts `count` workers, which wait for tasks. 0 starts none (tasks then never run); a negative count
    /// throws std::length_error before any thread starts. A worker that cannot be started: the workers already
    /// running are stopped and joined, then std::system_error is passed on. `idle_wait`: the longest time an
    /// idle worker sleeps before it looks at the queue again on its own.
    explicit thread_pool(int count, std::chrono::milliseconds idle_wait = std::chrono::seconds(1));
    /// Wakes the workers, lets them run every task still queued, then joins them.
    ~thread_pool();
    thread_pool(const thread_pool&) = delete;
    thread_pool& operator=(const thread_pool&) = delete;

    /// Queues the task at the back and wakes one idle worker; returns without waiting for it. The task is called
    /// with the worker's thread object. An exception leaving a task is caught by the worker, written to
    /// std::cerr and the worker goes on; a caller that needs the exception wraps its task and keeps it itself.
    /// Any thread.
    void add(task_type task);

    /// Queues every task of `batch` at the back, in order, under one lock, and wakes as many idle workers as
    /// it has tasks at once. All or nothing: when the queue cannot grow, it is left as it was and
    /// std::bad_alloc is passed on. Any thread.
    void add_all(std::vector<task_type> batch);

    /// True while a task is queued or being run. Once it returns false, every task added before the call
    /// has returned and its captures have been destroyed. Any thread.
    bool has_work();

    /// One per worker, in order of creation.
    std::vector<std::unique_ptr<thread_wait>> workers;
    /// Queued tasks, added at the back and taken from the front; read or change only under `mutex`.
    std::deque<task_type> tasks;
    /// Guards `tasks`; never held while a task runs.
    std::mutex mutex;
    /// Set once when the pool begins to stop.
    std::atomic<bool> stop{false};
    /// Idle workers wait on it, with `mutex`.
    std::condition_variable condition;
    /// Tasks taken from the queue and not yet returned; raised under `mutex` as a task leaves the queue, so an
    /// empty queue seen before `running` reads 0 means every earlier task has returned. Readable without the lock.
    std::atomic<int64_t> running{0};

private:
    void worker_loop(thread& worker);
    void stop_workers();

    std::chrono::milliseconds idle_wait;
};

} // namespace ov
