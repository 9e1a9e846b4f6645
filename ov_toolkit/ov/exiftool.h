#pragma once

#include <QMap>
#include <QString>

/// ExifTool tag name to its readable value text, kept with every image.
using exif_tag_map = QMap<QString, QString>;

namespace ov::exiftool {

/// The file's tags as ExifTool reads them; an empty map when no answer came. Blocks the calling thread.
exif_tag_map read_tags(QString file_name, bool group_names, bool debug_print);

} // namespace ov::exiftool
