/*
 * Keeps three process-wide maps, from names to flags, strings and integers, each paired with its
 * own mutex. The public functions fetch their map through an accessor and hold its mutex for one
 * operation only, so a test followed by a set is two separate steps between which another thread
 * may act.
 */
#include "ov/named_registry.h"

#include <map>
#include <mutex>

namespace ov {

namespace {

template <typename Value>
struct registry {
    std::mutex mutex;
    std::map<std::string, Value> entries;
};

registry<bool>& flags()
{
    // Built on the first call, and the language makes that construction thread-safe, so static
    // initialisers elsewhere can use the registry already.
    static registry<bool> r;
    return r;
}

registry<std::string>& images()
{
    static registry<std::string> r;
    return r;
}

registry<int>& ints()
{
    static registry<int> r;
    return r;
}

template <typename Value>
Value lookup(registry<Value>& r, const std::string& name, const Value& default_value)
{
    std::lock_guard lock(r.mutex);
    const auto it = r.entries.find(name);
    // Copied out while the lock is held, so the result stays valid when another thread erases the
    // entry.
    return it == r.entries.end() ? default_value : it->second;
}

} // namespace

void named_flags::set(const std::string& name)
{
    auto& r = flags();
    std::lock_guard lock(r.mutex);
    r.entries.emplace(name, true);
}

void named_flags::clear(const std::string& name)
{
    auto& r = flags();
    std::lock_guard lock(r.mutex);
    r.entries.erase(name);
}

bool named_flags::test(const std::string& name)
{
    return lookup(flags(), name, false);
}

void named_images::insert(const std::string& name, const std::string& path)
{
    auto& r = images();
    std::lock_guard lock(r.mutex);
    r.entries.emplace(name, path);
}

std::string named_string(const std::string& name, const std::string& default_value)
{
    return lookup(images(), name, default_value);
}

int named_int(const std::string& name, int default_value)
{
    return lookup(ints(), name, default_value);
}

void set_named_int(const std::string& name, int value)
{
    auto& r = ints();
    std::lock_guard lock(r.mutex);
    r.entries[name] = value;
}

void erase_named_int(const std::string& name)
{
    auto& r = ints();
    std::lock_guard lock(r.mutex);
    r.entries.erase(name);
}

} // namespace ov
