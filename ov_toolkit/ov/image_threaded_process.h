#pragma once

#include "ov/image_unified.h"
#include "ov/thread.h"
#include "ov/thread_pool.h"

#include <QRect>

#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <type_traits>
#include <utility>
#include <vector>

namespace ov {

/// The stripe count of a threaded call: `named_int`("custom_core_count", hardware threads), read anew at
/// every call; a count below 1 (or an unknown hardware count) gives 1. Any thread.
int stripe_count();

/// Band k (0 … n − 1) of n of an inclusive rectangle: the first n − 1 bands are extent / n rows (or columns)
/// thick, following one another from the top (or left) edge; the last reaches the bottom (or right) edge.
/// An empty band comes back with bottom < top (or right < left). n must be at least 1.
QRect stripe_rect(const QRect& rect, int n, int k, bool by_columns);

/// Rows [first, second) of band k of n over `height` rows: height / n rows each, the last taking the rest.
std::pair<int, int> stripe_rows(int height, int n, int k);

/// Sleeps for `nanoseconds`, resuming with the remaining time when a signal interrupts the sleep.
void sleep_resumed(long nanoseconds);

namespace detail {

/// What one call of the striped processing shares with its bands: the bands still to finish and the first
/// exception that left a band. Owned jointly by the caller and its queued tasks.
struct stripe_call {
    std::atomic<int> pending{0};
    std::mutex mutex;
    std::exception_ptr first_error;

