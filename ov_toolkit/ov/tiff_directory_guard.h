#pragma once

#include <QByteArray>

#include <cstdint>
#include <functional>
#include <vector>

namespace ov {

/// One change the guard makes: two bytes at `offset` of the file.
struct tiff_patch {
    uint64_t offset = 0;
    char bytes[2] = {};
};

/// FreeImage's TIFF reader holds on to the ICC profile of the first directory while it reads that
/// directory's EXIF and GPS sub-directories, which frees the profile's storage: a TIFF with both reads freed
/// memory. In such a file (classic or big TIFF) the changes returned give the EXIF and GPS pointer entries of
/// the first directory a type no reader accepts, so they are skipped; the image's tags come from ExifTool
/// anyway. `read(at, n, out)` fills `out` with the n bytes at offset `at` of the `size` bytes, or returns
/// false. Nothing for any other file. Any bytes are safe to pass.
std::vector<tiff_patch> tiff_sub_directory_patches(uint64_t size,
                                                   const std::function<bool(uint64_t, size_t, char*)>& read);

/// The same changes made in the bytes of a whole file; returns whether anything was changed.
bool hide_tiff_sub_directories(QByteArray& bytes);

} // namespace ov
