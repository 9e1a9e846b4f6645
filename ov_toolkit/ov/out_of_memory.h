#pragma once

#include <QImage>
#include <QSize>

#include <cstdint>
#include <memory>

namespace ov {

/// Shows the modal "Out Of Memory while creating an image." box with the given size; returns when closed.
/// GUI thread only.
void report_out_of_memory(QSize size);

/// Whether a picture of `width` × `height` pixels of `bytes_per_pixel` bytes each can be held: at most
/// 2^31 − 1 pixels, and its bytes no more than the machine's physical memory. Readers ask this with the size
/// a file's header claims, before they allocate anything. Any thread.
bool image_fits_in_memory(int64_t width, int64_t height, int64_t bytes_per_pixel);

/// Decodes a picture file through Qt's readers. A picture whose header claims a size that cannot be held as
/// 32-bit pixels in one QImage is refused with the out-of-memory box before anything is decoded; that, and a
/// file that does not decode, give a null image. GUI thread (the box).
QImage read_image_file(const QString& file_name);

/// A cleared QImage of the given size and format behind a shared pointer. When it cannot be allocated for a
/// non-empty size the out-of-memory box is shown and the returned image is null. `cleared` false leaves the
/// pixels as allocated, for a caller that writes every one of them.
std::shared_ptr<QImage> make_qimage(QSize size, QImage::Format format, bool cleared = true);

} // namespace ov
