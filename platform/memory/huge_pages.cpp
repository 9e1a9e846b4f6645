#include "memory/huge_pages.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>

namespace huge_pages {

namespace {
constexpr size_t huge_page = size_t(2) << 20;
}

void advise(void* data, size_t bytes)
{
    const uintptr_t begin = (reinterpret_cast<uintptr_t>(data) + huge_page - 1) & ~uintptr_t(huge_page - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(data) + bytes) & ~uintptr_t(huge_page - 1);
    // Smaller blocks come from the heap, where they share pages with others: only whole 2 MiB pages are advised.
    if (data != nullptr && end > begin)
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

void* allocate(size_t bytes)
{
    if (bytes == 0 || bytes > SIZE_MAX - huge_page)
        return nullptr;
    const size_t whole = (bytes + huge_page - 1) / huge_page * huge_page;
    void* block = std::aligned_alloc(huge_page, whole);
    // Before anything touches it.
    if (block != nullptr)
        advise(block, whole);
    return block;
}

} // namespace huge_pages
