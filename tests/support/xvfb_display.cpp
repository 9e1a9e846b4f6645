/*
 * Runs an Xvfb server for the lifetime of an object. The constructor blocks on a pipe until the
 * server reports its display number, and the destructor ends and reaps the process.
 */
#include "support/xvfb_display.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace vexora_test {

xvfb_display::xvfb_display(int width, int height)
{
    // Xvfb picks a free display number itself and writes it to the descriptor it is given.
    int pipe_fds[2];
    if (pipe(pipe_fds) != 0)
        return;
    // Only the read end is closed on exec; the write end must survive into Xvfb under the number
    // passed as -displayfd.
    fcntl(pipe_fds[0], F_SETFD, FD_CLOEXEC);
    const std::string fd = std::to_string(pipe_fds[1]);
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    std::vector<std::string> args = {"Xvfb", "-displayfd", fd, "-screen", "0", screen, "-nolisten", "tcp", "-noreset"};
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const int spawned = posix_spawnp(&pid, "Xvfb", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // Without closing this copy, a server that dies early would leave the read below waiting
    // forever.
    close(pipe_fds[1]);
    if (spawned != 0) {
        pid = -1;
        close(pipe_fds[0]);
        return;
    }
    std::string number;
    char c;
    while (read(pipe_fds[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(pipe_fds[0]);
    // "99" becomes ":99". If the pipe ends without a number, the name stays empty but pid is kept
    // for the destructor to reap.
    if (!number.empty())
        name_ = ":" + number;
}

xvfb_display::~xvfb_display()
{
    if (pid > 0) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
}

} // namespace vexora_test
