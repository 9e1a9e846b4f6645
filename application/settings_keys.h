#pragma once

#include <QString>

class QSettings;

/// The flag in `ov::named_flags` that keeps the last-image settings as they are during the 100 ms after the
/// last image was reopened at start.
inline constexpr const char* reopen_guard_flag = "lc_dont_save_settings";

/// The Pictures folder followed by "/": where the save and export dialogs start on a first run.
QString pictures_folder_slash();

/// Sets the process-wide colour-space choice for images whose profile has no D50 white from
/// "d50_fallback_profile" (default "srgb"): "srgb" 0, "adobe" 1; any other text leaves it as it is. GUI thread.
void read_fallback_profile(const QSettings& settings);

/// The file an image area shows as its folder and name; both empty for nothing chosen in its open dialog.
struct shown_file {
    QString folder;
    QString file_name;
};

/// The keys written when the main window goes: "dir_save" always; unless the reopen guard is set, the main
/// view's "settings_file_last_image" when folder and name are both known, and, when the external view exists,
/// "settings_file_last_image_external" as its folder + "/" + name whatever they are. GUI thread.
void write_exit_settings(QSettings& settings, const QString& dir_save, const shown_file& main_view,
                         const shown_file* external_view);
