#include "ov/image_threaded_process.h"

#include "ov/named_registry.h"

#include <cerrno>
#include <chrono>
#include <ctime>
#include <thread>

namespace ov {

int stripe_count()
{
    // Asked once: the C library reads a system file for it, which costs more than a small striped call.
    static const int hardware = int(std::thread::hardware_concurrency());
    const int n = named_int("custom_core_count", hardware);
    // Every form divides by the count; no value a setting or the system reports may make it divide by zero.
    return n < 1 ? 1 : n;
}

QRect stripe_rect(const QRect& rect, int n, int k, bool by_columns)
{
    const int64_t extent = by_columns ? int64_t(rect.right()) - rect.left() + 1 : int64_t(rect.bottom()) - rect.top() + 1;
    const int64_t thickness = extent / n;
    const int64_t origin = by_columns ? rect.left() : rect.top();
    const int64_t start = origin + int64_t(k) * thickness;
    const int64_t last = k == n - 1 ? origin + extent - 1 : start + thickness - 1;
    if (by_columns)
        return QRect(QPoint(int(start), rect.top()), QPoint(int(last), rect.bottom()));
    return QRect(QPoint(rect.left(), int(start)), QPoint(rect.right(), int(last)));
}

std::pair<int, int> stripe_rows(int height, int n, int k)
{
    const int rows = height / n;
    return {k * rows, k == n - 1 ? height : (k + 1) * rows};
}

void sleep_resumed(long nanoseconds)
{
    timespec wanted{nanoseconds / 1000000000L, nanoseconds % 1000000000L};
    timespec remaining{};
    while (nanosleep(&wanted, &remaining) != 0 && errno == EINTR)
        wanted = remaining;
}

namespace detail {

void stripe_call::keep(std::exception_ptr error)
{
    std::lock_guard lock(mutex);
    if (!first_error)
        first_error = std::move(error);
}

void stripe_call::rethrow()
{
    std::exception_ptr error;
    {
        std::lock_guard lock(mutex);
        error = std::exchange(first_error, nullptr);
    }
    if (error)
        std::rethrow_exception(error);
}

void stripe_call::band_done()
{
    if (pending.fetch_sub(1) == 1)
        pending.notify_all();
}

void stripe_call::wait()
{
    // Small calls end within a worker's wake-up time: looking for that long first spares the last band a
    // wake-up of this thread, which costs more than the whole band of a small image.
    const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(20);
    while (pending.load() != 0 && std::chrono::steady_clock::now() < until)
        for (int k = 0; k < 64; ++k)
            __builtin_ia32_pause();
    for (int left = pending.load(); left != 0; left = pending.load())
        pending.wait(left);
}

bool waited_on(const thread_pool<void>* pool)
{
    for (const waiting_context* context = current_context; context != nullptr; context = context->outer)
        if (context->pool == pool)
            return true;
    return false;
}

} // namespace detail

} // namespace ov
