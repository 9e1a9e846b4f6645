#pragma once

#include <QImage>
#include <QSize>

#include <memory>

namespace ov {

/// Shows the modal "Out Of Memory while creating an image." box with the given size; returns when closed.
/// GUI thread only.
void report_out_of_memory(QSize size);

/// A cleared QImage of the given size and format behind a shared pointer. When it cannot be allocated for a
/// non-empty size the out-of-memory box is shown and the returned image is null. `cleared` false leaves the
/// pixels as allocated, for a caller that writes every one of them.
std::shared_ptr<QImage> make_qimage(QSize size, QImage::Format format, bool cleared = true);

} // namespace ov
