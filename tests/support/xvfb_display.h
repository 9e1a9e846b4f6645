#pragma once

// A virtual X display for tests that need one: an Xvfb server of our own on a free display number (other tests
// and engineers run theirs at the same time), stopped when the object goes.
#include <string>
#include <sys/types.h>

namespace vexora_test {

class xvfb_display {
public:
    /// Starts Xvfb with one screen of `width` × `height` × 24 bits and waits until it accepts clients. `ok()` is
    /// false when it cannot start.
    explicit xvfb_display(int width = 1920, int height = 1080);
    ~xvfb_display();
    xvfb_display(const xvfb_display&) = delete;
    xvfb_display& operator=(const xvfb_display&) = delete;

    bool ok() const { return !name_.empty(); }
    /// ":<n>", the value for DISPLAY.
    const std::string& name() const { return name_; }

private:
    pid_t pid = -1;
    std::string name_;
};

} // namespace vexora_test
