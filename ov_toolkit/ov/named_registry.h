#pragma once

#include <string>
#include <vector>

namespace ov {

/// Process-wide named flags, each call under the registry's own mutex. Any thread.
namespace named_flags {
/// Sets the flag; a name already present keeps its entry.
void set(const std::string& name);
void clear(const std::string& name);
/// The stored value, false when the name is not present.
bool test(const std::string& name);
} // namespace named_flags

/// Process-wide map from an image name to a resource path. Any thread.
namespace named_images {
/// Stores the path; a name already present keeps its old entry.
void insert(const std::string& name, const std::string& path);
} // namespace named_images

/// The text stored under `name` in the named-image map, or `default_value` when nothing is stored.
std::string named_string(const std::string& name, const std::string& default_value);

/// The process-wide integer setting stored under `name` ("custom_core_count": the stripe count of threaded
/// image work), or `default_value` when nothing is stored. Any thread.
int named_int(const std::string& name, int default_value);
/// Stores or replaces an integer setting; the program itself stores none, tests do. Any thread.
void set_named_int(const std::string& name, int value);
/// Removes an integer setting, so named_int() gives its default again. Any thread.
void erase_named_int(const std::string& name);

/// Takes over the source's storage and leaves the source empty.
template <typename T>
void move_pointer_vector(std::vector<T*>& destination, std::vector<T*>& source)
{
    destination = std::move(source);
    source.clear();
}

/// Empties a vector of pointers without deleting what they point to.
template <typename T>
void clear_pointer_vector(std::vector<T*>& list)
{
    list.clear();
}

} // namespace ov
