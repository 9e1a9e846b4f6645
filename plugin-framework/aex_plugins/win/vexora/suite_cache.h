#pragma once

#include "after_effects/effect_api.h"

#include <string>
#include <vector>

namespace ov1 {

/// The suites one command uses: each acquired from the host by name and version the first time the command asks
/// for it, and all released when the cache goes out of scope (also when a handler throws). A suite the host
/// does not give throws the integer PF_Err_BAD_CALLBACK_PARAM, which the entry point returns.
class suite_cache {
public:
    explicit suite_cache(const PF_InData* in_data) : basic(in_data != nullptr ? in_data->pica_basicP : nullptr) {}
    suite_cache(const suite_cache&) = delete;
    suite_cache& operator=(const suite_cache&) = delete;
    ~suite_cache() { release_all(); }

    template <typename Suite>
    const Suite& get(const char* name, int32_t version)
    {
        const void* suite = find(name, version);
        if (suite == nullptr)
            throw static_cast<PF_Err>(PF_Err_BAD_CALLBACK_PARAM);
        return *static_cast<const Suite*>(suite);
    }

    /// The suite, or null when the host does not give it (nothing thrown).
    template <typename Suite>
    const Suite* try_get(const char* name, int32_t version)
    {
        return static_cast<const Suite*>(find(name, version));
    }

    /// Releases every suite acquired so far; answers false when the host refused a release.
    bool release_all();

private:
    const void* find(const char* name, int32_t version);

    struct held {
        std::string name;
        int32_t version;
        const void* suite;
    };
    SPBasicSuite* basic;
    std::vector<held> suites;
};

} // namespace ov1
