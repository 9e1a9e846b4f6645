/*
 * Exports a colour table to disk, either as LUT text in .3dl or .cube form or as a filter image
 * for another program. Both dialog commands take the same course: ask for a name, pass it with the
 * chosen filter through with_filter_suffix, return quietly when it is empty, write, and show a
 * critical box on failure. The LUT command leaves the writing to write_lut_file, which needs no
 * dialog. Only that command carries something over to its next run, the last folder.
 */
#include "lut_export.h"

#include "lut_cube.h"

#include "ov/message_box.h"

#include "files/regular_file.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

bool write_lut_file(const ov::lut3d& lut, const QString& file, const QString& program, const QString& author)
{
    const QFileInfo info(file);
    // Only the part after the last dot counts: "my.look.CUBE" gives "cube" here and the title
    // "my.look" below.
    const QString suffix = info.suffix().toLower();
    if (suffix == QLatin1String("3dl"))
        return lut.write_3dl(file, program.toStdString(), author.toStdString(), "");
    if (suffix != QLatin1String("cube"))
        return false;
    // Made whole in memory and then put in the file's place, so a failed write leaves a file the user kept whole.
    QByteArray text;
    // The buffer writes into `text` without owning it, so `text` has to be declared first and
    // outlive it.
    QBuffer device(&text);
    device.open(QIODevice::WriteOnly);
    // The && keeps the order: `text` is read only after write_cube has filled it, and a failed
    // write_cube never touches the file.
    return write_cube(device, lut, program, author, info.completeBaseName()) &&
           regular_file::replace(QFile::encodeName(file).toStdString(),
                                 std::string_view(text.constData(), size_t(text.size())),
                                 regular_file::at_link::write_through)
               .ok();
}


namespace {

// Looks the text up in the "MainWindow" translation context, since these free functions have no
// tr() of their own; an untranslated text comes back unchanged.
QString window_text(const char* text)
{
    return QCoreApplication::translate("MainWindow", text);
}

} // namespace

void run_lut_export(QWidget* window, const ov::lut3d& lut, QSettings& settings, QString& last_lut_export_path,
                    const save_file_question& ask)
{
    const QString default_name = QString("vexora_lut").replace("_", " ");
    QString chosen_filter;
    const QString file = with_filter_suffix(ask(window, window_text("Export as"),
                                                last_lut_export_path + QDir::separator() + default_name,
                                                "3DL (*.3dl);;Cube (*.cube)", &chosen_filter),
                                            chosen_filter);
    if (file.isEmpty())
        return;
    const QFileInfo info(file);
    // The two-argument arg() fills both places in one pass, so a file name that itself contains
    // "%2" is shown as it is.
    if (!write_lut_file(lut, file, settings.applicationName(), settings.value("settings_author").toString())) {
        ov::message_box::critical(window, window_text("Could not export filter as Lut"),
                                  window_text("Could not export filter %1 as LUT of type %2. You may not have "
                                              "permission to write to that directory.")
                                      .arg(file, info.suffix().toLower()),
                                  QMessageBox::Ok, 0);
        return;
    }
    // Reached only after a successful write. The folder goes without a trailing separator, as the
    // proposal above adds one.
    last_lut_export_path = info.absolutePath();
    settings.setValue("last_lut_export_path", last_lut_export_path);
}

void run_zl_filter_export(QWidget* window, const ov::lut3d& lut, const save_file_question& ask)
{
    const QString location =
        QSettings(QSettings::NativeFormat, QSettings::UserScope, "Orvane", "Zandrel").value("filters_location").toString();
    const QString title = window_text("Could not export filter");
    // Checked before the dialog, so nobody picks a name for a folder that is gone; an unset
    // location passes.
    if (!location.isEmpty() && !QDir().exists(location)) {
        ov::message_box::critical(window, title, window_text("The filter folder %1 does not exist.").arg(location),
                                  QMessageBox::Ok, 0);
        return;
    }
    QString chosen_filter;
    const QString file = with_filter_suffix(ask(window, window_text("Please select a filename to save your new filter"),
                                                location + "/filter.png", "PNG (*.png)", &chosen_filter),
                                            chosen_filter);
    if (file.isEmpty())
        return;
    // The chosen folder is not remembered: the next export starts from the configured location
    // again.
    if (!lut.write_zl_filter_png(file))
        ov::message_box::critical(window, title, window_text("Could not write the filter image %1.").arg(file),
                                  QMessageBox::Ok, 0);
}
