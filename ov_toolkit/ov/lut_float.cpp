#include "ov/lut_float.h"

#include "ov/exception.h"

#include <new>

namespace ov {

void lut_float::aligned_pixels::allocate(size_t n)
{
    // 32 spare bytes: the first 16-byte boundary after the start lies 1 to 16 bytes in, and 16 remain behind.
    std::unique_ptr<uint8_t[]> fresh(new (std::nothrow) uint8_t[n * 4 + 32]);
    if (!fresh)
        throw_bad_alloc();
    const auto start = reinterpret_cast<uintptr_t>(fresh.get());
    pixels = reinterpret_cast<uint32_t*>((start + 16) & ~uintptr_t(15));
    raw = std::move(fresh);
    count = n;
}

void lut_float::aligned_pixels::release()
{
    raw.reset();
    pixels = nullptr;
    count = 0;
}

} // namespace ov
