#pragma once

#include "ov/exiftool.h"
#include "ov/image_crossbreed.h"
#include "ov/image_simple.h"

#include <QString>

#include <functional>
#include <string>

namespace ov {

/// The tags saving hands to the tag filter: a copy of `own_tags` when `copy_metadata` (else none) less the
/// tags of the source file's pixel layout (size, photometric interpretation, planes, predictor, tiles, ...,
/// which the pixel writer sets for the written file), without "Orientation" and with "Orientation#" = "1" when
/// `reset_orientation`, and "ExifImageWidth" and "ExifImageHeight" set to the saved size in decimal.
/// `own_tags` is not changed.
exif_tag_map tags_for_saving(const exif_tag_map& own_tags, bool copy_metadata, bool reset_orientation, int width,
                             int height);

/// Where a save stopped.
enum class save_step {
    saved,     ///< the file holds the new pixels and their metadata
    no_pixels,    ///< an image of neither positive width nor height: nothing was done
    not_writable, ///< the file at that name may not be written (read-only, or another user's): nothing was made
    broken_link,  ///< the name is a link that names no file (or a folder or device): nothing was made
    new_file,     ///< no new file could be made beside the target (a missing or unwritable folder)
    pixels,       ///< the pixel writer failed (a format it cannot write, a full disk)
    metadata,     ///< the metadata could not be written
    replacing,    ///< the written file could not be synced or put in the target's place
};

/// Saving's steps around the pixel write, for every image kind: nothing for an image of neither positive width
/// nor height (false); else a new file is made beside `file_name` (`regular_file::replacement`, same suffix; beside
/// the file a link at `file_name` names, which is the file replaced), `write_pixels` writes it by the path it is
/// given, then, unless `skip_metadata`, `tags_for_saving` filtered for writing goes into it through the ExifTool
/// bridge, and only when all of that succeeded does it take the place of the old file, with its permissions. A file
/// the user may not write, or a link that names no file, is refused before anything is made. A file of a type
/// ExifTool writes no tags into
/// (`exiftool::writes_no_tags_into`: BMP, TGA, ...) is saved without metadata, with a warning in the log. On any
/// failure `file_name` is left as it was, nothing is left beside it and the result is false; `step`, when given, says
/// where the save stopped. A "<file>_original" of the user's is never touched. GUI thread; blocks until the bridge
/// answers or times out.
bool save_with_metadata(const QString& file_name, const exif_tag_map& own_tags, int width, int height,
                        bool copy_metadata, bool reset_orientation, bool skip_metadata,
                        const std::function<bool(const QString& path)>& write_pixels, save_step* step = nullptr);

/// Writes grey bytes as an 8-bit indexed image with 256 opaque greys through QImage; `format` names the
/// writer (empty: by the file's suffix), `quality` -1 is the writer's default. True when written.
bool save_image_pixels(const image_simple<1>& image, const QString& file_name, const std::string& format,
                       int quality);
/// Writes red, green, blue bytes as a 24-bit RGB image through QImage.
bool save_image_pixels(const image_simple<3>& image, const QString& file_name, const std::string& format,
                       int quality);
/// Writes the 32-bit pixels unchanged as an ARGB32 image through QImage.
bool save_image_pixels(const image_simple<4>& image, const QString& file_name, const std::string& format,
                       int quality);
/// Writes the image's own QImage.
bool save_image_pixels(const image_crossbreed& image, const QString& file_name, const std::string& format,
                       int quality);

} // namespace ov
