#pragma once

// Large blocks that the pixel paths fill once, straight from the system and advised 2 MiB pages
// (memory/huge_pages.h), whose release is cheaper too.
#include <cstddef>
#include <cstdint>
#include <memory>

namespace ov1 {

/// Gives a block of make_fresh_block back to the system.
struct fresh_block_release {
    size_t bytes = 0;
    void operator()(uint8_t* data) const;
};

/// A zero-filled block straight from the system.
using fresh_block = std::unique_ptr<uint8_t[], fresh_block_release>;

/// `bytes` zero-filled bytes that nothing has touched yet, advised 2 MiB pages: their pages are first touched by
/// whichever thread first writes them (a heap block of this size would be cleared here, on the calling thread).
/// Throws std::bad_alloc when memory runs out.
fresh_block make_fresh_block(size_t bytes);

} // namespace ov1
