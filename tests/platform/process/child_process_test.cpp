// A child bound to its owner, run for real: owners that are killed outright, an owner gone before the child
// asked for anything, descriptors the owner holds without close-on-exec.
#include "process/child_process.h"

#include "support/test_environment.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <optional>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

// Orphans of the processes a test forks come back to the test, which can then wait for them and see how they
// ended (without it they would go to init, out of reach).
struct adopting_orphans {
    adopting_orphans() { prctl(PR_SET_CHILD_SUBREAPER, 1); }
    ~adopting_orphans() { prctl(PR_SET_CHILD_SUBREAPER, 0); }
};

// The status of child `pid` once it has ended, or nothing when it still runs after `limit`.
std::optional<int> wait_for_end(pid_t pid, std::chrono::milliseconds limit)
{
    const auto until = std::chrono::steady_clock::now() + limit;
    for (;;) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid)
            return status;
        if (std::chrono::steady_clock::now() >= until)
            return std::nullopt;
        std::this_thread::sleep_for(10ms);
    }
}

void end_and_reap(pid_t pid)
{
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

// True once process `pid` runs `program` (it has passed exec).
bool runs(pid_t pid, const std::string& program)
{
    for (int i = 0; i < 1000; ++i, std::this_thread::sleep_for(10ms)) {
        char target[256] = {};
        if (readlink(("/proc/" + std::to_string(pid) + "/exe").c_str(), target, sizeof target - 1) > 0 &&
            program == target)
            return true;
    }
    return false;
}

} // namespace

// An owner killed outright (SIGKILL: no clean-up of its own runs) takes its bound child with it, also when it
// had SIGTERM blocked (a mask the child would keep across exec); an unbound child lives on, which shows that the
// check can see a survivor.
TEST(child_process, a_child_ends_with_its_owner_killed_outright)
{
    const std::string sleep_program = "/usr/bin/sleep";
    struct row {
        const char* name;
        void (*owner_setup)();
        bool bound;
    } rows[] = {
        {"plain owner", [] {}, true},
        {"owner blocking SIGTERM",
         [] {
             sigset_t term;
             sigemptyset(&term);
             sigaddset(&term, SIGTERM);
             sigprocmask(SIG_BLOCK, &term, nullptr);
         },
         true},
        {"unbound child", [] {}, false},
    };
    adopting_orphans adopting;
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        int report[2];
        ASSERT_EQ(pipe2(report, O_CLOEXEC), 0);
        const pid_t owner = fork();
        ASSERT_GE(owner, 0);
        if (owner == 0) {
            r.owner_setup();
            const pid_t me = getpid();
            const pid_t child = fork();
            if (child == 0) {
                if (r.bound)
                    child_process::bind_to_owner(me);
                execl(sleep_program.c_str(), "sleep", "600", static_cast<char*>(nullptr));
                _exit(127);
            }
            (void)!write(report[1], &child, sizeof child);
            for (;;)
                pause();
        }
        close(report[1]);
        pid_t child = -1;
        ASSERT_EQ(read(report[0], &child, sizeof child), ssize_t(sizeof child));
        close(report[0]);
        ASSERT_TRUE(runs(child, sleep_program));

        end_and_reap(owner);
        const std::optional<int> status = wait_for_end(child, r.bound ? 15s : 1s);
        if (!status)
            end_and_reap(child);
        EXPECT_EQ(status.has_value(), r.bound) << "the child's end";
        if (r.bound && status) {
            EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == SIGTERM) << *status;
        }
    }
}

// An owner that ends between the fork and the child's binding leaves no death signal to come: the child sees
// that its parent is no longer the owner and ends before its program runs.
TEST(child_process, a_child_whose_owner_is_already_gone_never_runs_its_program)
{
    adopting_orphans adopting;
    int owner_alive[2], report[2];
    ASSERT_EQ(pipe2(owner_alive, O_CLOEXEC), 0);
    ASSERT_EQ(pipe2(report, O_CLOEXEC), 0);
    const pid_t owner = fork();
    ASSERT_GE(owner, 0);
    if (owner == 0) {
        const pid_t me = getpid();
        const pid_t child = fork();
        if (child == 0) {
            close(owner_alive[1]);
            char byte;
            // End of input: the owner has gone.
            while (read(owner_alive[0], &byte, 1) > 0) {
            }
            child_process::bind_to_owner(me);
            execl("/bin/sh", "sh", "-c", "exit 7", static_cast<char*>(nullptr));
            _exit(127);
        }
        (void)!write(report[1], &child, sizeof child);
        _exit(0);
    }
    close(owner_alive[0]);
    close(owner_alive[1]);
    close(report[1]);
    pid_t child = -1;
    ASSERT_EQ(read(report[0], &child, sizeof child), ssize_t(sizeof child));
    close(report[0]);
    waitpid(owner, nullptr, 0);

    const std::optional<int> status = wait_for_end(child, 15s);
    ASSERT_TRUE(status.has_value());
    EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == SIGTERM) << "status " << *status;
}

// A descriptor the owner holds without close-on-exec does not reach the child's program, by either way of
// marking; left alone it would (readlink finds it), which shows the check can see one.
TEST(child_process, descriptors_above_2_stay_out_of_the_program)
{
    const std::string held = vexora_test::make_temp_dir("held") + "/held.txt";
    const int fd = open(held.c_str(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(fd, 0);
    constexpr int inherited = 57;
    ASSERT_EQ(dup2(fd, inherited), inherited);
    close(fd);
    ASSERT_EQ(fcntl(inherited, F_GETFD) & FD_CLOEXEC, 0);

    struct row {
        const char* name;
        void (*prepare)();
        int readlink_status; // 0: the descriptor is there, 1: it is not
    } rows[] = {
        {"bound to its owner", [] { child_process::bind_to_owner(getppid()); }, 1},
        {"marked by listing", [] { child_process::mark_listed_descriptors_close_on_exec(); }, 1},
        {"left alone", [] {}, 0},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            r.prepare();
            const int quiet = open("/dev/null", O_WRONLY);
            dup2(quiet, 1);
            const std::string link = "/proc/self/fd/" + std::to_string(inherited);
            execl("/usr/bin/readlink", "readlink", link.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), r.readlink_status);
    }
    close(inherited);
}
