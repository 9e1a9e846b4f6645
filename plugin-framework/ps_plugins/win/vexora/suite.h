#pragma once

#include "photoshop/filter_api.h"

namespace ov1 {

/// A host suite acquired through the basic suite for the life of this object, released once at its end. Null
/// (with the host's code in `error`) when there is no basic suite or the host refuses it.
template <typename Suite>
class acquired_suite {
public:
    acquired_suite(SPBasicSuite* basic, const char* name, int32_t version) : basic(basic), name(name), version(version)
    {
        if (basic == nullptr || basic->AcquireSuite == nullptr) {
            error = ps_error_host_insufficient;
            return;
        }
        const void* found = nullptr;
        error = basic->AcquireSuite(name, version, &found);
        if (error == 0 && found != nullptr)
            suite = static_cast<const Suite*>(found);
        else if (error == 0)
            error = ps_error_host_insufficient;
        // A refusal that still handed something out is not ours to release.
    }
    ~acquired_suite()
    {
        if (suite != nullptr)
            basic->ReleaseSuite(name, version);
    }
    acquired_suite(const acquired_suite&) = delete;
    acquired_suite& operator=(const acquired_suite&) = delete;

    const Suite* operator->() const { return suite; }
    explicit operator bool() const { return suite != nullptr; }

    SPErr error = 0;

private:
    SPBasicSuite* basic;
    const char* name;
    int32_t version;
    const Suite* suite = nullptr;
};

} // namespace ov1
