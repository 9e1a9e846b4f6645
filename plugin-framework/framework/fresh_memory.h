#pragma once

// Large blocks that the pixel paths fill once: backed by 2 MiB pages where the system allows them. Fresh memory
// first written in 4 KiB pages costs about a millisecond per megabyte in page faults, several times less in
// 2 MiB ones, and its release is cheaper too.
#include <cstddef>
#include <cstdint>
#include <memory>

namespace ov1 {

/// Asks for 2 MiB pages behind the whole 2 MiB pages inside [data, data + bytes). Call it before the block is
/// first written. Only advice: refused or ignored where the system does not offer it.
void advise_huge_pages(void* data, size_t bytes);

/// Gives a block of make_fresh_block back to the system.
struct fresh_block_release {
    size_t bytes = 0;
    void operator()(uint8_t* data) const;
};

/// A zero-filled block straight from the system.
using fresh_block = std::unique_ptr<uint8_t[], fresh_block_release>;

/// `bytes` zero-filled bytes that nothing has touched yet, advised as above: their pages are first touched by
/// whichever thread first writes them (a heap block of this size would be cleared here, on the calling thread).
/// Throws std::bad_alloc when memory runs out.
fresh_block make_fresh_block(size_t bytes);

} // namespace ov1
