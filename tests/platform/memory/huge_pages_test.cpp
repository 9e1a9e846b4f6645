#include "memory/huge_pages.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

// Blocks start on a 2 MiB boundary and hold what was asked, every byte writable; nothing is given for no bytes
// or for more than can be counted.
TEST(huge_pages, blocks_are_aligned_whole_and_refused_when_absurd)
{
    for (const size_t bytes : {size_t(1), size_t(2) << 20, (size_t(2) << 20) + 1, size_t(5) << 20}) {
        void* block = huge_pages::allocate(bytes);
        ASSERT_NE(block, nullptr) << bytes;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % (uintptr_t(2) << 20), 0u) << bytes;
        std::memset(block, 0x5A, bytes);
        EXPECT_EQ(static_cast<const unsigned char*>(block)[bytes - 1], 0x5A);
        std::free(block);
    }
    EXPECT_EQ(huge_pages::allocate(0), nullptr);
    EXPECT_EQ(huge_pages::allocate(SIZE_MAX), nullptr);
    EXPECT_EQ(huge_pages::allocate(SIZE_MAX - (size_t(1) << 20)), nullptr);
}
