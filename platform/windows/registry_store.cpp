#include "windows/registry_store.h"

#include "files/regular_file.h"
#include "windows/utf8.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <cwctype>
#include <dirent.h>
#include <fcntl.h>
#include <iostream>
#include <locale.h>
#include <memory>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_set>
#include <vector>

namespace registry_store {
namespace {

constexpr const char* values_file_name = ".values";
constexpr const char* long_name_file_name = ".name";
constexpr std::string_view values_header = "vexora registry values 1";
// A values file beyond this is not one we wrote; reading it would only commit memory to someone else's data.
constexpr std::uint64_t max_values_file_bytes = 16 << 20;
constexpr std::uint64_t max_long_name_file_bytes = 4096;
// Folder names stay well inside the 255 bytes a Linux file name may take; longer encodings get the long form.
constexpr size_t max_short_folder_name = 200;
constexpr size_t long_form_prefix = 150;

// The work counts; relaxed, as nothing is ordered by them.
std::atomic<uint64_t> folder_listings{0};
std::atomic<uint64_t> values_files_parsed{0};
std::atomic<uint64_t> names_folded{0};

// ---- UTF-8 ------------------------------------------------------------------------------------------------------

size_t utf16_units(const std::u32string& code_points)
{
    size_t units = 0;
    for (char32_t cp : code_points)
        units += cp > 0xFFFF ? 2 : 1;
    return units;
}

// Upper-case mapping independent of the process locale (a host may have set any), as the registry compares names.
std::u32string fold_case(std::u32string folded)
{
    static const locale_t unicode = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    for (char32_t& cp : folded) {
        if (unicode)
            cp = static_cast<char32_t>(towupper_l(static_cast<wint_t>(cp), unicode));
        else if (cp >= U'a' && cp <= U'z')
            cp -= U'a' - U'A';
    }
    return folded;
}

std::optional<std::u32string> folded_name(std::string_view name)
{
    std::u32string code_points;
    if (!utf8::decode(name, &code_points))
        return std::nullopt;
    names_folded.fetch_add(1, std::memory_order_relaxed);
    return fold_case(std::move(code_points));
}

bool valid_key_name(std::string_view name)
{
    std::u32string code_points;
    return !name.empty() && utf8::decode(name, &code_points) && utf16_units(code_points) <= max_key_name_units;
}

// ---- names on disk ----------------------------------------------------------------------------------------------

// Bytes that could step out of a folder, hide a name or upset a terminal become %XX; "." and ".." can never be
// produced because a leading dot is always escaped. The escape is canonical (upper-case hex, nothing else
// escaped), so one name has exactly one folder name.
bool needs_escape(unsigned char byte, size_t position)
{
    return byte < 0x20 || byte == 0x7F || byte == '%' || byte == '/' || (byte == '.' && position == 0);
}

std::string escape_bytes(std::string_view text, bool (*escape)(unsigned char, size_t))
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (escape(byte, i)) {
            out += '%';
            out += hex[byte >> 4];
            out += hex[byte & 15];
        } else {
            out += static_cast<char>(byte);
        }
    }
    return out;
}

std::optional<std::string> unescape_bytes(std::string_view text)
{
    auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    };
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        if (i + 2 >= text.size())
            return std::nullopt;
        const int high = digit(text[i + 1]);
        const int low = digit(text[i + 2]);
        if (high < 0 || low < 0)
            return std::nullopt;
        out += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return out;
}

uint64_t fnv1a_64(std::string_view text)
{
    uint64_t hash = 0xCBF29CE484222325ull;
    for (char c : text) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001B3ull;
    }
    return hash;
}

// A name whose escaped form is too long for a file name gets a cut prefix plus a hash, and its folder keeps the
// whole name in a file of its own.
std::string folder_name_for(std::string_view name)
{
    std::string escaped = escape_bytes(name, needs_escape);
    if (escaped.size() <= max_short_folder_name)
        return escaped;
    size_t cut = long_form_prefix;
    while (cut > 0 && ((static_cast<unsigned char>(escaped[cut]) & 0xC0) == 0x80 || escaped[cut - 1] == '%' ||
                       (cut >= 2 && escaped[cut - 2] == '%')))
        --cut;
    char hash[17];
    std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(fnv1a_64(name)));
    return escaped.substr(0, cut) + "%~" + hash;
}

