#pragma once

#include "file_questions.h"
#include "render_through_lut.h"

#include "ov/image_unified.h"
#include "ov/lut3d.h"
#include "ov/timer.h"

#include <QString>

#include <functional>

class QSettings;

/// The quality handed to the writer: the setting "settings_jpeg_quality" (default 95) for a .jpg or .jpeg
/// file, in any case; -1 (each format's default) for any other.
int save_quality(const QString& file, const QSettings& settings);

/// What became of a save.
enum class save_outcome {
    saved,         ///< the file was written with its metadata
    nothing,       ///< no image: nothing to write
    out_of_memory, ///< a picture could not be had; the out-of-memory box has been shown
    not_written,   ///< the pixels or the metadata could not be written (unknown format, folder not writable, device
                   ///< full); a file that was there is left as it was
};

/// The pixels of a save: the whole loaded image rendered through `lut` for final output (no hatching, no screen
/// mapping) into a render target, then copied in one pass into a new 32-bit `output`; these are the only two
/// full-size pictures made. `window` becomes the whole image at scale 1; `stopwatch` gets "pre calc" and
/// "calculation"; `between` runs after the render. `saved` when `output` holds the pixels. GUI thread; blocks
/// while the render stripes run.
save_outcome render_output_image(const ov::image_unified<ov::image_freeimage>& loaded, const ov::lut3d& lut,
                                 render_window& window, ov::timer& stopwatch, const std::function<void()>& between,
                                 ov::image_unified<ov::image_freeimage>& output);

/// Renders the whole loaded image through `lut` for final output (no hatching, no screen mapping) and saves it
/// to `file` with the loaded image's profile and tags, orientation upright and the size tags; the metadata goes
/// through the ExifTool bridge, and the file is replaced only once pixels and metadata are written. `window`
/// becomes the whole image at scale 1. `stopwatch` gets the checkpoints "pre calc", "calculation" and "save";
/// `between` runs after the render (the caller's event processing). For `not_written`, `step` (when given) says
/// where the save stopped. GUI thread; blocks while the render stripes and the bridge run.
save_outcome save_processed_image(const ov::image_unified<ov::image_freeimage>& loaded, const ov::lut3d& lut,
                                  const QString& file, int quality, render_window& window, ov::timer& stopwatch,
                                  const std::function<void()>& between = {}, ov::save_step* step = nullptr);

/// "Save" of the main view: proposes the shown file's base name (up to its first dot; none for a pasted image)
/// in `dir_save`, with the image formats the program writes. For a chosen file it remembers its folder in
/// `dir_save`, has `final_lut` recalculate the look for final output, shows "Saving..." while it renders and
/// saves, and tells in a critical box when the file was not written: why, when more than the writer failing is
/// known, and that a file already at that name is unchanged. A cancelled dialog changes nothing.
/// GUI thread.
void run_save_image(QWidget* window, const QString& shown_file, const ov::image_unified<ov::image_freeimage>& loaded,
                    QString& dir_save, const std::function<const ov::lut3d&()>& final_lut, render_window& rendered,
                    const QSettings& settings, const save_file_question& ask = ask_save_file);
