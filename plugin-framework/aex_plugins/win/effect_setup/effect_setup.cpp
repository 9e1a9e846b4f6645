// effect_setup: installs one plug-in file from the installer's own folder into the common plug-in folder of every
// host version the machine-wide registry names, or removes it from there, reporting each step on the console.
#include "files/regular_file.h"
#include "windows/registry_store.h"

#include <cerrno>
#include <fcntl.h>
#include <iostream>
#include <set>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace {

using registry_store::hive;
using registry_store::key;
using registry_store::status;

constexpr const char* hosts[] = {"After Effects", "Premiere Pro"};
constexpr const char* host_root = "SOFTWARE\\Adobe\\";
constexpr const char* plugin_path_value = "CommonPluginInstallPath";
// The capacities a caller of the registry gives: version names in UTF-16 units with the terminating zero, the
// plug-in folder in bytes.
constexpr uint32_t version_name_capacity = 255;
constexpr uint32_t plugin_path_capacity_bytes = 0x3FFF;
constexpr char separator = '/';

void write_line(std::ostream& stream, std::string_view text)
{
    stream << text << '\n' << std::flush;
}

std::string system_text(int code)
{
    return std::generic_category().message(code);
}

// The name is joined to folders as it is, so it must name an entry of the folder itself: a separator, "." or ".."
// would reach outside it, and control characters would garble the console report.
bool is_bare_file_name(std::string_view name)
{
    if (name.empty() || name == "." || name == "..")
        return false;
    for (size_t i = 0; i < name.size(); ++i) {
        const auto byte = static_cast<unsigned char>(name[i]);
        if (byte == separator || byte < 0x20 || byte == 0x7F)
            return false;
        // U+0080..U+009F in UTF-8.
        if (byte == 0xC2 && i + 1 < name.size() && static_cast<unsigned char>(name[i + 1]) <= 0x9F &&
            static_cast<unsigned char>(name[i + 1]) >= 0x80)
            return false;
    }
    return true;
}

std::vector<std::string> find_host_versions(const std::string& host)
{
    std::vector<std::string> versions;
    key host_key;
    if (key::open(hive::local_machine, host_root + host, host_key) != status::ok)
        return versions;
    uint32_t count = 0;
    if (host_key.subkey_count(count) != status::ok)
        return versions;
    for (uint32_t index = 0; index < count; ++index) {
        std::string name;
        if (host_key.subkey_name(index, name, version_name_capacity) != status::ok)
            continue;
        if (name != "CurrentVersion")
            versions.push_back(name);
    }
    return versions;
}

std::string read_common_plugin_path(const std::string& host, const std::string& version)
{
    key version_key;
    if (key::open(hive::local_machine, host_root + host + "\\" + version, version_key) != status::ok)
        return {};
    std::string path;
    version_key.read_string(plugin_path_value, path, plugin_path_capacity_bytes);
    return path;
}

std::string get_executable_directory()
{
    std::string path(256, '\0');
    while (true) {
        const ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
        if (length < 0) {
            write_line(std::cout, "GetModuleFileName failed:" + std::to_string(errno));
            return {};
        }
        if (static_cast<size_t>(length) < path.size()) {
            path.resize(static_cast<size_t>(length));
            break;
        }
        path.resize(path.size() * 2);
    }
    const size_t last = path.rfind(separator);
    return last == std::string::npos ? path : path.substr(0, last);
}

bool write_all(int fd, const char* bytes, size_t size)
{
    while (size > 0) {
        const ssize_t put = write(fd, bytes, size);
        if (put < 0 && errno == EINTR)
            continue;
        if (put == 0)
            errno = EIO;
        if (put <= 0)
            return false;
        bytes += put;
        size -= static_cast<size_t>(put);
    }
    return true;
}

// What a copy came to: 0 or the error of the step that failed, and whether that step was reading the source.
struct copy_outcome {
    int error = 0;
    bool at_source = false;
};

