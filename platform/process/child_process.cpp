#include "process/child_process.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace child_process {

void mark_listed_descriptors_close_on_exec()
{
    const int listing = ::open("/proc/self/fd", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0)
        return;
    alignas(dirent64) char buffer[4096];
    for (;;) {
        const long length = syscall(SYS_getdents64, listing, buffer, sizeof buffer);
        if (length <= 0)
            break;
        for (long at = 0; at < length;) {
            const auto* entry = reinterpret_cast<const dirent64*>(buffer + at);
            at += entry->d_reclen;
            int fd = 0;
            const char* digit = entry->d_name;
            if (*digit == '\0' || *digit == '.')
                continue;
            for (; *digit >= '0' && *digit <= '9'; ++digit)
                fd = fd * 10 + (*digit - '0');
            if (fd <= 2)
                continue;
            const int flags = fcntl(fd, F_GETFD);
            if (flags >= 0 && (flags & FD_CLOEXEC) == 0)
                fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
        }
    }
    ::close(listing);
}

void bind_to_owner(pid_t owner)
{
    // A handler the owner installed is still in place until exec; a death signal arriving before then would run
    // it and leave the child alive.
    struct sigaction default_action {};
    default_action.sa_handler = SIG_DFL;
    sigemptyset(&default_action.sa_mask);
    sigaction(SIGTERM, &default_action, nullptr);
    sigset_t term;
    sigemptyset(&term);
    sigaddset(&term, SIGTERM);
    sigprocmask(SIG_UNBLOCK, &term, nullptr);

    prctl(PR_SET_PDEATHSIG, SIGTERM);
    // The owner may have ended between the fork and the line above, before anything was asked of the kernel.
    if (getppid() != owner) {
        raise(SIGTERM);
        _exit(128 + SIGTERM);
    }

    if (close_range(3, ~0U, CLOSE_RANGE_CLOEXEC) != 0)
        mark_listed_descriptors_close_on_exec();
}

} // namespace child_process
