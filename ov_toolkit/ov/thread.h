#pragma once

#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace ov {

/// The next thread id of the process: 1, 2, 3, ... never reused within a run. Any thread.
int next_thread_id();

/// One operating-system thread running a body that receives this object, so the body can watch
/// `stop_requested`. The running thread refers to the object: it is neither copied nor moved, and it must outlive
/// the thread (the destructor joins). Owned and driven by one thread; the flags may be read from any thread.
class thread {
public:
    using body_type = std::function<void(thread&)>;

    /// Not started: `finished` true, `stop_requested` false, a fresh id.
    thread();
    /// Takes a fresh id and starts `body` at once.
    explicit thread(const body_type& body);
    /// Runs the stop callbacks, sets `stop_requested` and waits for the body to return.
    ~thread();
    thread(const thread&) = delete;
    thread& operator=(const thread&) = delete;

    /// Clears `finished` and `stop_requested`, keeps a copy of `body` and starts a thread that runs it. A thread
    /// of an earlier start is joined first. Throws std::system_error when no thread can be started.
    void start(const body_type& body);
    /// Waits until the body has returned and the finish callbacks have run. Returns at once when nothing was
    /// started or the thread was joined already; a body that joins its own thread object is not waited for.
    void join();

    /// The running thread; empty until started.
    std::shared_ptr<std::thread> handle;
    /// From next_thread_id() at construction.
    int32_t id;
    /// True when constructed, false from start() until the body has returned.
    std::atomic<bool> finished{true};
    /// Set when the body has returned and by the destructor before it joins; bodies poll it.
    std::atomic<bool> stop_requested{false};
    /// Run by the destructor before it sets `stop_requested`, the plain ones first.
    std::vector<std::function<void()>> stop_callbacks;
    std::vector<std::function<void(thread&)>> stop_callbacks_with_thread;
    /// Run on the thread after the body has returned and the flags are set, the plain ones first.
    std::vector<std::function<void()>> finish_callbacks;
    std::vector<std::function<void(thread&)>> finish_callbacks_with_thread;
    /// The work, called once with this object; emptied on the thread once it has returned.
    body_type body;
    /// The exception that left the body (or else the first one that left a finish callback); empty when none
    /// did. The thread ends normally either way. Read it after join(); cleared by start().
    std::exception_ptr error;

private:
    void run();
};

/// A thread whose destructor waits for the body to return by itself before it asks it to stop, so the body
/// ends only on its own terms (the pool's workers end through the pool's stop flag).
class thread_wait : public thread {
public:
    using thread::thread;
    virtual ~thread_wait();
};

} // namespace ov