    /// Keeps `error` when it is the first of the call. Any thread.
    void keep(std::exception_ptr error);
    /// Throws the kept exception, if any, on the calling thread.
    void rethrow();
    /// Counts one band as finished; the last one wakes the caller. A band's last action. Any thread.
    void band_done();
    /// Returns once no band is pending, sleeping (not polling) while bands run.
    void wait();
};

/// The chain of pools whose callers wait, directly or through band threads, for the current thread: a band
/// that calls back into one of them must not queue work there and wait, since that pool's workers may all be
/// busy waiting for it.
struct waiting_context {
    const thread_pool<void>* pool = nullptr;
    const waiting_context* outer = nullptr;
};

/// The current thread's chain; null outside any band.
inline thread_local const waiting_context* current_context = nullptr;

/// True when `pool` is in the current thread's chain.
bool waited_on(const thread_pool<void>* pool);

/// Sets the current thread's chain for the lifetime of the object and restores the previous one after.
class context_scope {
public:
    explicit context_scope(const waiting_context* context) : previous(current_context) { current_context = context; }
    ~context_scope() { current_context = previous; }
    context_scope(const context_scope&) = delete;
    context_scope& operator=(const context_scope&) = delete;

private:
    const waiting_context* previous;
};

} // namespace detail

/// The worker pool of one instance of the rectangle form, created by the first call of that instance with
/// `stripe_count()` workers (one when `single` is 1) and kept until the process exits. Any thread.
template <typename Impl, int single>
thread_pool<void>& image_threaded_pool()
{
    static thread_pool<void> pool(single == 1 ? 1 : stripe_count());
    return pool;
}

/// The band callback of the rectangle form: the image and one band, an inclusive rectangle.
template <typename Impl>
using rect_kernel = std::function<void(image_unified<Impl>&, const QRect&)>;

/// The band callback of the pixel form: the image, the band's first and past-the-end pixel, and the byte
/// distance of the first from the image's first pixel (unsigned 32 bits, so it wraps beyond 4 GiB).
template <typename Impl>
using pixel_kernel =
    std::function<void(image_unified<Impl>&, unified_pixel_iterator<Impl>, unified_pixel_iterator<Impl>, uint32_t)>;

/// Rectangle form: cuts `rect` into `stripe_count()` bands of whole rows (or whole columns with `by_columns`;
/// one band when `single` is 1) and calls `fn` once per non-empty band on the instance's pool, each task with
/// its own copy of `fn`. Returns when every band has returned; bands run at the same time on the one image and
/// must write only inside their own band. Calls of one instance may overlap: completion is counted per call.
/// The first exception that leaves a band is rethrown here once every band has finished. Called from inside a
/// band of the same pool (or from a thread such a band waits for), the bands run one after another on the
/// calling thread instead, since the pool's workers may all be waiting. Any thread.
template <typename Impl, int single = 0>
void image_threaded_process(image_unified<Impl>& image, const QRect& rect,
                            const std::type_identity_t<rect_kernel<Impl>>& fn, bool by_columns = false)
{
    const int n = single == 1 ? 1 : stripe_count();
    thread_pool<void>& pool = image_threaded_pool<Impl, single>();
    auto call = std::make_shared<detail::stripe_call>();
    if (detail::waited_on(&pool)) {
        for (int k = 0; k < n; ++k) {
            const QRect band = stripe_rect(rect, n, k, by_columns);
            if (band.isEmpty())
                continue;
            try {
                fn(image, band);
            } catch (...) {
                call->keep(std::current_exception());
            }
        }
        call->rethrow();
        return;
    }
    const detail::waiting_context* outer = detail::current_context;
    std::vector<thread_pool<void>::task_type> bands;
    bands.reserve(size_t(n));
    for (int k = 0; k < n; ++k) {
        const QRect band = stripe_rect(rect, n, k, by_columns);
        if (band.isEmpty())
            continue;
        bands.emplace_back([call, band, &image, &pool, outer, own = rect_kernel<Impl>(fn)](thread&) mutable {
            const detail::waiting_context context{&pool, outer};
            detail::context_scope scope(&context);
            try {
                own(image, band);
            } catch (...) {
                call->keep(std::current_exception());
            }
            // The band's own copy goes before the band counts as done: the caller may then leave at once.
            own = nullptr;
            call->band_done();
        });
    }
    call->pending = int(bands.size());
    // All bands or none are queued, and every worker is woken once.
    pool.add_all(std::move(bands));
    call->wait();
    call->rethrow();
}

/// Pixel form: cuts the image's rows into `stripe_count()` bands (one when `single` is 1), height / n rows
/// each and the last taking the rest, and runs `fn` for every band, empty ones included, on a thread of its
/// own; returns once all are joined. The first exception that leaves a band is rethrown here after every band
/// has finished. The iterators are taken on the calling thread through the image's writable accessor, so a
/// shared QImage is detached before any band writes. Any thread.
template <typename Impl, int single = 0>
void image_threaded_process(image_unified<Impl>& image, const std::type_identity_t<pixel_kernel<Impl>>& fn)
{
    const int n = single == 1 ? 1 : stripe_count();
    const int height = image.pixel_height();
    const unified_pixel_iterator<Impl> first = image.iterator_at_row(0);
    std::vector<std::unique_ptr<thread>> threads;
    threads.reserve(size_t(n));
    for (int k = 0; k < n; ++k)
        threads.push_back(std::make_unique<thread>());

    detail::stripe_call call;
    const detail::waiting_context* outer = detail::current_context;
    std::exception_ptr start_error;
    for (int k = 0; k < n && !start_error; ++k) {
        const auto [from, to] = stripe_rows(height, n, k);
        const unified_pixel_iterator<Impl> begin = image.iterator_at_row(from);
        const unified_pixel_iterator<Impl> end = image.iterator_at_row(to);
        const auto offset = uint32_t(begin.pixel - first.pixel);
        try {
            threads[size_t(k)]->start([&call, &image, outer, fn, begin, end, offset](thread&) {
                detail::context_scope scope(outer);
                try {
                    fn(image, begin, end, offset);
                } catch (...) {
                    call.keep(std::current_exception());
                }
            });
        } catch (...) {
            start_error = std::current_exception();
        }
    }
    for (auto& band : threads)
        band->join();
    if (start_error)
        std::rethrow_exception(start_error);
    call.rethrow();
}

} // namespace ov
