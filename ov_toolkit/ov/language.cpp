/*
 * Picks the code of the interface language from the settings or the system locale and loads the
 * matching Qt translations. The code from get_language may be any text the settings hold, so
 * install_translators checks it against the language table before loading by it. A changed setting
 * is followed by the offer of a restart in ask_restart_for_language.
 */
#include "ov/language.h"

#include "ov/message_box.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QSettings>
#include <QTranslator>

namespace ov {

const QMap<QLocale::Language, QString> language_codes = {
    {QLocale::English, "en"},
    {QLocale::French, "fr"},
    {QLocale::German, "de"},
    {QLocale::Korean, "kr"},
};

const QList<QLocale> supported_languages = {QLocale(QLocale::German), QLocale(QLocale::English)};

QString language_code(const QLocale& locale)
{
    return language_codes.value(locale.language());
}

bool is_language_code(const QString& code)
{
    return !code.isEmpty() && language_codes.values().contains(code);
}

QString get_language(const QString& key, const QLocale& system)
{
    const QString stored = QSettings().value(key, QVariant()).toString();
    if (!stored.isEmpty())
        return stored;
    const QLocale::Language language = system.language();
    // The locale is rebuilt from the language alone, so an Austrian German system matches the
    // plain German entry. French has a code but is not in supported_languages, so a French system
    // gets "en".
    if (language_codes.contains(language) && supported_languages.contains(QLocale(language)))
        return language_codes.value(language);
    return language_codes.value(QLocale::English);
}

QString get_language(const QString& key)
{
    return get_language(key, QLocale::system());
}

bool ask_restart_for_language(QWidget* parent, const QString& previous_language)
{
    if (get_language("lang") == previous_language)
        return false;
    const int answer = message_box::question_yes_no(
        parent, QObject::tr("Application language changed"),
        QObject::tr("The application language has been changed.\nThe application needs to be restarted to use the new "
                    "language."),
        QObject::tr("Continue working"), QObject::tr("Quit now"), QMessageBox::Yes);
    if (answer != QMessageBox::No)
        return false;
    // quit() only tells the event loop to end and then returns, so the caller runs on and learns
    // of it from the result.
    QCoreApplication::quit();
    return true;
}

std::vector<QTranslator*> install_translators(const QString& language)
{
    // The stored setting may hold any text: it names a file only when it is a known code.
    const bool known = is_language_code(language);
    const QString sources[] = {
        QLibraryInfo::location(QLibraryInfo::TranslationsPath) + "/qt_" + language,
        ":/Vexora/translations/" + language,
        ":/translations/toolkit_" + language,
    };
    std::vector<QTranslator*> translators;
    for (const QString& source : sources) {
        auto* translator = new QTranslator(QCoreApplication::instance());
        if (known)
            translator->load(source);
        // Qt searches the translator installed last first, so a toolkit text wins over the
        // program's, and that over Qt's own.
        QCoreApplication::installTranslator(translator);
        translators.push_back(translator);
    }
    return translators;
}

} // namespace ov
