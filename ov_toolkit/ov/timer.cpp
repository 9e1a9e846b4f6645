/*
 * Measures from construction to destruction on the steady clock and prints the total, then each
 * checkpoint's time since the one before it, then the remainder up to the end. checkpoint stores a
 * label, a time and a byte count; intervals and rates are worked out in the destructor.
 */
#include "ov/timer.h"

#include <iostream>

namespace ov {

namespace {

// Whole microseconds first, so the printed figure does not depend on the clock's sub-microsecond noise.
double seconds_between(std::chrono::steady_clock::time_point from, std::chrono::steady_clock::time_point to)
{
    const int64_t ns = std::chrono::duration_cast<std::chrono::nanoseconds>(to - from).count();
    return static_cast<double>(ns / 1000) / 1000000.0;
}

constexpr double gib = 1024.0 * 1024.0 * 1024.0;

} // namespace

timer::timer(std::string name, bool enabled, uint64_t bytes)
    : name(std::move(name)), enabled(enabled), bytes(bytes), start(std::chrono::steady_clock::now())
{
}

void timer::checkpoint(const std::string& label, int bytes)
{
    // The size before the push serves as the index, so a first checkpoint labelled "load" becomes
    // "0 load".
    std::string text = std::to_string(checkpoints_.size());
    if (!label.empty()) {
        text += ' ';
        text += label;
    }
    checkpoints_.push_back({std::move(text), std::chrono::steady_clock::now(), bytes});
}

timer::~timer()
{
    if (!enabled)
        return;
    // Taken once before any output, so time spent printing counts neither in the total nor in the
    // final step.
    const auto now = std::chrono::steady_clock::now();
    const double total = seconds_between(start, now);
    std::ostream& out = std::cout;
    if (!name.empty()) {
        out << total << " \t<- " << name;
        // A span under one microsecond is cut to 0, so the rate is left out rather than divided by
        // zero.
        if (bytes != 0 && total > 0)
            out << " \t" << static_cast<double>(bytes) / total / gib << " GB/s";
        out << std::endl;
    } else {
        out << "timer time: " << total << std::endl;
    }

    auto reference = start;
    for (const auto& cp : checkpoints_) {
        const double step = seconds_between(reference, cp.time);
        out << "  " << step << " \t<- " << cp.label;
        if (cp.bytes != 0 && step > 0)
            out << " \t" << cp.bytes / step / gib << " GB/s";
        out << '\n' << std::flush;
        reference = cp.time;
    }
    if (!checkpoints_.empty())
        out << "  " << seconds_between(checkpoints_.back().time, now) << " to end" << std::endl;
}

} // namespace ov
