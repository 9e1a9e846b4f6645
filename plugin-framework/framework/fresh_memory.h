#pragma once

// Large blocks that the pixel paths fill once: backed by 2 MiB pages where the system allows them. Fresh memory
// first written in 4 KiB pages costs about a millisecond per megabyte in page faults, several times less in
// 2 MiB ones, and its release is cheaper too.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace ov1 {

/// Asks for 2 MiB pages behind the whole 2 MiB pages inside [data, data + bytes). Call it before the block is
/// first written. Only advice: refused or ignored where the system does not offer it.
void advise_huge_pages(void* data, size_t bytes);

struct free_deleter {
    void operator()(void* p) const { std::free(p); }
};

/// A zero-filled block from calloc.
using fresh_block = std::unique_ptr<uint8_t[], free_deleter>;

/// `bytes` zero-filled bytes (calloc: a large block comes from the system untouched), advised as above. Throws
/// std::bad_alloc when memory runs out.
fresh_block make_fresh_block(size_t bytes);

} // namespace ov1
