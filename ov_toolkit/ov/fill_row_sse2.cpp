#include "ov/fill_row.h"

#include <emmintrin.h>

#include <cstring>

namespace ov {

namespace {

// Pixels of `bytes` bytes before `row` reaches a 16-byte boundary; all of them when it never does.
int64_t head_of(const uint8_t* row, int64_t count, int bytes)
{
    const auto misalignment = int64_t(reinterpret_cast<uintptr_t>(row) & 15u);
    if (misalignment == 0)
        return 0;
    const int64_t gap = 16 - misalignment;
    if (gap % bytes != 0)
        return count;
    return gap / bytes < count ? gap / bytes : count;
}

template <typename Pixel>
void fill_row(uint8_t* row, int64_t count, Pixel value, __m128i block)
{
    constexpr int bytes = int(sizeof(Pixel));
    const int64_t head = head_of(row, count, bytes);
    for (int64_t i = 0; i < head; ++i)
        std::memcpy(row + i * bytes, &value, bytes);
    uint8_t* aligned = row + head * bytes;
    const int64_t blocks = (count - head) * bytes / 16;
    // The filled picture is not read back soon: streaming stores keep it out of the caches.
    for (int64_t i = 0; i < blocks; ++i)
        _mm_stream_si128(reinterpret_cast<__m128i*>(aligned + i * 16), block);
    for (int64_t i = head + blocks * 16 / bytes; i < count; ++i)
        std::memcpy(row + i * bytes, &value, bytes);
    // Streaming stores are weakly ordered: they must be visible before the band reports itself done.
    _mm_sfence();
}

} // namespace

void fill_row_1_sse2(uint8_t* row, int64_t count, uint8_t value)
{
    fill_row(row, count, value, _mm_set1_epi8(char(value)));
}

void fill_row_4_sse2(uint8_t* row, int64_t count, uint32_t value)
{
    fill_row(row, count, value, _mm_set1_epi32(int(value)));
}

} // namespace ov
