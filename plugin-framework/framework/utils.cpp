#include "framework/utils.h"

#include "windows/shell.h"

#include <cerrno>
#include <dirent.h>
#include <iostream>
#include <sys/stat.h>

namespace ov1 {

std::string iutils::localize(int language, const std::string& text)
{
    const char* tag = language == 1 ? "de" : "en";
    std::string result;
    size_t copied = 0;
    size_t search = 0;
    while (true) {
        const size_t open = text.find('{', search);
        if (open == std::string::npos)
            break;
        if (open + 3 >= text.size() || text[open + 3] != ':') {
            search = open + 1;
            continue;
        }
        size_t close = std::string::npos;
        int depth = 0;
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

bool cutils_win32::message_box(native_window, const std::string& caption, const std::string& text,
                               const std::string& no_text)
{
    std::cerr << caption << ": " << text << '\n';
    return no_text.empty();
}

void cutils_win32::open_url(const std::string& url)
{
    windows_shell::open_with_desktop(url);
}

bool cutils_win32::create_directory(const std::string& path)
{
    return !path.empty() && mkdir(path.c_str(), 0777) == 0;
}

const std::string& cutils_win32::path_separator()
{
    static const std::string separator = "/";
    return separator;
}

void cutils_win32::get_monitor_size(native_window, int32_t& width, int32_t& height)
{
    width = 0;
    height = 0;
}

std::string cutils_win32::get_app_data_folder()
{
    const std::string base = windows_shell::application_data_folder();
    if (base.empty())
        return {};
    const std::string folder = base + path_separator() + "Orvane";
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
            is_folder = stat(full.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
        }
        std::vector<std::string>* list = is_folder ? folders : files;
        if (list)
            list->push_back(prefix + entry->d_name);
    }
    closedir(dir);
    return ended_cleanly;
}

double cutils_win32::get_dpi_scale()
{
    return 1.0;
}

iutils& utils()
{
    static cutils_win32 instance;
    return instance;
}

} // namespace ov1
