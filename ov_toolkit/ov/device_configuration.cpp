/*
 * Redirects default-constructed QSettings to INI files in a shared folder, but only when that
 * folder already holds one for this application.
 */
#include "ov/device_configuration.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcessEnvironment>
#include <QSettings>

namespace ov {

void use_device_global_configuration()
{
    const QString shared = QProcessEnvironment::systemEnvironment().value("PUBLIC");
    if (shared.isEmpty())
        return;
    const QString file = shared + "/" + QCoreApplication::organizationName() + "/" +
                         QCoreApplication::applicationName() + ".ini";
    if (!QFile::exists(file))
        return;
    qInfo("Using device global configuration from '%s'", file.toUtf8().constData());
    // Both scopes get the same root, so user and system lookups end in one folder.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, shared);
    QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, shared);
    QSettings::setDefaultFormat(QSettings::IniFormat);
}

} // namespace ov
