#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The registry as our programs use it, kept in files: each key is a folder below a root folder, each key's values
// one file in it. Key and value names match case-insensitively and are reported as stored; strings are UTF-8.
// Position-independent and free of Qt: it goes into the plug-ins and the installer alike.
namespace registry_store {

/// The two trees a key path starts from.
enum class hive { local_machine, current_user };

/// The value types the store keeps (numbered as the registry numbers them).
enum class value_type : uint32_t { string = 1, dword = 4 };

/// Outcome of a store call.
enum class status {
    ok,
    not_found,  ///< no such key or value; for subkey enumeration, an index past the last subkey
    more_data,  ///< the caller's capacity is too small for the name or value
    wrong_type, ///< the value exists with another type
    failed,     ///< the file system refused, no root folder can be named, or a name is not allowed
};

/// Longest key name, in UTF-16 code units as the registry counts them.
constexpr size_t max_key_name_units = 255;

/// The folder holding every hive: $VEXORA_REGISTRY_ROOT, else $XDG_CONFIG_HOME/Orvane/registry, else
/// $HOME/.config/Orvane/registry (a relative $XDG_CONFIG_HOME is ignored); empty when none is set. Read at every
/// call, so a test may switch roots.
std::string root_folder();

/// What the store has done since the process began, for tests that bound its work: folders listed from the disk
/// (a listing kept while its folder is unchanged is not counted again), values files parsed, and names brought to
/// one letter case to be compared. Counted on any thread, at the cost of one relaxed atomic addition each.
struct work_counts {
    uint64_t folder_listings = 0;
    uint64_t values_files_parsed = 0;
    uint64_t names_folded = 0;
};
work_counts work_so_far();

/// Size of `text` as the registry counts a string value: UTF-16 code units plus the terminating zero, times 2.
/// `text` must be valid UTF-8.
uint32_t string_value_size(std::string_view text);

/// An open key: a handle on one key folder. Copyable; it stays usable as long as the folder exists. Calls on
/// different keys may run on different threads; writes to one key from several threads or processes each replace
/// the values file whole, so none is ever seen half-written (the last write wins).
class key {
public:
    /// Opens an existing key. `path` names subkeys from the hive down, separated by '\\' ("SOFTWARE\\Adobe");
    /// an empty path opens the hive itself. Every name is matched case-insensitively (Unicode simple case
    /// folding); of two stored spellings the first in enumeration order wins. not_found when a key is missing or
    /// a name is empty, too long or not UTF-8; failed when no root folder can be named.
    static status open(hive tree, std::string_view path, key& out);

    /// Opens the key, creating it and every missing key above it (and the root folder) first. failed for an
    /// empty, over-long (more than max_key_name_units) or non-UTF-8 name, or when the file system refuses.
    static status create(hive tree, std::string_view path, key& out);

    /// Number of direct subkeys.
    status subkey_count(uint32_t& count) const;

    /// Name, as stored, of subkey `index` in enumeration order (names compared case-insensitively, then byte by
    /// byte). `capacity` counts UTF-16 code units including the terminating zero, as the registry's caller
    /// buffer does: a name of n units needs n + 1. more_data (and `name` emptied) when it does not fit;
    /// not_found past the last subkey.
    status subkey_name(uint32_t index, std::string& name, uint32_t capacity) const;

    /// Reads a string value whose size (string_value_size) is at most `capacity_bytes`. On any failure the text
    /// is emptied: not_found when the value is missing, wrong_type for a value of another type, more_data when
    /// it is too long. A damaged values file reads as a key without values (and says so on std::cerr).
    status read_string(std::string_view value_name, std::string& text, uint32_t capacity_bytes) const;

    /// Reads a 32-bit value; `number` is 0 on any failure (same results as read_string, without more_data).
    status read_dword(std::string_view value_name, uint32_t& number) const;

    /// Sets a string value (creating it, or replacing any value of that name and keeping the stored spelling).
    /// False when the name or text is not UTF-8 or holds a zero byte, or when the file cannot be written.
    bool write_string(std::string_view value_name, std::string_view text) const;

    /// Sets a 32-bit value, as write_string does.
    bool write_dword(std::string_view value_name, uint32_t number) const;

    /// The key's folder (for tests and diagnostics).
    const std::string& folder() const { return folder_path; }

private:
    std::string folder_path;
};

} // namespace registry_store
