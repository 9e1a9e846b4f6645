#pragma once

#include "framework/hash_id.h"

#include <string>

namespace ov1 {

/// The root of the framework's object interfaces (component, host, parameter, view, LUT exporter).
class iobject {
public:
    virtual ~iobject() = default;

    /// Asks the object for one of the names it answers (a class name, compared by hash_id). On a match stores the
    /// object, as that class, in *out and answers true; otherwise stores null in *out (when `out` is given) and
    /// answers false. A null `out` always answers false.
    virtual bool query_interface(const std::string& name, void** out) = 0;
};

/// The common body of query_interface for a class answering one name: `self` is the object as that class.
inline bool answer_interface(const std::string& name, uint32_t answered_id, void* self, void** out)
{
    if (out == nullptr)
        return false;
    const bool match = hash_id(name) == answered_id;
    *out = match ? self : nullptr;
    return match;
}

} // namespace ov1
