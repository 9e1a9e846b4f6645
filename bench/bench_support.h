#pragma once
// Shared by the benchmarks that time an outside program beside ours: running it without a shell, and the
// worker counts every kernel is measured at.

#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>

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

} // namespace vexora_bench
