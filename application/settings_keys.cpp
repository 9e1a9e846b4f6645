/*
 * Moves a few values between QSettings and the running program: the fallback profile choice is
 * read into a global of the ov library, and the save folder and last shown files are written out.
 */
#include "settings_keys.h"

#include "ov/image_freeimage.h"
#include "ov/named_registry.h"

#include <QSettings>
#include <QStandardPaths>

QString pictures_folder_slash()
{
    return QStandardPaths::writableLocation(QStandardPaths::PicturesLocation) + "/";
}

void read_fallback_profile(const QSettings& settings)
{
    const QString choice = settings.value("d50_fallback_profile", "srgb").toString();
    if (choice == QLatin1String("srgb"))
        ov::d50_fallback_adobe = 0;
    else if (choice == QLatin1String("adobe"))
        ov::d50_fallback_adobe = 1;
}

void write_exit_settings(QSettings& settings, const QString& dir_save, const shown_file& main_view,
                         const shown_file* external_view)
{
    settings.setValue("dir_save", dir_save);
    // The save folder is stored before this test, so the guard holds back just the two last-image
    // keys.
    if (ov::named_flags::test(reopen_guard_flag))
        return;
    // With either part empty, the path stored earlier stays.
    if (!main_view.folder.isEmpty() && !main_view.file_name.isEmpty())
        settings.setValue("settings_file_last_image", main_view.folder + "/" + main_view.file_name);
    // An external view without a file gives "/", which it ignores when it is next opened.
    if (external_view != nullptr)
        settings.setValue("settings_file_last_image_external", external_view->folder + "/" + external_view->file_name);
}
