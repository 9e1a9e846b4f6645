#pragma once

#include "after_effects/effect_api.h"
#include "aex_host_interface.h"

#include <cstdint>
#include <cstring>

namespace ov1 {

/// A lock of a sequence-data handle through the host's handle suite, undone when it goes out of scope.
class handle_lock {
public:
    handle_lock(const PF_HandleSuite2& suite, PF_Handle handle)
        : suite(suite), handle(handle), address(handle != nullptr ? suite.host_lock_handle(handle) : nullptr)
    {
    }
    handle_lock(const handle_lock&) = delete;
    handle_lock& operator=(const handle_lock&) = delete;
    ~handle_lock() { unlock(); }

    void* get() const { return address; }
    void unlock()
    {
        if (handle != nullptr)
            suite.host_unlock_handle(handle);
        handle = nullptr;
        address = nullptr;
    }

private:
    const PF_HandleSuite2& suite;
    PF_Handle handle;
    void* address;
};

/// The header of a sequence-data block the host gives back, copied out, when the block is large enough to hold
/// it (and `with_state`: its state too); the host's block may come from a damaged project.
inline bool read_sequence_header(const PF_HandleSuite2& suite, PF_Handle handle, const void* block,
                                 aex_sequence_header& header, bool with_state)
{
    if (block == nullptr)
        return false;
    const uint64_t size = suite.host_get_handle_size(handle);
    if (size < sizeof header)
        return false;
    std::memcpy(&header, block, sizeof header);
    return !with_state || header.state_size <= size - sizeof header;
}

} // namespace ov1
