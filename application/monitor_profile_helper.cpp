/*
 * Resolves the ICC profile of the screen showing a widget, opens it with Little CMS and signals
 * when a move brings another profile. check_screen compares screen numbers first; when the number
 * differs, get_profile compares paths, which it gets through the two functions of the source.
 * Direct queries and move checks share the remembered path and flag. A profile from the X server
 * is saved as a cache file first, so it has a path like one chosen in the settings.
 */
#include "monitor_profile_helper.h"

#include "ov/icc_profile.h"

#include "files/regular_file.h"
#include "screen_profile/x11_screen_profile.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QGuiApplication>
#include <QMetaMethod>
#include <QSaveFile>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>
#include <QWidget>

namespace ov {

QString get_icm_profile_path(int screen)
{
    const QString chosen = QSettings().value("monitor_profile_path").toString();
    if (!chosen.isEmpty())
        return chosen;

    const std::vector<uint8_t> bytes = platform::x11_screen_profile(screen);
    if (bytes.empty())
        return {};
    const QByteArray data(reinterpret_cast<const char*>(bytes.data()), int(bytes.size()));
    // The helper tells profiles apart by their paths, so a profile's path follows from its contents.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + "/screen_profiles";
    const QString path =
        folder + "/" + QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex()) + ".icc";
    // A missing file has size 0, which cannot match because empty data has already returned. An
    // equal size under the hash name is taken as the same profile and spares the write.
    if (QFileInfo(path).size() == data.size())
        return path;
    // mkpath comes first in the condition because open needs the folder. The final name appears at
    // commit, so a failed write leaves no partial profile there for the size test.
    QSaveFile file(path);
    if (!QDir().mkpath(folder) || !file.open(QIODevice::WriteOnly) || file.write(data) != data.size() ||
        !file.commit()) {
        qWarning() << "Cannot keep the screen profile in" << path;
        return {};
    }
    return path;
}

monitor_profile_source system_monitor_profile_source()
{
    return {[](QWidget* widget) {
                if (widget == nullptr || widget->screen() == nullptr)
                    return -1;
                return int(QGuiApplication::screens().indexOf(widget->screen()));
            },
            get_icm_profile_path};
}

monitor_profile_helper::monitor_profile_helper(monitor_profile_source source, QObject* parent)
    : QObject(parent), source(std::move(source))
{
}

cmsHPROFILE monitor_profile_helper::get_profile(QWidget* widget) { return get_profile(widget, nullptr); }

cmsHPROFILE monitor_profile_helper::get_profile(QWidget* widget, bool* changed)
{
    const QString path = source.profile_path(source.screen_index(widget));
    if (path.isEmpty()) {
        qDebug() << "Current screen has no ICC profile";
        // Going from a profile to none is a change, from none to none is not, so the old flag is
        // read before it is cleared.
        if (changed != nullptr)
            *changed = profile_known;
        profile_known = false;
        // Forgotten, so that coming back to a screen with this profile counts as a change.
        profile_path.clear();
        return nullptr;
    }
    // An equal path leaves *changed untouched, so the caller must set it to false beforehand. The
    // path is remembered before the file is opened: one that fails to open is no new change next
    // time.
    if (path != profile_path) {
        profile_path = path;
        profile_known = true;
        if (changed != nullptr)
            *changed = true;
    }
    qDebug() << "Screen profile is" << path;
    // The path may come from a setting: a FIFO there would hold the start for ever and /dev/zero would be read
    // until memory ran out, so the file is read here, bounded as the X server's profile is, and opened from memory.
    regular_file::status why;
    const std::optional<std::string> bytes =
        regular_file::read(QFile::encodeName(path).toStdString(), platform::max_screen_profile_bytes, &why);
    cmsHPROFILE profile = bytes ? cmsOpenProfileFromMem(bytes->data(), cmsUInt32Number(bytes->size())) : nullptr;
    if (!bytes)
        qDebug() << "Screen profile" << QString::fromStdString(why.message());
    if (profile == nullptr)
        qDebug() << "cmsOpenProfileFromFile failed";
    return profile;
}

void monitor_profile_helper::check_screen(QWidget* widget)
{
    const int number = source.screen_index(widget);
    // A widget without a screen gives −1 too, so the next call is then treated as a first one
    // again.
    if (screen_number == -1) {
        screen_number = number;
        return;
    }
    if (number == screen_number)
        return;
    screen_number = number;
    bool changed = false;
    cmsHPROFILE profile = get_profile(widget, &changed);

    const QMetaMethod signal = QMetaMethod::fromSignal(&monitor_profile_helper::profile_changed);
    if (!signal.isValid())
        qWarning() << "signal_meta is invalid";
    // Emitting hands the profile over; with no listener nobody would close it, so that case falls
    // through to cmsCloseProfile below.
    if (changed && signal.isValid() && isSignalConnected(signal)) {
        emit profile_changed(profile, icc_profile_description(profile));
        return;
    }
    qDebug() << "Profile not changed or nobody cares about it...";
    if (profile != nullptr)
        cmsCloseProfile(profile);
}

} // namespace ov
