#include "ov/help.h"

#include "ov/language.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTextStream>
#include <QUrl>

namespace ov {

namespace {

void warn_unreadable(const QString& language, const QString& path_template, const QString& path)
{
    qWarning() << "Could not open help file for language" << language << "with template" << path_template
               << "resulting in" << path;
}

} // namespace

QString help_folder()
{
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + "/help";
}

void open_help(const QString& path_template)
{
    // The setting may hold any text; only a known code becomes part of a path.
    QString language = get_language("lang");
    if (!is_language_code(language))
        language = "en";
    QString path = path_template.arg(language);
    if (!QFile::exists(path)) {
        language = "en";
        path = path_template.arg(language);
    }

    QFile page(path);
    if (!page.open(QIODevice::ReadOnly)) {
        warn_unreadable(language, path_template, page.fileName());
        return;
    }
    QString text = QString::fromUtf8(page.readAll().constData());
    text.replace(QLatin1String("StXrg"), QLatin1String("Strg"));
    text.replace(QLatin1String("CtXrl"), QLatin1String("Ctrl"));

    // A private per-user folder, not the shared temporary one; the earlier copy is removed and the new one
    // created afresh, so a link left under the name is never followed.
    const QString name = QCoreApplication::applicationName().toLower().remove(' ');
    const QString copy_path = QString("%1/%2_help_%3.html").arg(help_folder(), name, language);
    QDir().mkpath(help_folder());
    QFile::remove(copy_path);
    QFile copy(copy_path);
    bool written = copy.open(QIODevice::WriteOnly | QIODevice::NewOnly);
    if (written) {
        QTextStream stream(&copy);
        stream.setCodec("UTF-8");
        stream << text;
        stream.flush();
        copy.close();
        written = stream.status() == QTextStream::Ok && copy.error() == QFileDevice::NoError;
    }
    if (!written) {
        warn_unreadable(language, path_template, copy_path);
        return;
    }
    QDesktopServices::openUrl(QUrl::fromLocalFile(copy_path));
}

} // namespace ov
