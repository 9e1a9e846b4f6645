#include "ov/huge_pages.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>

namespace ov {

void* allocate_huge_pages(size_t bytes)
{
    constexpr size_t huge_page = size_t(2) << 20;
    if (bytes == 0 || bytes > SIZE_MAX - huge_page)
        return nullptr;
    const size_t whole = (bytes + huge_page - 1) / huge_page * huge_page;
    void* block = std::aligned_alloc(huge_page, whole);
    // Before anything touches it; where the system offers no huge pages this only costs the call.
    if (block != nullptr)
        madvise(block, whole, MADV_HUGEPAGE);
    return block;
}

} // namespace ov
