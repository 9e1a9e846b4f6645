#include "ov/thread_pool.h"

#include "ov/exception.h"

#include <iostream>
#include <stdexcept>

namespace ov {

thread_pool<void>::thread_pool(int count, std::chrono::milliseconds idle_wait) : idle_wait(idle_wait)
{
    if (count < 0)
        throw std::length_error("thread_pool: negative worker count");
    workers.reserve(static_cast<size_t>(count));
    try {
        for (int i = 0; i < count; ++i) {
            workers.push_back(std::make_unique<thread_wait>());
            workers.back()->start([this](thread& worker) { worker_loop(worker); });
        }
    } catch (...) {
        // The running workers only leave their loop through the stop flag; without it they would be joined forever.
        stop_workers();
        throw;
    }
}

thread_pool<void>::~thread_pool()
{
    stop_workers();
}

void thread_pool<void>::stop_workers()
{
    {
        // Set under the lock so that no worker can miss the wake-up between its look at the flag and its wait.
        std::lock_guard lock(mutex);
        stop = true;
    }
    condition.notify_all();
    for (auto& worker : workers)
        worker.reset();
    workers.clear();
}

void thread_pool<void>::add(task_type task)
{
    {
        std::lock_guard lock(mutex);
        tasks.push_back(std::move(task));
    }
    // Woken after the unlock, a worker does not block at once on the mutex still held here.
    condition.notify_one();
}

void thread_pool<void>::add_all(std::vector<task_type> batch)
{
    {
        std::lock_guard lock(mutex);
        const size_t before = tasks.size();
        try {
            for (task_type& task : batch)
                tasks.push_back(std::move(task));
        } catch (...) {
            // No worker can have taken any of them yet: the lock is still held.
            tasks.resize(before);
            throw;
        }
    }
    // One wake-up for the whole batch when it can keep every worker busy.
    if (batch.size() >= workers.size())
        condition.notify_all();
    else
        for (size_t i = 0; i < batch.size(); ++i)
            condition.notify_one();
}

bool thread_pool<void>::has_work()
{
    std::lock_guard lock(mutex);
    return !tasks.empty() || running != 0;
}

void thread_pool<void>::worker_loop(thread& worker)
{
    while (!worker.stop_requested) {
        std::unique_lock lock(mutex);
        if (tasks.empty()) {
            if (stop)
                return;
            // The deadline is fixed once, so notifications for tasks that others take first do not prolong it.
            const auto deadline = std::chrono::steady_clock::now() + idle_wait;
            condition.wait_until(lock, deadline, [this] { return !tasks.empty() || stop; });
            continue;
        }
        ++running;
        // Moved out rather than copied: taking a task can then not fail half-way with `running` raised.
        task_type task = std::move(tasks.front());
        tasks.pop_front();
        lock.unlock();
        try {
            task(worker);
        } catch (...) {
            // Nothing above this loop could handle it, and the worker must stay for the tasks still to come.
            std::cerr << "ERROR: a thread pool task failed: " << exception_text(std::current_exception()) << std::endl;
        }
        // Released before the task counts as done, so a caller that sees the pool idle owns everything again.
        task = nullptr;
        --running;
    }
}

} // namespace ov
