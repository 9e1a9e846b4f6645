#pragma once

#include <QByteArray>

namespace ov {

/// FreeImage's TIFF reader holds on to the ICC profile of the first directory while it reads that
/// directory's EXIF and GPS sub-directories, which frees the profile's storage: a TIFF with both reads freed
/// memory. In such a file (classic or big TIFF) this gives the EXIF and GPS pointer entries of the first
/// directory a type no reader accepts, so they are skipped; the image's tags come from ExifTool anyway.
/// Returns whether anything was changed. Any byte string is safe to pass.
bool hide_tiff_sub_directories(QByteArray& bytes);

} // namespace ov