// Copies `source` over `target`. The copy is written to a new file of its own and renamed over the target, so a
// host never loads half a plug-in, and whatever stands at the target (a link to somewhere else included) is
// replaced, never written through.
copy_outcome copy_into(const std::string& source, const std::string& target, mode_t umask_bits)
{
    // Not blocking: a FIFO planted as the source must not hang the installer before it is refused.
    const int in = open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (in < 0)
        return {errno, true};
    struct stat info;
    int error = fstat(in, &info) != 0 ? errno : S_ISDIR(info.st_mode) ? EISDIR : !S_ISREG(info.st_mode) ? EINVAL : 0;
    if (error != 0) {
        close(in);
        return {error, true};
    }
    regular_file::replacement copy(target, regular_file::at_link::replace, regular_file::attributes::of_writer);
    if (!copy.made().ok()) {
        close(in);
        return {copy.made().system_error, false};
    }

    std::vector<char> buffer(1 << 20);
    bool source_failed = false;
    while (error == 0) {
        const ssize_t got = read(in, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR)
            continue;
        source_failed = got < 0;
        if (got < 0)
            error = errno;
        if (got <= 0)
            break;
        if (!write_all(copy.descriptor(), buffer.data(), static_cast<size_t>(got)))
            error = errno;
    }
    close(in);
    // The copy gets the source's permissions and modification time, as a copied file does.
    const timespec times[2] = {{0, UTIME_OMIT}, info.st_mtim};
    if (error == 0 &&
        (fchmod(copy.descriptor(), info.st_mode & 0777 & ~umask_bits) != 0 || futimens(copy.descriptor(), times) != 0))
        error = errno;
    if (error != 0)
        return {error, source_failed};
    return {copy.commit().system_error, false};
}

// Removes the entry itself: a link goes, what it points to stays.
int remove_entry(const std::string& target)
{
    return unlink(target.c_str()) == 0 ? 0 : errno;
}

} // namespace

int main(int argc, char** argv)
{
    write_line(std::cout, "Orvane AEX Plugin Installer/Uninstaller");

    bool install = true;
    std::string name;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (!argument.empty() && argument[0] == '-') {
            if (argument == "-install") {
                install = true;
            } else if (argument == "-uninstall") {
                install = false;
            } else {
                write_line(std::cerr, "Unknown argument \"" + argument + "\"");
                return 1;
            }
        } else if (!name.empty()) {
            write_line(std::cerr, "You can only specify one plugin at a time. You already specified " + name);
            return 1;
        } else {
            name = argument;
        }
    }
    if (name.empty()) {
        write_line(std::cerr, "You did not specify a plugin to work with.");
        return 1;
    }
    if (!is_bare_file_name(name)) {
        write_line(std::cerr, "Invalid plugin file name \"" + name + "\"");
        return 1;
    }

    write_line(std::cout, install ? "Starting in Installer mode" : "Starting in Uninstaller mode");
    const std::string executable_directory = get_executable_directory();

    std::set<std::string> locations;
    for (const std::string host : hosts) {
        const std::vector<std::string> versions = find_host_versions(host);
        std::string line = "Detected " + host + " Versions: [";
        for (size_t i = 0; i < versions.size(); ++i)
            line += (i > 0 ? ", \"" : "\"") + versions[i] + "\"";
        write_line(std::cout, line + "]");
        for (const std::string& version : versions) {
            std::string path = read_common_plugin_path(host, version);
            if (path.empty())
                continue;
            if (path.back() == separator)
                path.pop_back();
            locations.insert(path);
        }
    }
    std::string line = "Detected Plugin Locations: {";
    for (auto it = locations.begin(); it != locations.end(); ++it)
        line += (it != locations.begin() ? ", \"" : "\"") + *it + "\"";
    write_line(std::cout, line + "}");

    const mode_t umask_bits = umask(0);
    umask(umask_bits);
    const std::string source = executable_directory + separator + name;
    for (const std::string& location : locations) {
        const std::string target = location + separator + name;
        std::cout << (install ? "Installing " : "Uninstalling ") << name << (install ? " to " : " from ") << location
                  << std::flush;
        const copy_outcome outcome =
            install ? copy_into(source, target, umask_bits) : copy_outcome{remove_entry(target), false};
        if (outcome.error == 0) {
            write_line(std::cout, " success");
            continue;
        }
        write_line(std::cout, " failed (" + std::to_string(outcome.error) + "): " + system_text(outcome.error));
        // The file is taken from the installer's own folder: a user who ran another copy of the installer sees
        // where it looked.
        if (outcome.at_source)
            write_line(std::cout, "Could not read the plug-in file " + source);
    }
    return 0;
}
