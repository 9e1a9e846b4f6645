/*
 * Maps anonymous memory for large blocks and unmaps it when their owner lets go.
 */
#include "framework/fresh_memory.h"

#include "memory/huge_pages.h"

#include <sys/mman.h>

#include <new>

namespace ov1 {

void fresh_block_release::operator()(uint8_t* data) const
{
    if (data != nullptr)
        munmap(data, bytes);
}

fresh_block make_fresh_block(size_t bytes)
{
    // mmap refuses a length of 0, so an empty request still gets a valid block.
    const size_t length = bytes == 0 ? 1 : bytes;
    void* data = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (data == MAP_FAILED)
        throw std::bad_alloc();
    huge_pages::advise(data, length);
    return fresh_block(static_cast<uint8_t*>(data), fresh_block_release{length});
}

} // namespace ov1
