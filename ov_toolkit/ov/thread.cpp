#include "ov/thread.h"

#include "ov/exception.h"

#include <iostream>
#include <mutex>

namespace ov {

namespace {

// Callbacks run where nothing above them could handle an exception: on the thread after the body, or in a
// destructor. One that throws is reported and the others still run.
template <typename Function, typename... Args>
std::exception_ptr call_guarded(const Function& function, Args&... args)
{
    try {
        function(args...);
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

void report(const char* what_failed, const std::exception_ptr& error)
{
    std::cerr << "ERROR: " << what_failed << ": " << exception_text(error) << std::endl;
}

} // namespace

int next_thread_id()
{
    static std::mutex mutex;
    static int counter = 0;
    std::lock_guard lock(mutex);
    return ++counter;
}

thread::thread() : id(next_thread_id())
{
}

thread::thread(const body_type& body) : thread()
{
    start(body);
}

thread::~thread()
{
    for (const auto& callback : stop_callbacks)
        if (auto e = call_guarded(callback))
            report("a thread's stop callback failed", e);
    for (const auto& callback : stop_callbacks_with_thread)
        if (auto e = call_guarded(callback, *this))
            report("a thread's stop callback failed", e);
    stop_requested = true;
    join();
}

void thread::start(const body_type& new_body)
{
    // Replacing a joinable std::thread would end the process; an earlier run is waited for instead.
    join();
    finished = false;
    stop_requested = false;
    body = new_body;
    error = nullptr;
    try {
        handle = std::make_shared<std::thread>(&thread::run, this);
    } catch (...) {
        body = nullptr;
        finished = true;
        throw;
    }
}

void thread::join()
{
    if (handle && handle->joinable())
        handle->join();
}

void thread::run()
{
    // An exception leaving the thread's entry would end the process; it is kept for whoever joins.
    error = call_guarded(body, *this);
    // Whatever the body captured is released here, on the thread that used it.
    body = nullptr;
    finished = true;
    stop_requested = true;
    for (const auto& callback : finish_callbacks) {
        auto e = call_guarded(callback);
        if (e && !error)
            error = e;
    }
    for (const auto& callback : finish_callbacks_with_thread) {
        auto e = call_guarded(callback, *this);
        if (e && !error)
            error = e;
    }
}

thread_wait::~thread_wait()
{
    join();
}

} // namespace ov
