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

/// Saving's steps around the pixel write, for every image kind: nothing for an image of neither positive width
/// nor height (false); else `write_pixels` (false when it fails, and nothing else happens); then, unless
/// `skip_metadata`, `tags_for_saving` filtered for writing goes into the file through the ExifTool bridge,
/// whose failure leaves the written pixels and the result alone. A "<file>_original" is removed only when it
/// appeared during this call; one that was there before belongs to the user and stays. GUI thread; blocks
/// until the bridge answers or times out.
bool save_with_metadata(const QString& file_name, const exif_tag_map& own_tags, int width, int height,
                        bool copy_metadata, bool reset_orientation, bool skip_metadata,
                        const std::function<bool()>& write_pixels);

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
