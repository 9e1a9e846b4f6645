#include "windows/shell.h"

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <mutex>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <vector>

extern char** environ;

namespace windows_shell {
namespace {

std::mutex pending_lock;
std::vector<pid_t> pending; // handlers still running when their call returned

// True when the child is gone: reaped here, or by someone else (a host that reaps every child, or ignores them).
bool reaped(pid_t pid)
{
    int status = 0;
    pid_t result;
    while ((result = waitpid(pid, &status, WNOHANG)) < 0 && errno == EINTR) {
    }
    return result != 0;
}

void reap_pending()
{
    std::lock_guard<std::mutex> guard(pending_lock);
    std::erase_if(pending, reaped);
}

// A module may unload while a handler still runs: one last look, so nothing finished stays a zombie.
struct reap_at_unload {
    ~reap_at_unload() { reap_pending(); }
} reaper;

bool make_private_folders(const std::string& path)
{
    for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string part = path.substr(0, slash);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
        if (slash == std::string::npos)
            break;
    }
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

} // namespace

void open_with_desktop(const std::string& target)
{
    reap_pending();
    if (target.empty())
        return;
    char program[] = "xdg-open";
    std::string argument = target;
    char* argv[] = {program, argument.data(), nullptr};
    pid_t pid = -1;
    if (posix_spawnp(&pid, program, nullptr, nullptr, argv, environ) != 0)
        return;
    // Desktop handlers hand the address on and return at once; a plain browser run in their place may not.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (!reaped(pid)) {
        if (std::chrono::steady_clock::now() >= deadline) {
            std::lock_guard<std::mutex> guard(pending_lock);
            pending.push_back(pid);
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

std::string application_data_folder()
{
    std::string folder;
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && data[0] == '/')
        folder = data;
    else if (const char* home = std::getenv("HOME"); home && *home)
        folder = std::string(home) + "/.local/share";
    else
        return {};
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return make_private_folders(folder) ? folder : std::string();
}

void* module_base_of(const void* address)
{
    Dl_info info;
    if (address == nullptr || dladdr(address, &info) == 0)
        return nullptr;
    return info.dli_fbase;
}

int thread_primary_language()
{
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value == nullptr || *value == '\0')
            continue;
        static constexpr struct {
            const char* code;
            int id;
        } known[] = {{"de", primary_language_german},
                     {"en", primary_language_english},
                     {"es", primary_language_spanish},
                     {"fr", primary_language_french},
                     {"it", primary_language_italian}};
        for (const auto& k : known)
            if (std::strncmp(value, k.code, 2) == 0 && !std::isalpha(static_cast<unsigned char>(value[2])))
                return k.id;
        return primary_language_neutral;
    }
    return primary_language_neutral;
}

} // namespace windows_shell
