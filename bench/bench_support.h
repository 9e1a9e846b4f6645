#pragma once
// Shared by the benchmarks, the plug-in side's too (no Qt here): running an outside program without a shell, the
// worker counts every kernel is measured at, the size of the 24-megapixel pictures, a measure beside a peer in
// interleaved rounds, and a registry root of a benchmark's own.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace vexora_bench {

/// Runs `argv` (found on PATH) without a shell and waits for it; true when it exited with 0. `quiet` sends what it
/// writes to /dev/null instead of the benchmark's own output.
inline bool run_program(std::vector<std::string> argv, bool quiet = false)
{
    std::vector<char*> pointers;
    for (std::string& a : argv)
        pointers.push_back(a.data());
    pointers.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (quiet) {
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
    }
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, pointers.front(), &actions, nullptr, pointers.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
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

/// Times `ours` and `peer` in interleaved rounds, one round per iteration of `state` (which of the two goes
/// first alternates, so a busy moment of the machine falls on both), and reports: the iteration time is ours;
/// `ms` and `<peer_name>_ms` are the medians of the two; `x_<peer_name>` is the median of the rounds' ratios ours
/// / peer, with `x_min` and `x_max` beside it. Use with UseManualTime(). Each run times itself: it returns the
/// seconds its measured part took, or nothing when it failed, which ends the benchmark with `failure`.
inline void beside_peer_timed(benchmark::State& state, const std::function<std::optional<double>()>& ours,
                              const std::function<std::optional<double>()>& peer, const std::string& peer_name,
                              const char* failure = "a run failed")
{
    const auto seconds = [](const std::function<std::optional<double>()>& run, double& took) {
        const std::optional<double> measured = run();
        took = measured.value_or(0.0);
        return measured.has_value();
    };
    std::vector<double> our_times, peer_times, ratios;
    bool peer_first = false;
    for (auto _ : state) {
        double mine = 0, theirs = 0;
        const bool done = peer_first ? seconds(peer, theirs) && seconds(ours, mine)
                                     : seconds(ours, mine) && seconds(peer, theirs);
        if (!done) {
            state.SkipWithError(failure);
            return;
        }
        peer_first = !peer_first;
        state.SetIterationTime(mine);
        our_times.push_back(mine);
        peer_times.push_back(theirs);
        ratios.push_back(mine / theirs);
    }
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v.size() % 2 == 1 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
    };
    state.counters["ms"] = median(our_times) * 1e3;
    state.counters[peer_name + "_ms"] = median(peer_times) * 1e3;
    state.counters["x_" + peer_name] = median(ratios);
    if (!ratios.empty()) {
        state.counters["x_min"] = *std::min_element(ratios.begin(), ratios.end());
        state.counters["x_max"] = *std::max_element(ratios.begin(), ratios.end());
    }
}

/// As beside_peer_timed, each run timed whole. A run that returns false ends the benchmark with `failure`.
/// `before`, when given, runs untimed before each run of either.
inline void beside_peer(benchmark::State& state, const std::function<bool()>& ours, const std::function<bool()>& peer,
                        const std::string& peer_name, const char* failure = "a run failed",
                        const std::function<void()>& before = {})
{
    const auto timed = [&before](const std::function<bool()>& run) {
        return [&before, run = &run]() -> std::optional<double> {
            if (before)
                before();
            const auto start = std::chrono::steady_clock::now();
            if (!(*run)())
                return std::nullopt;
            return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        };
    };
    beside_peer_timed(state, timed(ours), timed(peer), peer_name, failure);
}

/// A folder of its own below the temporary folder, which the registry store takes as its root
/// (VEXORA_REGISTRY_ROOT, inherited by the programs a benchmark runs) while the object lives. The folder goes with
/// everything in it, and the variable is set back. `path` is empty when no folder could be made.
class scratch_registry_root {
public:
    scratch_registry_root()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "vexora-registry-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            return;
        path = pattern;
        if (const char* before = getenv(variable))
            previous = before;
        setenv(variable, (path + "/registry").c_str(), 1);
    }
    ~scratch_registry_root()
    {
        if (path.empty())
            return;
        if (previous)
            setenv(variable, previous->c_str(), 1);
        else
            unsetenv(variable);
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    scratch_registry_root(const scratch_registry_root&) = delete;
    scratch_registry_root& operator=(const scratch_registry_root&) = delete;

    std::string path;

private:
    static constexpr const char* variable = "VEXORA_REGISTRY_ROOT";
    std::optional<std::string> previous;
};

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