std::string join(const std::string& folder, std::string_view name)
{
    return folder + "/" + std::string(name);
}

// Key folders are never links: a planted link cannot lead the store outside its root.
bool is_directory(const std::string& path)
{
    struct stat info;
    return lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The root and the hive folders may be links (a root kept elsewhere).
bool is_directory_or_link_to_one(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The name a subkey folder stands for, or nothing when the folder is not one the store made.
std::optional<std::string> key_name_of(const std::string& parent, const std::string& entry)
{
    std::optional<std::string> name;
    if (entry.find("%~") != std::string::npos)
        name = regular_file::read(join(join(parent, entry), long_name_file_name), max_long_name_file_bytes, nullptr,
                                  regular_file::links::refuse);
    else
        name = unescape_bytes(entry);
    if (!name || !valid_key_name(*name) || folder_name_for(*name) != entry)
        return std::nullopt;
    return name;
}

struct subkey {
    std::string name;
    std::u32string folded;
    std::string folder;
};

// A folder's subkeys in enumeration order.
using subkey_list = std::vector<subkey>;

// Callers enumerate subkeys one index per call and open keys one path at a time, so each folder's listing is kept
// and handed out again while the folder is unchanged; otherwise enumerating or opening n keys would list the folder
// n times. A folder is unchanged while its change time is: every entry made, removed or renamed in it sets that
// time to the present. A listing is kept only when the change time it was read under lay clearly in the past when
// the reading began, so a change made during or after the reading can never carry the same time (the margin
// covers file systems that keep coarse times: whole seconds where the nanoseconds are zero).
class listing_cache {
public:
    std::shared_ptr<const subkey_list> find(const std::string& folder, const struct stat& now_seen)
    {
        std::lock_guard lock(mutex);
        for (auto it = entries.begin(); it != entries.end(); ++it) {
            if (it->folder != folder)
                continue;
            if (!same_folder_unchanged(it->seen, now_seen)) {
                entries.erase(it);
                return nullptr;
            }
            std::rotate(entries.begin(), it, it + 1); // most recently used first
            return entries.front().keys;
        }
        return nullptr;
    }

    void keep(const std::string& folder, const struct stat& seen, const timespec& reading_began,
              std::shared_ptr<const subkey_list> keys)
    {
        if (!settled_before(seen.st_ctim, reading_began))
            return;
        std::lock_guard lock(mutex);
        entries.erase(std::remove_if(entries.begin(), entries.end(), [&](const entry& e) { return e.folder == folder; }),
                      entries.end());
        if (entries.size() >= max_folders)
            entries.pop_back();
        entries.insert(entries.begin(), {folder, seen, std::move(keys)});
    }

private:
    struct entry {
        std::string folder;
        struct stat seen;
        std::shared_ptr<const subkey_list> keys;
    };
    static constexpr size_t max_folders = 16;

    static bool same_folder_unchanged(const struct stat& a, const struct stat& b)
    {
        return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_ctim.tv_sec == b.st_ctim.tv_sec &&
               a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
    }

    static bool settled_before(const timespec& changed, const timespec& reading_began)
    {
        const long long margin_ns = changed.tv_nsec == 0 ? 2'000'000'000ll : 10'000'000ll;
        const long long changed_ns = changed.tv_sec * 1'000'000'000ll + changed.tv_nsec;
        const long long began_ns = reading_began.tv_sec * 1'000'000'000ll + reading_began.tv_nsec;
        return changed_ns + margin_ns <= began_ns;
    }

    std::mutex mutex;
    std::vector<entry> entries;
};

listing_cache& listings()
{
    static listing_cache cache;
    return cache;
}

std::shared_ptr<const subkey_list> list_subkeys(const std::string& folder)
{
    // The clock the file system stamps changes with, read before the folder is looked at.
    timespec reading_began{};
    clock_gettime(CLOCK_REALTIME_COARSE, &reading_began);
    struct stat seen;
    if (stat(folder.c_str(), &seen) != 0 || !S_ISDIR(seen.st_mode))
        return nullptr;
    if (auto kept = listings().find(folder, seen))
        return kept;

    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return nullptr;
    folder_listings.fetch_add(1, std::memory_order_relaxed);
    auto found = std::make_shared<subkey_list>();
    while (const dirent* entry = readdir(dir)) {
        const std::string entry_name = entry->d_name;
        if (entry_name == "." || entry_name == "..")
            continue;
        // The entry's type from the listing spares a stat per entry; links and files are no keys.
        if (entry->d_type != DT_DIR && (entry->d_type != DT_UNKNOWN || !is_directory(join(folder, entry_name))))
            continue;
        if (auto name = key_name_of(folder, entry_name))
            found->push_back({*name, *folded_name(*name), join(folder, entry_name)});
    }
    closedir(dir);
    std::sort(found->begin(), found->end(), [](const subkey& a, const subkey& b) {
        return a.folded != b.folded ? a.folded < b.folded : a.name < b.name;
    });
    listings().keep(folder, seen, reading_began, found);
    return found;
}

// The folder of the first subkey in enumeration order that matches `name`.
std::optional<std::string> find_subkey(const std::string& folder, std::string_view name)
{
    const auto wanted = folded_name(name);
    const auto children = list_subkeys(folder);
    if (!wanted || !children)
        return std::nullopt;
    const auto first = std::lower_bound(children->begin(), children->end(), *wanted,
                                        [](const subkey& child, const std::u32string& folded) {
                                            return child.folded < folded;
                                        });
    if (first == children->end() || first->folded != *wanted)
        return std::nullopt;
    return first->folder;
}

std::vector<std::string> split_path(std::string_view path)
{
    std::vector<std::string> names;
    if (path.empty())
        return names;
    size_t start = 0;
    while (true) {
        const size_t end = path.find('\\', start);
        names.emplace_back(path.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }
    return names;
}

std::string hive_folder(const std::string& root, hive tree)
{
    return join(root, tree == hive::local_machine ? "HKEY_LOCAL_MACHINE" : "HKEY_CURRENT_USER");
}

bool make_folders(const std::string& path)
{
    std::string partial;
    size_t start = 0;
    while (start <= path.size()) {
        const size_t end = std::min(path.find('/', start), path.size());
        partial = path.substr(0, end);
        if (!partial.empty() && mkdir(partial.c_str(), 0777) != 0 && errno != EEXIST)
            return false;
        start = end + 1;
    }
    return is_directory_or_link_to_one(path);
}

// Readers see the old file or the new one, never a part of either.
bool replace_file(const std::string& folder, const std::string& name, std::string_view bytes)
{
    return regular_file::replace(join(folder, name), bytes).ok();
}

// ---- values -----------------------------------------------------------------------------------------------------

struct value {
    std::string name;
    value_type type;
    std::string text;
    uint32_t number = 0;
};

bool needs_value_escape(unsigned char byte, size_t)
{
    return byte <= 0x20 || byte == 0x7F || byte == '%';
}

std::optional<uint32_t> parse_dword(std::string_view digits)
{
    if (digits.empty() || digits.size() > 10 || (digits.size() > 1 && digits[0] == '0'))
        return std::nullopt;
    uint64_t number = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return std::nullopt;
        number = number * 10 + static_cast<uint64_t>(c - '0');
    }
    if (number > 0xFFFFFFFFull)
        return std::nullopt;
    return static_cast<uint32_t>(number);
}

bool usable_text(std::string_view text)
{
    return text.find('\0') == std::string_view::npos && utf8::decode(text);
}

// Empty when the file is in order, else what is wrong with it.
std::string parse_values(std::string_view bytes, std::vector<value>& values)
{
    values_files_parsed.fetch_add(1, std::memory_order_relaxed);
    if (!utf8::decode(bytes))
        return "not UTF-8";
    if (bytes.empty() || bytes.back() != '\n')
        return "cut short";
    std::unordered_set<std::u32string> names; // folded
    size_t line_start = 0;
    for (int line_number = 1; line_start < bytes.size(); ++line_number) {
        const size_t line_end = bytes.find('\n', line_start);
        const std::string_view line = bytes.substr(line_start, line_end - line_start);
        line_start = line_end + 1;
        const std::string where = "line " + std::to_string(line_number);
        if (line_number == 1) {
            if (line != values_header)
                return where + ": not a values file";
            continue;
        }
        const size_t first = line.find(' ');
        const size_t second = first == std::string_view::npos ? first : line.find(' ', first + 1);
        if (second == std::string_view::npos || line.find(' ', second + 1) != std::string_view::npos)
            return where + ": expected a type, a name and data";
        const std::string_view type = line.substr(0, first);
        const auto name = unescape_bytes(line.substr(first + 1, second - first - 1));
        const auto data = unescape_bytes(line.substr(second + 1));
        if (!name || !data || !usable_text(*name) || !usable_text(*data))
            return where + ": bad escape or text";
        value entry{*name, value_type::string, {}, 0};
        if (type == "sz") {
            entry.text = *data;
        } else if (type == "dword") {
            const auto number = parse_dword(*data);
            if (!number)
                return where + ": bad number";
            entry.type = value_type::dword;
            entry.number = *number;
        } else {
            return where + ": unknown type";
        }
        if (!names.insert(*folded_name(entry.name)).second)
            return where + ": value named twice";
        values.push_back(std::move(entry));
    }
    return {};
}

std::vector<value> load_values(const std::string& folder)
{
    const std::string path = join(folder, values_file_name);
    std::vector<value> values;
    regular_file::status read;
    const auto bytes = regular_file::read(path, max_values_file_bytes, &read, regular_file::links::refuse);
    if (read.what == regular_file::problem::cannot_open && read.system_error == ENOENT)
        return values;
    const std::string problem = bytes ? parse_values(*bytes, values) : read.message();
    if (!problem.empty()) {
        std::cerr << "Registry store: " << path << " is damaged (" << problem
                  << "); the key reads as one without values\n";
        values.clear();
    }
    return values;
}

std::string format_values(const std::vector<value>& values)
{
    std::string bytes = std::string(values_header) + "\n";
    for (const value& entry : values) {
        bytes += entry.type == value_type::string ? "sz " : "dword ";
        bytes += escape_bytes(entry.name, needs_value_escape) + " ";
        bytes += entry.type == value_type::string ? escape_bytes(entry.text, needs_value_escape)
                                                  : std::to_string(entry.number);
        bytes += "\n";
    }
    return bytes;
}

std::optional<value> find_value(const std::string& folder, std::string_view name)
{
    const auto wanted = folded_name(name);
    if (!wanted)
        return std::nullopt;
    for (value& entry : load_values(folder))
        if (folded_name(entry.name) == *wanted)
            return std::move(entry);
    return std::nullopt;
}

bool store_value(const std::string& folder, value entry)
{
    if (!usable_text(entry.name) || !usable_text(entry.text) || !is_directory_or_link_to_one(folder))
        return false;
    std::vector<value> values = load_values(folder);
    const auto wanted = folded_name(entry.name);
    auto same = std::find_if(values.begin(), values.end(), [&](const value& v) { return folded_name(v.name) == wanted; });
    if (same != values.end()) {
        entry.name = same->name;
        *same = std::move(entry);
    } else {
        values.push_back(std::move(entry));
    }
    return replace_file(folder, values_file_name, format_values(values));
}

} // namespace

std::string root_folder()
{
    if (const char* root = std::getenv("VEXORA_REGISTRY_ROOT"); root && *root)
        return root;
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && config[0] == '/')
        return std::string(config) + "/Orvane/registry";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.config/Orvane/registry";
    return {};
}

