#pragma once

// The kit's own modal dialogs: a warning box and a save-file dialog, drawn with the kit in a window of their
// own, owned by another window. The headless backend answers them from its script instead.
#include "vstgui/window_system.h"

#include <optional>
#include <string>

namespace VSTGUI::dialogs {

/// A warning box with `text`, titled `caption`: one "OK" button when `no_text` is empty, else "OK" and
/// `no_text`. The answer is true for OK. With two buttons, Escape and the close box do nothing; with one,
/// they answer OK. None when no box can be shown (no display).
std::optional<bool> message_box(window_system::handle owner, const std::string& caption, const std::string& text,
                                const std::string& no_text);

/// A save-file (or open-file) dialog: the chosen path, or none when cancelled; the outer none when no
/// dialog can be shown (no display).
std::optional<std::optional<std::string>> choose_file(window_system::handle owner,
                                                      const window_system::file_request& request);

} // namespace VSTGUI::dialogs
