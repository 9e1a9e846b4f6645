#pragma once

#include "framework/window_types.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ov1 {

/// How the plug-in code reaches the operating system: one process-wide object per module, reached through
/// utils(). Texts are UTF-8. Callers run on the host's user-interface thread. Never deleted through this
/// interface (no virtual destructor).
class iutils {
public:
    /// A modal warning box owned by `owner`. With an empty `no_text`: one OK button, answers true. Otherwise the
    /// buttons "OK" and `no_text`, answering true for OK; a question that cannot be shown answers false.
    virtual bool message_box(native_window owner, const std::string& caption, const std::string& text,
                             const std::string& no_text) = 0;
    /// Opens `url` in the user's browser; an empty URL does nothing. No result.
    virtual void open_url(const std::string& url) = 0;
    /// Creates the last component of `path`; true only when this call created the folder.
    virtual bool create_directory(const std::string& path) = 0;
    /// The path separator, the same constant string on every call.
    virtual const std::string& path_separator() = 0;
    /// The size of the monitor holding `window` (null: the primary screen).
    virtual void get_monitor_size(native_window window, int32_t& width, int32_t& height) = 0;
    /// The per-user application-data folder of the maker ("…/Orvane", created); empty when there is none.
    virtual std::string get_app_data_folder() = 0;
    /// Lists `path` into `folders` and `files` (either may be null; "." and ".." are folders), bare names or,
    /// with `full_paths`, path + separator + name. False, lists untouched, for an empty path or two null lists;
    /// false, given lists emptied, when the folder cannot be listed; false, entries so far kept, on a read error.
    virtual bool list_directory(const std::string& path, std::vector<std::string>* folders,
                                std::vector<std::string>* files, bool full_paths) = 0;
    /// The display's scale factor (1, 1.25, 1.5, 2, or above 2 in quarters).
    virtual double get_dpi_scale() = 0;

    /// Resolves a bilingual text such as "{en:Warning}{de:Warnung}" for `language` (1 German, anything else
    /// English): groups of the other language vanish, text outside groups stays, a selected group's content is
    /// copied verbatim (groups nested in it are not resolved). A brace opens a group only when the byte three
    /// on is ':'; an unclosed group stays as it is. Pure; any thread.
    static std::string localize(int language, const std::string& text);

protected:
    ~iutils() = default;
};

/// The utilities object of this module.
class cutils_win32 final : public iutils {
public:
    /// Drawn by the editor kit (scripted in the headless display). A caption, text or no-button text that is
    /// not UTF-8, or no display: nothing is shown (a line on std::cerr instead); a notice answers true, a
    /// question false.
    bool message_box(native_window owner, const std::string& caption, const std::string& text,
                     const std::string& no_text) override;
    /// Runs xdg-open with the URL as its one argument (no shell) and reaps it.
    void open_url(const std::string& url) override;
    bool create_directory(const std::string& path) override;
    /// "/".
    const std::string& path_separator() override;
    /// The full rectangle of the monitor sharing the most area with a live `window`, else of the primary one;
    /// 0 × 0 without a display.
    void get_monitor_size(native_window window, int32_t& width, int32_t& height) override;
    /// $XDG_DATA_HOME (created when missing), else $HOME/.local/share, then "/Orvane", created.
    std::string get_app_data_folder() override;
    bool list_directory(const std::string& path, std::vector<std::string>* folders, std::vector<std::string>* files,
                        bool full_paths) override;
    /// dpi_scale_step of the display's mean logical DPI / 96; 1 when the process is not DPI aware or there is
    /// no display.
    double get_dpi_scale() override;
};

/// The display scale for `x` = DPI / 96: the first of 1, 1.25, 1.5 and 2 that is not below x; above 2,
/// floor(4x) / 4; 1 for a NaN. Pure.
double dpi_scale_step(double x);

/// The module's one utilities object; never fails.
iutils& utils();

} // namespace ov1
