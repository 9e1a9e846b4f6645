#pragma once

#include <string>

// The shell services the plug-ins ask of Windows: opening an address with the desktop's handler, the per-user
// application-data folder, and which module holds some code.
namespace windows_shell {

/// Opens `target` (a URL) with the desktop's handler: runs the first `xdg-open` on PATH with `target` as its one
/// argument, without a shell, and reaps it (waiting up to two seconds; a handler still running then is reaped by a
/// later call). Nothing happens when `target` is empty or xdg-open cannot be started. Any thread.
void open_with_desktop(const std::string& target);

/// The per-user data folder: $XDG_DATA_HOME when it is absolute, else $HOME/.local/share; made (mode 0700, with
/// its parents) when missing. Empty when neither variable is set or the folder cannot be made.
std::string application_data_folder();

/// Primary language ids of the thread's locale, as the plug-ins compare them.
enum primary_language : int {
    primary_language_neutral = 0,
    primary_language_german = 7,
    primary_language_english = 9,
    primary_language_spanish = 10,
    primary_language_french = 12,
    primary_language_italian = 16
};

/// The primary language of the calling thread's locale: from the first of LC_ALL, LC_MESSAGES, LANG that is set
/// and not empty, by its two-letter language ("de_DE.UTF-8" gives German); neutral for one not listed above.
int thread_primary_language();

/// The base address of the loaded shared object (or program) that holds `address`; null when none does.
void* module_base_of(const void* address);

} // namespace windows_shell
