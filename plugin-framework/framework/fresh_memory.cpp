#include "framework/fresh_memory.h"

#include <sys/mman.h>

#include <new>

namespace ov1 {

void advise_huge_pages(void* data, size_t bytes)
{
    constexpr uintptr_t huge_page = uintptr_t(2) << 20;
    const uintptr_t begin = (reinterpret_cast<uintptr_t>(data) + huge_page - 1) & ~(huge_page - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(data) + bytes) & ~(huge_page - 1);
    // Smaller blocks come from the heap, where they share pages with others: only whole 2 MiB pages are advised.
    if (data != nullptr && end > begin)
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

fresh_block make_fresh_block(size_t bytes)
{
    fresh_block block(static_cast<uint8_t*>(std::calloc(bytes == 0 ? 1 : bytes, 1)));
    if (!block)
        throw std::bad_alloc();
    advise_huge_pages(block.get(), bytes);
    return block;
}

} // namespace ov1
