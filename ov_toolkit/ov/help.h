#pragma once

#include <QString>

namespace ov {

/// Opens the help page for the "lang" setting in the system's browser. `path_template` names the page with
/// "%1" for the language code (":/help_vx/index_%1.html"); English serves when there is no page for the
/// language. The page is copied, with "StXrg"/"CtXrl" made "Strg"/"Ctrl", into the per-user cache folder
/// (help_folder) and opened from there. A page that cannot be read or copied is reported as a Qt warning
/// and nothing is opened. GUI thread.
void open_help(const QString& path_template);

/// The per-user folder that holds the copies of the help pages.
QString help_folder();

} // namespace ov
