#pragma once

#include <QString>
#include <QStringList>

namespace ov {

/// The 42 camera RAW name patterns ("*.3fr" … "*.x3f"), lower case; one shared list built on first use.
const QStringList& raw_image_filters();
/// The 48 name patterns of the other loadable image files, for the open dialog; one shared list.
const QStringList& open_image_filters();
/// The save dialog's filter text, "JPEG(*.jpg *.jpeg);;PNG(*.png);;…"; the PNG entry only with `include_png`.
QString save_image_filters(bool include_png);
/// The file counts as camera RAW: its suffix, lower-cased, is one of the RAW patterns.
bool is_raw_file_name(const QString& file_name);

} // namespace ov
