#pragma once

// What a child process does between fork and exec so that it never outlives the program that started it and
// takes none of that program's descriptors into the program it runs. No Qt.
#include <sys/types.h>

namespace child_process {

/// In a child between fork and exec (it calls async-signal-safe functions only): asks the kernel for SIGTERM
/// when the thread that forked the child ends, which the end of the whole owner brings too, however it ends;
/// puts SIGTERM back to its default action and unblocks it, so that signal ends the child whatever the owner
/// had made of it; ends the child at once by SIGTERM when `owner` (the forking process's id, taken before the
/// fork) is already gone; and marks every descriptor above 2 close-on-exec.
void bind_to_owner(pid_t owner);

/// Marks every open descriptor above 2 of this process close-on-exec by listing /proc/self/fd: what
/// `bind_to_owner` falls back on where the kernel's close_range cannot mark them (before Linux 5.11).
/// Async-signal-safe.
void mark_listed_descriptors_close_on_exec();

} // namespace child_process
