#pragma once

#include <cstdint>

namespace ov {

/// Sets `count` one-byte pixels from `row` on to `value`: single bytes up to the first 16-byte boundary,
/// then whole aligned 16-byte blocks with non-temporal stores, then single bytes; nothing past the last
/// pixel is written. The stores are fenced before it returns. Any thread, on its own row.
void fill_row_1_sse2(uint8_t* row, int64_t count, uint8_t value);
/// The same for four-byte pixels holding the word `value` (memory order of the word's bytes, low first).
void fill_row_4_sse2(uint8_t* row, int64_t count, uint32_t value);

} // namespace ov
