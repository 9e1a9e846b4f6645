#pragma once

#include <QList>
#include <QLocale>
#include <QMap>
#include <QString>

#include <vector>

class QTranslator;
class QWidget;

namespace ov {

/// The known languages and their two-letter codes ("kr" for Korean); read-only after static initialisation.
extern const QMap<QLocale::Language, QString> language_codes;
/// The languages the program ships texts and help pages for: German, then English.
extern const QList<QLocale> supported_languages;

/// The code of the locale's language, or an empty text when it is not known.
QString language_code(const QLocale& locale);
/// Whether `code` is one of the known language codes; only such codes become part of a file or resource path.
bool is_language_code(const QString& code);

/// The user-interface language: the setting `key` when it is not empty, else the system language when the
/// program supports it, else "en". GUI thread.
QString get_language(const QString& key);
/// As above with the system locale given, so the choice can be made for any system language.
QString get_language(const QString& key, const QLocale& system);

/// Asks for a restart when the "lang" setting differs from `previous_language`; true when the user chose to
/// quit (the application has then been asked to quit). GUI thread.
bool ask_restart_for_language(QWidget* parent, const QString& previous_language);

/// Installs Qt's own translation, the program's and the toolkit's for `language`, in this order, each
/// whether or not it loaded; an unknown code loads nothing. Returns the translators, owned by the
/// application object. GUI thread, after the application object exists.
std::vector<QTranslator*> install_translators(const QString& language);

} // namespace ov
