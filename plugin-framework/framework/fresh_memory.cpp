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

void fresh_block_release::operator()(uint8_t* data) const
{
    if (data != nullptr)
        munmap(data, bytes);
}

fresh_block make_fresh_block(size_t bytes)
{
    const size_t length = bytes == 0 ? 1 : bytes;
    void* data = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (data == MAP_FAILED)
        throw std::bad_alloc();
    advise_huge_pages(data, length);
    return fresh_block(static_cast<uint8_t*>(data), fresh_block_release{length});
}

} // namespace ov1
