#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace ov {

/// A stack stopwatch with named checkpoints. When constructed enabled it writes its report to std::cout on
/// destruction; a disabled timer still records checkpoints but prints nothing. Belongs to the creating thread.
class timer {
public:
    struct checkpoint_record {
        std::string label;
        std::chrono::steady_clock::time_point time;
        int32_t bytes;
    };

    /// `bytes`: the data the whole measurement processes, for a GB/s figure; 0 means none.
    explicit timer(std::string name = {}, bool enabled = true, uint64_t bytes = 0);
    ~timer();
    timer(const timer&) = delete;
    timer& operator=(const timer&) = delete;

    /// Records "<index> <label>" (or just "<index>" for an empty label) with the current time.
    void checkpoint(const std::string& label, int bytes = 0);

    const std::vector<checkpoint_record>& checkpoints() const { return checkpoints_; }

private:
    std::string name;
    std::vector<checkpoint_record> checkpoints_;
    bool enabled;
    uint64_t bytes;
    std::chrono::steady_clock::time_point start;
};

} // namespace ov
