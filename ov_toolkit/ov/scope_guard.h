#pragma once

#include <functional>
#include <utility>

namespace ov {

/// Runs a function exactly once: when the guard goes out of scope, or earlier through run(), which consumes
/// it. Not copyable.
class scope_guard {
public:
    explicit scope_guard(std::function<void()> function) : function(std::move(function)) {}
    ~scope_guard() { run(); }
    scope_guard(const scope_guard&) = delete;
    scope_guard& operator=(const scope_guard&) = delete;

    /// Runs the function now unless it has run already.
    void run()
    {
        if (!function)
            return;
        const std::function<void()> once = std::exchange(function, nullptr);
        once();
    }

private:
    std::function<void()> function;
};

} // namespace ov
