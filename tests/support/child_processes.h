#pragma once

// Processes as /proc shows them, for tests that start a program and must see that whatever it started ends with
// it. No Qt.
#include <chrono>
#include <string>
#include <vector>

namespace vexora_test {

/// A live process (zombies are left out): its id, its parent's, its command line (arguments joined by blanks).
struct process_entry {
    int pid = 0;
    int parent = 0;
    std::string command_line;
};

/// The live processes whose parent is `pid`.
std::vector<process_entry> children_of(int pid);

/// One line per process: "<pid> (parent <parent>) <command line>".
std::string describe(const std::vector<process_entry>& processes);

/// A mark for a program a test starts. Put into that program's environment, it passes to every process the
/// program starts, so whatever still carries it once the program has ended was left behind by that program
/// (and never by another test run's program, which carries another mark or none).
class process_mark {
public:
    static constexpr const char* variable = "VEXORA_TEST_PROCESS_MARK";

    process_mark();
    const std::string& value() const { return value_; }

    /// The live processes carrying the mark.
    std::vector<process_entry> carriers() const;
    /// The carriers still alive after waiting up to `limit` for them to end, described; empty when none is.
    std::string survivors(std::chrono::milliseconds limit = std::chrono::seconds(15)) const;

private:
    std::string value_;
};

} // namespace vexora_test
