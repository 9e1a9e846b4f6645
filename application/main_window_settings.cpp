// The window's settings: read at start (with the reopen of the last image), written when the window goes, and
// the settings dialog behind the top bar's settings button.
#include "main_window.h"

#include "dialog_settings.h"
#include "settings_keys.h"

#include "ov/language.h"
#include "ov/message_box.h"
#include "ov/named_registry.h"
#include "ov/navigator_zoom_widget.h"
#include "ov/widget_image_area.h"

#include <QTimer>

void MainWindow::read_fallback_profile_setting()
{
    read_fallback_profile(settings);
}

QString MainWindow::load_settings(bool replaced)
{
    const QString pictures = pictures_folder_slash();
    dir_save = settings.value("dir_save", pictures).toString();
    last_lut_export_path = settings.value("last_lut_export_path", pictures).toString();
    if (!settings.value("settings_reopen", true).toBool())
        return {};
    // The reopened image is not one the user chose now: the last-image keys stay as they are until the reopen
    // has settled.
    ov::named_flags::set(reopen_guard_flag);
    const QString last = settings.value("settings_file_last_image", "").toString();
    if (!replaced)
        image_area->load_file(last);
    QTimer::singleShot(100, Qt::PreciseTimer, this, [this] { finish_reopen(); });
    return replaced ? last : QString();
}

void MainWindow::finish_reopen()
{
    ov::named_flags::clear(reopen_guard_flag);
    navigator->click_fit();
    QTimer::singleShot(50, this, [this] {
        update_image();
        QTimer::singleShot(50, this, [this] { attach_view_change(); });
    });
}

void MainWindow::save_settings()
{
    shown_file external;
    if (external_area != nullptr)
        external = {external_area->folder, external_area->file_name};
    write_exit_settings(settings, dir_save, {image_area->folder, image_area->file_name},
                        external_area != nullptr ? &external : nullptr);
}

void MainWindow::show_settings_dialog()
{
    const QString language = ov::get_language("lang");
    {
        dialog_settings dialog(this);
        dialog.exec();
    }
    read_fallback_profile_setting();
    if (ov::get_language("lang") == language)
        return;
    const int answer = ov::message_box::question_yes_no(
        this, tr("Application language changed"),
        tr("The application language has been changed.\nThe application needs to be restarted to use the new "
           "language."),
        tr("Continue working"), tr("Quit now"), QMessageBox::Yes);
    // Closing the window, not only leaving the event loop, lets its destructor write the settings.
    if (answer == QMessageBox::No)
        close();
}
