#pragma once

#include <FreeImage.h>

#include <QByteArray>

#include <cstddef>
#include <cstdint>

namespace ov {

/// Whether the header of an OpenEXR file (each part's header, for a multi-part file) lies whole inside
/// `bytes`: every attribute's name, type, size and value, and the empty name that ends the header. FreeImage's
/// stream does not tell OpenEXR where the data ends, so a header that runs past it is read on for ever; such
/// bytes must not reach FreeImage's EXR reader. False too for a header whose values OpenEXR would read at other
/// lengths than the ones stated (a channel list that ends elsewhere, a number of the wrong size), from which it
/// would read on at the wrong place. Any byte string is safe to pass; false for one that is no EXR.
bool exr_headers_within(const QByteArray& bytes);

/// Bytes in memory for FreeImage to read through `zero_tail_io`. The caller keeps the bytes.
struct zero_tail_stream {
    const uint8_t* data = nullptr;
    size_t size = 0;
    size_t at = 0;
};

/// FreeImage I/O over a zero_tail_stream whose reads past the end give zero bytes (the first 64 KiB of what
/// is asked there), where FreeImage's memory stream leaves the reader's buffer as it was. OpenEXR reads names
/// and lists up to an ending zero and does not see the end of the data: a damaged file whose header passed
/// `exr_headers_within` can still lead it past the end, and the zeros end its header there. Reads only.
FreeImageIO zero_tail_io();

/// Zeros behind the `got` bytes a read left in `buffer` of the `wanted`, as zero_tail_io gives them: the first
/// 64 KiB past the end of the data.
void zero_short_read(void* buffer, size_t got, size_t wanted);

} // namespace ov
