/*
 * Gives a test process its private folder tree, changes process-wide state for one scope at a
 * time, and runs child programs. make_private_environment has to come first, because later
 * temporary folders are built on the root it stores. The scoped classes save the old state in the
 * constructor and restore it in the destructor, so overlapping ones must end in reverse order.
 * Child programs inherit the environment as it stands when they start.
 */
#include "support/test_environment.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

// Sanitizer defaults live in the binary, so test discovery and a test run by hand behave like ctest.
extern "C" const char* __asan_default_options()
{
    // With allocator_may_return_null, an oversized malloc yields null as it would without the
    // sanitizer, instead of ending the process.
    return "fast_unwind_on_malloc=0:detect_stack_use_after_return=1:allocator_may_return_null=1";
}
extern "C" const char* __ubsan_default_options()
{
    // Without halt_on_error, undefined behaviour would only be printed and the test could still
    // pass.
    return "print_stacktrace=1:halt_on_error=1";
}

namespace vexora_test {
namespace {
std::string temp_root;
}

std::string make_private_environment()
{
    // mkdtemp replaces the X characters in place, so this must be a writable array.
    char pattern[] = "/tmp/vexora-test-XXXXXX";
    const char* root = mkdtemp(pattern);
    if (root == nullptr)
        return {};
    temp_root = root;
    for (const char* sub : {"/home", "/config", "/data", "/cache", "/runtime", "/registry"})
        std::filesystem::create_directories(temp_root + sub);
    // The XDG runtime folder must belong to its owner alone, while create_directories leaves the
    // mode to the umask.
    std::filesystem::permissions(temp_root + "/runtime", std::filesystem::perms::owner_all);
    setenv("HOME", (temp_root + "/home").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (temp_root + "/config").c_str(), 1);
    setenv("XDG_DATA_HOME", (temp_root + "/data").c_str(), 1);
    setenv("XDG_CACHE_HOME", (temp_root + "/cache").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (temp_root + "/runtime").c_str(), 1);
    setenv("VEXORA_REGISTRY_ROOT", (temp_root + "/registry").c_str(), 1);
    return temp_root;
}

void remove_private_environment()
{
    // The error_code overload reports failure without throwing, so cleanup cannot replace the test
    // result.
    std::error_code ignored;
    std::filesystem::remove_all(temp_root, ignored);
}

const std::string& private_root()
{
    return temp_root;
}

std::string make_temp_dir(const std::string& prefix)
{
    // All prefixes share one counter: "t" followed by "xdg-open" gives t0 and xdg-open1.
    static std::atomic<int> counter{0};
    const std::string path = temp_root + "/" + prefix + std::to_string(counter++);
    std::filesystem::create_directories(path);
    return path;
}

// Only the pointer to the name is kept, so the string must outlive this object, as a literal does.
scoped_env::scoped_env(const char* name, const std::optional<std::string>& value) : name(name)
{
    // The value is copied before setenv can invalidate getenv's pointer. A variable that was unset
    // leaves previous empty, which differs from one set to an empty string.
    if (const char* old = std::getenv(name))
        previous = old;
    if (value)
        setenv(name, value->c_str(), 1);
    else
        unsetenv(name);
}

scoped_env::~scoped_env()
{
    if (previous)
        setenv(name, previous->c_str(), 1);
    else
        unsetenv(name);
}

scoped_file_size_limit::scoped_file_size_limit(std::uint64_t bytes)
{
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    previous_limit = limit.rlim_cur;
    // The default action of SIGXFSZ ends the process, so it is ignored before the limit drops.
    previous_handler = std::signal(SIGXFSZ, SIG_IGN);
    // Only the soft limit changes; the hard one stays, so an unprivileged process can raise the
    // limit again afterwards.
    limit.rlim_cur = rlim_t(bytes);
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) {
        // The destructor does not run when the constructor throws, so the handler is put back
        // here.
        std::signal(SIGXFSZ, previous_handler);
        throw std::runtime_error("the file size limit cannot be set");
    }
}

scoped_file_size_limit::~scoped_file_size_limit()
{
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = rlim_t(previous_limit);
    // The limit is restored before the handler, so the signal's old action never meets the lowered
    // limit.
    setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, previous_handler);
}

fake_xdg_open::fake_xdg_open() : folder(make_temp_dir("xdg-open")), calls_file(folder + "/calls")
{
    const std::string script = folder + "/xdg-open";
    // The count line lets arguments be empty or contain line breaks: one argument "a b" is
    // recorded as "1", a newline, "a b" and a zero byte. Appending keeps earlier calls.
    std::ofstream(script) << "#!/bin/sh\n"
                          << "{ printf '%s\\n' \"$#\"; for a; do printf '%s\\0' \"$a\"; done; } >> '" << calls_file
                          << "'\n";
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    const char* old = std::getenv("PATH");
    // PATH changes last, once the script is executable; destroying this member puts the old value
    // back.
    path.emplace("PATH", folder + ":" + (old ? old : "/usr/bin:/bin"));
}

