/*
 * Answers the plug-in's operating-system needs: message boxes, URLs, folders, monitor size and
 * display scale. Questions about the display go to the current window_system backend and fall back
 * to fixed answers when there is none, while the shell helpers open URLs and find the data folder.
 * The utilities object holds no data between calls, so its methods can be called in any order.
 */
#include "framework/utils.h"

#include "vstgui/dialogs.h"
#include "vstgui/window_system.h"
#include "windows/shell.h"
#include "windows/utf8.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include <cerrno>
#include <dirent.h>
#include <iostream>
#include <sys/stat.h>

namespace ov1 {

std::string iutils::localize(int language, const std::string& text)
{
    const char* tag = language == 1 ? "de" : "en";
    std::string result;
    // Marks the end of the text already in the result. The search position may run ahead of it, so
    // a brace that opens no group stays in the pending plain text: "{x} {en:Hi}" gives "{x} Hi" in
    // English.
    size_t copied = 0;
    size_t search = 0;
    while (true) {
        const size_t open = text.find('{', search);
        if (open == std::string::npos)
            break;
        // The length test must come first, or a brace near the end would read past the text.
        if (open + 3 >= text.size() || text[open + 3] != ':') {
            search = open + 1;
            continue;
        }
        size_t close = std::string::npos;
        int depth = 0;
        // Counts inner braces so that only the matching one closes: in "{en:a{b}c}" the brace at 7
        // returns depth to 0 and the one at 9 ends the group, leaving "a{b}c".
        for (size_t i = open + 1; i < text.size(); ++i) {
            if (text[i] == '{') {
                ++depth;
            } else if (text[i] == '}') {
                if (depth == 0) {
                    close = i;
                    break;
                }
                --depth;
            }
        }
        if (close == std::string::npos)
            break;
        result.append(text, copied, open - copied);
        if (text.compare(open + 1, 2, tag) == 0)
            result.append(text, open + 4, close - (open + 4));
        copied = search = close + 1;
    }
    result.append(text, copied, std::string::npos);
    return result;
}

bool cutils_win32::message_box(native_window owner, const std::string& caption, const std::string& text,
                               const std::string& no_text)
{
    // A question that cannot be asked must not count as "OK": only a plain notice answers true unseen.
    const bool unseen_answer = no_text.empty();
    if (!utf8::decode(caption) || !utf8::decode(text) || !utf8::decode(no_text))
        return unseen_answer;
    // An engaged optional holding false is a real "no" from the user; only an empty one means the
    // box was not shown.
    if (const std::optional<bool> answer = VSTGUI::dialogs::message_box(owner, caption, text, no_text))
        return *answer;
    std::cerr << caption << ": " << text << '\n';
    return unseen_answer;
}

void cutils_win32::open_url(const std::string& url)
{
    windows_shell::open_with_desktop(url);
}

bool cutils_win32::create_directory(const std::string& path)
{
    // mkdir also fails when the folder exists or its parent is missing; the process umask narrows
    // the mode.
    return !path.empty() && mkdir(path.c_str(), 0777) == 0;
}

const std::string& cutils_win32::path_separator()
{
    static const std::string separator = "/";
    return separator;
}

void cutils_win32::get_monitor_size(native_window window, int32_t& width, int32_t& height)
{
    // Zeroed first, so each early return leaves defined values.
    width = 0;
    height = 0;
    window_system::backend* b = window_system::current();
    if (b == nullptr)
        return;
    const auto monitors = b->monitors();
    if (monitors.empty())
        return;
    window_system::pixel_rect chosen = monitors.front();
    if (window != nullptr && b->is_window(window)) {
        const window_system::pixel_rect r = b->window_rect(window);
        int64_t best = 0;
        for (const auto& m : monitors) {
            // Without the clamp to 0, a monitor missed in both directions would multiply two
            // negative overlaps into a positive area.
            const int64_t w = std::max(0, std::min(r.right, m.right) - std::max(r.left, m.left));
            const int64_t h = std::max(0, std::min(r.bottom, m.bottom) - std::max(r.top, m.top));
            if (w * h > best) {
                best = w * h;
                chosen = m;
            }
        }
    }
    width = chosen.width();
    height = chosen.height();
}

std::string cutils_win32::get_app_data_folder()
{
    const std::string base = windows_shell::application_data_folder();
    if (base.empty())
        return {};
    const std::string folder = base + path_separator() + "Orvane";
    // The answer is ignored because false also means that the folder already exists.
    create_directory(folder);
    return folder;
}

bool cutils_win32::list_directory(const std::string& path, std::vector<std::string>* folders,
                                  std::vector<std::string>* files, bool full_paths)
{
    if (path.empty() || (folders == nullptr && files == nullptr))
        return false;
    if (folders)
        folders->clear();
    if (files)
        files->clear();
    DIR* dir = opendir(path.c_str());
    if (dir == nullptr)
        return false;
    const std::string prefix = full_paths ? path + path_separator() : std::string();
    bool ended_cleanly;
    while (true) {
        // readdir returns null both at the end and on an error, and only errno tells them apart,
        // so it is cleared before each call.
        errno = 0;
        const dirent* entry = readdir(dir);
        if (entry == nullptr) {
            ended_cleanly = errno == 0;
            break;
        }
        bool is_folder = entry->d_type == DT_DIR;
        if (entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK) {
            // Like the system's own listing, a link to a folder counts as a folder.
            struct stat info;
            const std::string full = path + path_separator() + entry->d_name;
            // stat follows links; a dangling one fails here and is listed as a file.
            is_folder = stat(full.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
        }
        std::vector<std::string>* list = is_folder ? folders : files;
        if (list)
            list->push_back(prefix + entry->d_name);
    }
    closedir(dir);
    return ended_cleanly;
}

double dpi_scale_step(double x)
{
    // Negated so that a NaN stops at the first step; 1.3 goes up to 1.5.
    for (double step : {1.0, 1.25, 1.5, 2.0})
        if (!(x > step))
            return step;
    // Above 2 the scale goes down instead: 2.6 gives floor(10.4) / 4 = 2.5. Infinity gives 1.
    return std::isfinite(x) ? std::floor(4 * x) / 4 : 1.0;
}

double cutils_win32::get_dpi_scale()
{
    window_system::backend* b = window_system::current();
    if (b == nullptr || !b->dpi_aware())
        return 1.0;
    const auto dpi = b->logical_dpi();
    if (!dpi)
        return 1.0;
    // Axes of 96 and 144 DPI average 120, and 120 / 96 = 1.25.
    return dpi_scale_step((dpi->first + dpi->second) * 0.5 / 96);
}

iutils& utils()
{
    static cutils_win32 instance;
    return instance;
}

} // namespace ov1
