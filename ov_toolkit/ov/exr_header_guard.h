#pragma once

#include <QByteArray>

namespace ov {

/// Whether the header of an OpenEXR file (each part's header, for a multi-part file) lies whole inside
/// `bytes`: every attribute's name, type, size and value, and the empty name that ends the header. FreeImage's
/// stream does not tell OpenEXR where the data ends, so a header that runs past it is read on for ever; such
/// bytes must not reach FreeImage's EXR reader. Any byte string is safe to pass; false for one that is no EXR.
bool exr_headers_within(const QByteArray& bytes);

} // namespace ov
