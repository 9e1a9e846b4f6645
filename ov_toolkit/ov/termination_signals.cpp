/*
 * Turns asynchronous signals into ordinary calls from the Qt event loop by way of a pipe.
 * note_signal writes the number as one byte, the notifier fires when the read end becomes
 * readable, and read_signals drains it into the stored handler. Once made, the pipe and notifier
 * are kept for later calls.
 */
#include "ov/termination_signals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

namespace ov {

namespace {

int signal_pipe[2] = {-1, -1};

std::function<void(int)>& current_handler()
{
    static std::function<void(int)> handler;
    return handler;
}

void note_signal(int number)
{
    // write may change errno, which the interrupted code may be about to inspect.
    const int saved = errno;
    const auto byte = static_cast<unsigned char>(number);
    // A full pipe already holds signals the event loop has yet to read.
    (void)!::write(signal_pipe[1], &byte, 1);
    errno = saved;
}

void read_signals()
{
    unsigned char byte = 0;
    // The read end is non-blocking, so an empty pipe ends the loop instead of stalling the event
    // loop.
    while (::read(signal_pipe[0], &byte, 1) == 1)
        if (current_handler())
            current_handler()(byte);
}

} // namespace

void on_termination_signals(std::function<void(int signal)> handler)
{
    current_handler() = std::move(handler);
    if (signal_pipe[0] < 0) {
        if (pipe2(signal_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
            qWarning("%s: No pipe for termination signals: %s", "void ov::on_termination_signals()",
                     strerror(errno));
            return;
        }
        auto* notifier = new QSocketNotifier(signal_pipe[0], QSocketNotifier::Read, QCoreApplication::instance());
        QObject::connect(notifier, &QSocketNotifier::activated, notifier, &read_signals);
    }
    for (const int number : {SIGTERM, SIGINT, SIGHUP}) {
        struct sigaction previous {};
        if (sigaction(number, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN)
            continue;
        struct sigaction action {};
        action.sa_handler = note_signal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        sigaction(number, &action, nullptr);
    }
}

} // namespace ov
