/*
 * Renders a loaded image through a lattice at full size and writes it to a file the user picks.
 * run_save_image asks for the name, shows the notice and explains a failure; save_processed_image
 * adds profile and metadata and writes the file; render_output_image does the pixel work. The
 * outcome travels back up through all three, and the save step tells why writing failed.
 */
#include "image_saving.h"

#include "dialog_saving.h"

#include "ov/image_file_types.h"
#include "ov/message_box.h"
#include "ov/out_of_memory.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStringList>

#include <cstring>

// The suffix is compared in lower case, so "A.JPG" counts as JPEG; a file of any other type gets
// −1 in place of a quality.
int save_quality(const QString& file, const QSettings& settings)
{
    const QString suffix = QFileInfo(file).suffix().toLower();
    if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg"))
        return settings.value("settings_jpeg_quality", 95).toInt();
    return -1;
}

save_outcome render_output_image(const ov::image_unified<ov::image_freeimage>& loaded, const ov::lut3d& lut,
                                 render_window& window, ov::timer& stopwatch, const std::function<void()>& between,
                                 ov::image_unified<ov::image_freeimage>& output)
{
    const int w = loaded.pixel_width();
    const int h = loaded.pixel_height();
    // The crossbreed store shows the out-of-memory box itself when it cannot be had.
    ov::image_unified<ov::image_crossbreed> target(w, h, false);
    // The corners are inclusive, so an image 4000 wide ends at column 3999. The caller's window is
    // overwritten even when the render fails.
    window = render_window{0, 0, w - 1, h - 1, 0, 0, 1};
    stopwatch.checkpoint("pre calc");

    render_job job;
    // The job points into the caller's lattice rather than holding a copy, so lut must stay alive
    // and unchanged until render_image returns.
    job.lut = lut.lattice.data();
    job.source = loaded.readable_rows();
    job.window = window;
    job.final = true;
    const bool rendered = render_image(target, job);
    stopwatch.checkpoint("calculation");
    if (between)
        between();
    // An empty image is sorted out before the null test, so that it is not taken for a lack of
    // memory. By this point the between callback has already run, whatever the render gave.
    if (w <= 0 || h <= 0)
        return save_outcome::nothing;
    if (target.isNull())
        return save_outcome::out_of_memory;
    if (!rendered)
        return save_outcome::not_written;

    // Only the image_freeimage part of output is replaced. The test after it also guards the row
    // copy, which moves four bytes per pixel.
    static_cast<ov::image_freeimage&>(output) = ov::image_freeimage(w, h);
    if (output.bitmap == nullptr || output.bytes_per_pixel() != 4) {
        ov::report_out_of_memory(QSize(w, h));
        return save_outcome::out_of_memory;
    }
    // Both hold B, G, R, A bytes, top row first; copied row by row as the stores may lay their rows out apart.
    const ov::pixel_rows from = target.readable_rows();
    const ov::pixel_rows to = output.writable_rows();
    for (int y = 0; y < h; ++y)
        std::memcpy(to.row(y), from.row(y), size_t(w) * 4);
    // Here saved means only that output holds the finished pixels; nothing is on disk yet.
    return save_outcome::saved;
}

save_outcome save_processed_image(const ov::image_unified<ov::image_freeimage>& loaded, const ov::lut3d& lut,
                                  const QString& file, int quality, render_window& window, ov::timer& stopwatch,
                                  const std::function<void()>& between, ov::save_step* step)
{
    ov::image_unified<ov::image_freeimage> output;
    const save_outcome rendered = render_output_image(loaded, lut, window, stopwatch, between, output);
    if (rendered != save_outcome::saved)
        return rendered;
    output.copy_icc_profile(loaded);
    // The file keeps what the loaded image came with; the tag filter decides what of it may be written.
    output.metadata = loaded.metadata;

    const bool saved = output.save(file, "", quality, 1, true, true, false, step);
    stopwatch.checkpoint("save");
    return saved ? save_outcome::saved : save_outcome::not_written;
}

void run_save_image(QWidget* window, const QString& shown_file, const ov::image_unified<ov::image_freeimage>& loaded,
                    QString& dir_save, const std::function<const ov::lut3d&()>& final_lut, render_window& rendered,
                    const QSettings& settings, const save_file_question& ask)
{
    // baseName stops at the first dot, so "a.b.png" proposes "a", and the suffix comes from the
    // chosen filter.
    const QString proposed = dir_save + QDir::separator() + QFileInfo(shown_file).baseName();
    QString chosen_filter;
    const QString file =
        with_filter_suffix(ask(window, QCoreApplication::translate("MainWindow", "Save Image"), proposed,
                               ov::save_image_filters(true), &chosen_filter),
                           chosen_filter);
    if (file.isEmpty())
        return;
    ov::timer stopwatch("save_image");
    // The folder is remembered before the save is tried, so the next proposal starts there even if
    // this one fails. The lattice is requested only now, which spares a cancelled dialog that
    // work.
    dir_save = QFileInfo(file).absolutePath();
    const ov::lut3d& lut = final_lut();

    // Taken before saving, since the save itself may create the file. exists() follows links and
    // is false for a broken one, hence the second test.
    const QFileInfo before(file);
    const bool file_was_there = before.exists() || before.isSymLink();
    save_outcome outcome;
    // This value remains if rendering fails before the save is reached, and the message then gives
    // no reason.
    ov::save_step step = ov::save_step::saved;
    {
        dialog_saving saving(window);
        saving.setWindowModality(Qt::ApplicationModal);
        // The work below blocks this thread, so the notice needs this chance to be painted. The
        // inner scope removes it before any error box opens.
        QCoreApplication::processEvents();
        outcome = save_processed_image(
            loaded, lut, file, save_quality(file, settings), rendered, stopwatch,
            [] { QCoreApplication::processEvents(); }, &step);
    }
    // Running out of memory has already been reported with its own box, and an empty image ends
    // without a message.
    if (outcome != save_outcome::not_written)
        return;
    const auto text = [](const char* source) { return QCoreApplication::translate("MainWindow", source); };
    QStringList why;
    if (step == ov::save_step::not_writable)
        why << text("You may not write to that file.");
    else if (step == ov::save_step::broken_link)
        why << text("It is a link that leads to no file.");
    else if (step == ov::save_step::new_file)
        why << text("No new file can be made in that folder.");
    else if (step == ov::save_step::metadata)
        why << text("Its metadata could not be written.");
    else if (step == ov::save_step::replacing)
        why << text("The new file could not take the old one's place.");
    // This uses the state noted before the save, as a check made now could not tell an old file
    // from a new one.
    if (file_was_there)
        why << text("The file that was there is unchanged.");
    QString message = text("The image could not be saved as %1.").arg(file);
    if (!why.isEmpty())
        message += QStringLiteral("\n\n") + why.join(QLatin1Char(' '));
    ov::message_box::critical(window, text("Could not save image"), message, QMessageBox::Ok, 0);
}
