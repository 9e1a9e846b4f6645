#pragma once

#include <span>
#include <string_view>

class QString;

namespace ov {

/// ExifTool's names of the tags that are never written back into a saved file (9,844 ASCII names, strictly
/// ascending by bytes), in constant storage with their lengths. Built from resources/exiftool_tag_names.txt.
/// Any thread.
std::span<const std::string_view> exiftool_tag_names();

/// True when writing `key` would make ExifTool act on the file system or read another file (links, renames,
/// moves, permissions, ownership, geotagging from a log file), whatever its case, group prefix or "#".
/// Any thread.
bool is_file_system_pseudo_tag(const QString& key);

/// True when `key` names every tag ("All", "XMP:All", "all#", "EXIF:ALL", …): whatever its case, group
/// prefixes or "#". Any thread.
bool is_every_tag_name(const QString& key);

} // namespace ov
