#pragma once

#include <QString>
#include <QStringList>

#include <files/regular_file.h>

#include <cstdint>

namespace ov {

/// The 42 camera RAW name patterns ("*.3fr" … "*.x3f"), lower case; one shared list built on first use.
const QStringList& raw_image_filters();
/// The 48 name patterns of the other loadable image files, for the open dialog; one shared list.
const QStringList& open_image_filters();
/// The save dialog's filter text, "JPEG(*.jpg *.jpeg);;PNG(*.png);;…"; the PNG entry only with `include_png`.
QString save_image_filters(bool include_png);
/// The file counts as camera RAW: its suffix, lower-cased, is one of the RAW patterns.
bool is_raw_file_name(const QString& file_name);

/// The most bytes a picture file may have: the machine's physical memory (1 TiB when it cannot be told). No
/// real picture comes near it, and a larger file could never be shown. Any thread.
uint64_t picture_file_limit();

/// Opens a picture file that outside data names (a setting, the command line, a drop, a dialog) before anything
/// else touches it, without blocking on a FIFO or a device: a regular file of at most `picture_file_limit()`
/// bytes (links followed). Returns the descriptor, which the caller closes, or -1 with `why` set; "Can't load
/// <name>. It is <why>." goes to std::cerr unless the file could not be opened at all (a missing file is
/// no picture without a word, as it always was). Any thread.
int open_picture_file(const QString& file_name, regular_file::status& why);

} // namespace ov
