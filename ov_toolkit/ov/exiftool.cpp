#include "ov/exiftool.h"

namespace ov::exiftool {

// Until the ExifTool bridge is in place, loading goes through this call and sees no tags.
exif_tag_map read_tags(QString, bool, bool)
{
    return {};
}

} // namespace ov::exiftool