std::vector<std::vector<std::string>> fake_xdg_open::recorded() const
{
    std::ifstream in(calls_file, std::ios::binary);
    std::vector<std::vector<std::string>> calls;
    std::string count;
    // Before the first call there is no file, so the first read fails and the result is empty.
    while (std::getline(in, count)) {
        std::vector<std::string> args(std::stoul(count));
        for (std::string& arg : args)
            std::getline(in, arg, '\0');
        calls.push_back(args);
    }
    return calls;
}

int run_program(const std::vector<std::string>& argv, std::string* output, const std::string& input,
                std::string* errors)
{
    // The child's standard output and standard error, each captured when asked for.
    std::string* captures[2] = {output, errors};
    int pipes[2][2] = {{-1, -1}, {-1, -1}};
    for (std::string* capture : captures)
        if (capture)
            capture->clear();
    int to_child[2];
    // Close-on-exec keeps the parent's pipe ends out of the child, which would otherwise hold its
    // own input open and never see its end. The copies made by dup2 do not carry the flag.
    if (pipe2(to_child, O_CLOEXEC) != 0)
        return -1;
    auto close_all = [&] {
        close(to_child[0]);
        close(to_child[1]);
        for (auto& ends : pipes)
            for (int& fd : ends)
                if (fd >= 0)
                    close(fd);
    };
    for (int k = 0; k < 2; ++k) {
        if (captures[k] && pipe2(pipes[k], O_CLOEXEC) != 0) {
            close_all();
            return -1;
        }
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, to_child[0], 0);
    for (int k = 0; k < 2; ++k)
        if (captures[k])
            posix_spawn_file_actions_adddup2(&actions, pipes[k][1], k + 1);
    std::vector<char*> args;
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, args.at(0), &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent drops the child's ends, or its own write ends would keep the output pipes from
    // reaching end of file. The value -1 stops close_all from closing a reused descriptor.
    close(to_child[0]);
    to_child[0] = -1;
    for (auto& ends : pipes) {
        if (ends[1] >= 0)
            close(ends[1]);
        ends[1] = -1;
    }
    if (spawned != 0) {
        close_all();
        return -1;
    }

    // Feed and drain at once, so a child that answers while it reads cannot block on a full pipe.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(5);
    size_t written = 0;
    int in_fd = to_child[1];
    // With nothing to send, closing at once lets the child read end of file.
    if (input.empty()) {
        close(in_fd);
        in_fd = -1;
    }
    int out_fds[2] = {pipes[0][0], pipes[1][0]};
    std::signal(SIGPIPE, SIG_IGN);
    bool timed_out = false;
    while (in_fd >= 0 || out_fds[0] >= 0 || out_fds[1] >= 0) {
        // poll ignores negative descriptors, so finished streams keep their slot and output k
        // stays at index k + 1.
        pollfd fds[3] = {{in_fd, POLLOUT, 0}, {out_fds[0], POLLIN, 0}, {out_fds[1], POLLIN, 0}};
        const int left = static_cast<int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count());
        if (left <= 0) {
            timed_out = true;
            break;
        }
        if (poll(fds, 3, left) < 0 && errno != EINTR)
            break;
        if (in_fd >= 0 && fds[0].revents) {
            const ssize_t put = write(in_fd, input.data() + written, input.size() - written);
            if (put > 0)
                written += static_cast<size_t>(put);
            if (put < 0 || written == input.size()) {
                close(in_fd);
                in_fd = -1;
            }
        }
        for (int k = 0; k < 2; ++k) {
            // A hang-up can arrive without POLLIN, so any event leads to a read, whose zero result
            // closes the stream.
            if (out_fds[k] < 0 || !fds[k + 1].revents)
                continue;
            char buffer[65536];
            const ssize_t got = read(out_fds[k], buffer, sizeof buffer);
            if (got > 0) {
                captures[k]->append(buffer, static_cast<size_t>(got));
            } else if (got == 0 || errno != EINTR) {
                close(out_fds[k]);
                out_fds[k] = -1;
            }
        }
    }
    if (in_fd >= 0)
        close(in_fd);
    for (int fd : out_fds)
        if (fd >= 0)
            close(fd);
    // The kill comes before waitpid, which would otherwise wait for a child that is still running.
    if (timed_out)
        kill(pid, SIGKILL);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (timed_out || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

} // namespace vexora_test
