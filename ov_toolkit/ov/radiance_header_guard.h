#pragma once

#include <QByteArray>

namespace ov {

/// The longest header line that FreeImage's Radiance (.hdr) reader takes safely. It reads lines into buffers of
/// 256 bytes and gives up on longer ones, but a comment line just short of that overruns a copy inside it, and
/// the C library then ends the process.
constexpr int radiance_longest_header_line = 250;

/// Whether the Radiance header at the start of `head` (a file's first bytes) may go to FreeImage: it ends with
/// its empty line inside `head`, and no line of it, nor the size line behind it, is longer than
/// radiance_longest_header_line (its line end not counted). Real headers are a few short lines.
bool radiance_header_lines_fit(const QByteArray& head);

} // namespace ov
