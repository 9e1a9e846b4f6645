#pragma once

// Large blocks written whole soon after they are made (pictures, tables, pixel buffers): fresh memory first written
// in 4 KiB pages costs about a millisecond per megabyte in page faults, several times less in 2 MiB ones. The
// contents are the same either way; where the system offers no huge pages the advice only costs the call.

#include <cstddef>

namespace huge_pages {

/// Asks for 2 MiB pages behind the whole 2 MiB pages inside [data, data + bytes). Call it before the block is
/// first written. Only advice: refused or ignored where the system does not offer it. Any thread.
void advise(void* data, size_t bytes);

/// Uninitialised memory for at least `bytes`, aligned to 2 MiB and advised as above. Null when the memory cannot be
/// had; release with std::free. Any thread.
void* allocate(size_t bytes);

} // namespace huge_pages