work_counts work_so_far()
{
    return {folder_listings.load(std::memory_order_relaxed), values_files_parsed.load(std::memory_order_relaxed),
            names_folded.load(std::memory_order_relaxed)};
}

uint32_t string_value_size(std::string_view text)
{
    std::u32string code_points;
    utf8::decode(text, &code_points);
    return static_cast<uint32_t>((utf16_units(code_points) + 1) * 2);
}

status key::open(hive tree, std::string_view path, key& out)
{
    const std::string root = root_folder();
    if (root.empty())
        return status::failed;
    std::string folder = hive_folder(root, tree);
    if (!is_directory_or_link_to_one(folder))
        return status::not_found;
    for (const std::string& name : split_path(path)) {
        if (!valid_key_name(name))
            return status::not_found;
        const auto child = find_subkey(folder, name);
        if (!child)
            return status::not_found;
        folder = *child;
    }
    out.folder_path = folder;
    return status::ok;
}

status key::create(hive tree, std::string_view path, key& out)
{
    const std::string root = root_folder();
    if (root.empty())
        return status::failed;
    std::string folder = hive_folder(root, tree);
    if (!make_folders(folder))
        return status::failed;
    for (const std::string& name : split_path(path)) {
        if (!valid_key_name(name))
            return status::failed;
        auto child = find_subkey(folder, name);
        if (!child) {
            const std::string made = join(folder, folder_name_for(name));
            if (mkdir(made.c_str(), 0777) != 0 && errno != EEXIST)
                return status::failed;
            if (made.find("%~") != std::string::npos) {
                if (!replace_file(made, long_name_file_name, name))
                    return status::failed;
                // A listing taken while the folder had no name file yet lacks the key: moving the parent's change
                // time makes every process read it again.
                const timespec now[2] = {{0, UTIME_OMIT}, {0, UTIME_NOW}};
                utimensat(AT_FDCWD, folder.c_str(), now, 0);
            }
            child = find_subkey(folder, name);
            if (!child)
                return status::failed;
        }
        folder = *child;
    }
    out.folder_path = folder;
    return status::ok;
}

