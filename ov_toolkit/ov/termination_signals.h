#pragma once

#include <functional>

namespace ov {

/// Hands SIGTERM, SIGINT and SIGHUP to `handler` (with the signal's number), called on the GUI thread by its
/// event loop; the signal handler itself only writes the number into a pipe. A signal that is ignored at the
/// call (SIGHUP under nohup, SIGINT in a background job) stays ignored. Call once the application object
/// exists; a later call replaces the handler. GUI thread.
void on_termination_signals(std::function<void(int signal)> handler);

} // namespace ov
