#pragma once

#include <cstddef>

namespace ov {

/// Uninitialised memory for at least `bytes`, aligned to 2 MiB and offered transparent huge pages: a large block
/// written whole soon after (a picture, a table) is first touched several times faster than in 4 KiB pages. The
/// contents are the same either way. Null when the memory cannot be had; release with std::free. Any thread.
void* allocate_huge_pages(size_t bytes);

} // namespace ov