status key::subkey_count(uint32_t& count) const
{
    count = 0;
    const auto children = list_subkeys(folder_path);
    if (!children)
        return status::failed;
    count = static_cast<uint32_t>(children->size());
    return status::ok;
}

status key::subkey_name(uint32_t index, std::string& name, uint32_t capacity) const
{
    name.clear();
    const auto children = list_subkeys(folder_path);
    if (!children)
        return status::failed;
    if (index >= children->size())
        return status::not_found;
    const std::string& stored = (*children)[index].name;
    std::u32string code_points;
    utf8::decode(stored, &code_points);
    if (utf16_units(code_points) + 1 > capacity)
        return status::more_data;
    name = stored;
    return status::ok;
}

status key::read_string(std::string_view value_name, std::string& text, uint32_t capacity_bytes) const
{
    text.clear();
    const auto found = find_value(folder_path, value_name);
    if (!found)
        return status::not_found;
    if (found->type != value_type::string)
        return status::wrong_type;
    if (string_value_size(found->text) > capacity_bytes)
        return status::more_data;
    text = found->text;
    return status::ok;
}

status key::read_dword(std::string_view value_name, uint32_t& number) const
{
    number = 0;
    const auto found = find_value(folder_path, value_name);
    if (!found)
        return status::not_found;
    if (found->type != value_type::dword)
        return status::wrong_type;
    number = found->number;
    return status::ok;
}

bool key::write_string(std::string_view value_name, std::string_view text) const
{
    return store_value(folder_path, {std::string(value_name), value_type::string, std::string(text), 0});
}

bool key::write_dword(std::string_view value_name, uint32_t number) const
{
    return store_value(folder_path, {std::string(value_name), value_type::dword, {}, number});
}

} // namespace registry_store
