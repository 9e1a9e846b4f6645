/*
 * Searches the suites already held, asks the host only on a miss, and gives everything back in
 * reverse order of acquisition.
 */
#include "suite_cache.h"

namespace ov1 {

const void* suite_cache::find(const char* name, int32_t version)
{
    for (const held& h : suites)
        if (h.version == version && h.name == name)
            return h.suite;
    if (basic == nullptr || basic->AcquireSuite == nullptr)
        return nullptr;
    const void* suite = nullptr;
    if (basic->AcquireSuite(name, version, &suite) != 0 || suite == nullptr)
        return nullptr;
    // Only successes are kept, so a suite the host refused is asked for again at the next call.
    suites.push_back({name, version, suite});
    return suite;
}

bool suite_cache::release_all()
{
    bool released = true;
    for (auto it = suites.rbegin(); it != suites.rend(); ++it)
        if (basic->ReleaseSuite == nullptr || basic->ReleaseSuite(it->name.c_str(), it->version) != 0)
            released = false;
    suites.clear();
    return released;
}

} // namespace ov1
