/*
 * Finds processes by walking /proc and reports them as text. One scan does the reading, and its
 * callers differ only in the filter they pass: parent id for children, an environment entry for
 * carriers of a mark. Waiting for survivors repeats the carrier scan until it comes back empty or
 * time runs out.
 */
#include "support/child_processes.h"

#include "support/test_files.h"

#include <atomic>
#include <filesystem>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace vexora_test {
namespace {

// The live processes that `keep` accepts, given their ids and parents.
template <typename Keep>
std::vector<process_entry> scan(const Keep& keep)
{
    std::vector<process_entry> found;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        // "pid (comm) state ppid ...": the name in brackets may hold blanks and brackets of its own.
        const std::string stat = read_file("/proc/" + name + "/stat");
        // Searching from the end skips brackets inside the name: "12 (a) b) S 1" leaves " S 1", so
        // state is S and parent 1.
        const size_t close = stat.rfind(')');
        if (close == std::string::npos)
            continue; // gone meanwhile
        std::istringstream rest(stat.substr(close + 1));
        char state = 0;
        process_entry process;
        rest >> state >> process.parent;
        if (state == 'Z' || state == 'X')
            continue;
        process.pid = std::stoi(name);
        // The filter runs before the command line is read, so it can use only pid and parent.
        if (!keep(process))
            continue;
        std::string command = read_file("/proc/" + name + "/cmdline");
        // Trailing NULs go first so they don't turn into blanks: "ls\0-l\0" becomes "ls -l".
        while (!command.empty() && command.back() == '\0')
            command.pop_back();
        for (char& c : command)
            if (c == '\0')
                c = ' ';
        process.command_line = command;
        found.push_back(process);
    }
    return found;
}

} // namespace

std::vector<process_entry> children_of(int pid)
{
    return scan([pid](const process_entry& p) { return p.parent == pid; });
}

std::string describe(const std::vector<process_entry>& processes)
{
    std::string text;
    for (const process_entry& p : processes)
        text += std::to_string(p.pid) + " (parent " + std::to_string(p.parent) + ") " + p.command_line + "\n";
    return text;
}

process_mark::process_mark()
{
    // The counter keeps marks made in one process distinct even if two clock readings are equal.
    static std::atomic<int> made{0};
    value_ = std::to_string(getpid()) + "-" + std::to_string(made++) + "-" +
             std::to_string(std::chrono::steady_clock::now().time_since_epoch().count());
}

std::vector<process_entry> process_mark::carriers() const
{
    std::string wanted = std::string(variable) + "=" + value_;
    // The closing NUL demands a whole value, so a mark ending in 5 doesn't match one ending in 57.
    wanted.push_back('\0');
    return scan([&wanted](const process_entry& p) {
        // The leading NUL lets the first variable match like the later ones, which follow a
        // separator.
        const std::string environment = '\0' + read_file("/proc/" + std::to_string(p.pid) + "/environ");
        return environment.find('\0' + wanted) != std::string::npos;
    });
}

std::string process_mark::survivors(std::chrono::milliseconds limit) const
{
    const auto until = std::chrono::steady_clock::now() + limit;
    for (;;) {
        // Scanning before checking the time gives even a zero limit one look.
        const std::vector<process_entry> left = carriers();
        if (left.empty() || std::chrono::steady_clock::now() >= until)
            return describe(left);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

} // namespace vexora_test
