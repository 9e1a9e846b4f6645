#pragma once
// Shared by the benchmarks, the plug-in side's too (no Qt here): running an outside program without a shell, the
// worker counts every kernel is measured at, and the size of the 24-megapixel pictures.

#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace vexora_bench {

/// Runs `argv` (found on PATH) without a shell and waits for it; true when it exited with 0.
inline bool run_program(std::vector<std::string> argv)
{
    std::vector<char*> pointers;
    for (std::string& a : argv)
        pointers.push_back(a.data());
    pointers.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, pointers.front(), nullptr, nullptr, pointers.data(), environ) != 0)
        return false;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

/// One worker, and one per hardware thread: the two counts each kernel is reported at.
inline void worker_counts(benchmark::internal::Benchmark* b)
{
    b->Arg(1)->Arg(int(std::max(1u, std::thread::hardware_concurrency())));
}

constexpr int picture_width = 6000;
constexpr int picture_height = 4000;

/// Swallows std::cout and std::cerr while it lives (the loaders' log lines).
class quiet_output {
public:
    quiet_output() : out(std::cout.rdbuf(sink.rdbuf())), err(std::cerr.rdbuf(sink.rdbuf())) {}
    ~quiet_output()
    {
        std::cout.rdbuf(out);
        std::cerr.rdbuf(err);
    }
    quiet_output(const quiet_output&) = delete;
    quiet_output& operator=(const quiet_output&) = delete;

private:
    std::ostringstream sink;
    std::streambuf* out;
    std::streambuf* err;
};

} // namespace vexora_bench
