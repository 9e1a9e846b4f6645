#pragma once
// Shared by the benchmarks: running an outside program without a shell, the worker counts every kernel is
// measured at, the one application object of the process, and the 24-megapixel pictures the loading
// benchmarks read.

#include <benchmark/benchmark.h>

// The plug-in side's benchmark program has no Qt, as in the hosts: it gets everything but the pictures.
#if __has_include(<QTemporaryDir>)
#include <QTemporaryDir>
#define VEXORA_BENCH_WITH_QT 1
#endif

#include <spawn.h>
#include <sys/wait.h>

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

/// Makes the process's QApplication once, on the offscreen platform, so widget benchmarks and the ExifTool
/// bridge (which needs an application and its thread) can share it; the bridge is stopped at exit, before the
/// application goes.
void ensure_application();

#ifdef VEXORA_BENCH_WITH_QT
/// A 24-megapixel camera-like JPEG and a 16-bit TIFF, each also as a copy whose Orientation asks for a
/// quarter turn; made once in a temporary folder that lives as long as the process.
struct load_files {
    QTemporaryDir folder;
    std::string jpeg, jpeg_turned, tiff16, tiff16_turned;
    load_files();
};
const load_files& files();
#endif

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
