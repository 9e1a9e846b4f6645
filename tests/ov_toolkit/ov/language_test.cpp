/*
 * Checks how the application language is chosen, changed and applied: codes from locales, the
 * choice between stored setting and system language, the restart question, and the translators
 * that supply the texts. These steps leave global state behind, namely the "lang" setting, the
 * message box responder, installed translators and a pending quit request, so the tests undo each
 * before going on. The last test reads the German translation source directly as XML and so checks
 * its completeness without installing a translator.
 */
#include "ov/language.h"
#include "ov/message_box.h"

#include "support/test_support.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <QPushButton>
#include <QFile>
#include <QSettings>
#include <QTranslator>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

namespace {

/// Stores the "lang" setting for the lifetime of the object (none when empty).
class scoped_lang {
public:
    explicit scoped_lang(const QString& value)
    {
        QSettings settings;
        // An empty value removes the key, so the code under test meets a missing setting, not an
        // empty stored one.
        if (value.isEmpty())
            settings.remove("lang");
        else
            settings.setValue("lang", value);
    }
    // Removes the key without restoring an earlier value, so two of these must not overlap.
    ~scoped_lang() { QSettings().remove("lang"); }
};

} // namespace

TEST(language, codes_of_the_known_languages)
{
    EXPECT_EQ(ov::language_code(QLocale(QLocale::English)), "en");
    EXPECT_EQ(ov::language_code(QLocale(QLocale::French, QLocale::Canada)), "fr");
    EXPECT_EQ(ov::language_code(QLocale(QLocale::German, QLocale::Austria)), "de");
    // The code is "kr" although the ISO language code is "ko", so it cannot be taken from the
    // locale's name.
    EXPECT_EQ(ov::language_code(QLocale(QLocale::Korean)), "kr");
    EXPECT_EQ(ov::language_code(QLocale(QLocale::Italian)), "");
    for (const char* code : {"en", "fr", "de", "kr"})
        EXPECT_TRUE(ov::is_language_code(code)) << code;
    // Matching is exact, including case, and text with path parts around a known code does not
    // pass.
    for (const char* code : {"", "it", "DE", "../en", "de/../x"})
        EXPECT_FALSE(ov::is_language_code(code)) << code;
}

TEST(language, chosen_from_setting_then_supported_system_language)
{
    struct row {
        const char* stored;
        const char* system;
        const char* expected;
    };
    // Without a setting, German of any country gives "de" and the other locales here give "en",
    // even French and Korean, which do have codes. A stored value wins and is returned as it
    // stands, even the unknown "xx".
    const row rows[] = {
        {"", "de_DE", "de"}, {"", "de_CH", "de"}, {"", "en_GB", "en"}, {"", "fr_FR", "en"},
        {"", "ko_KR", "en"}, {"", "it_IT", "en"}, {"", "C", "en"},     {"fr", "de_DE", "fr"},
        {"xx", "de_DE", "xx"},
    };
    for (const row& r : rows) {
        scoped_lang lang(r.stored);
        EXPECT_EQ(ov::get_language("lang", QLocale(r.system)), r.expected) << r.stored << " " << r.system;
    }
    scoped_lang lang("de");
    // The stored value decides here, so the locale of the machine running the test has no
    // influence.
    EXPECT_EQ(ov::get_language("lang"), "de");
}

TEST(language, restart_prompt_only_after_a_change)
{
    scoped_lang lang("de");
    struct row {
        const char* previous;
        int answer;
        bool expected;
        int boxes;
    };
    // `previous` is compared with the stored "de": when equal, no box appears and the answer is
    // unused. Otherwise only No returns true; Yes and -1, which matches neither button, let the
    // program go on.
    const row rows[] = {
        {"de", QMessageBox::No, false, 0},
        {"en", QMessageBox::Yes, false, 1},
        {"en", -1, false, 1},
        {"en", QMessageBox::No, true, 1},
    };
    for (const row& r : rows) {
        int shown = 0;
        // Captures locals of this iteration by reference, so the responder has to be cleared
        // before they go out of scope.
        ov::message_box::responder = [&](ov::message_box& box) {
            ++shown;
            EXPECT_EQ(box.windowTitle(), "Application language changed");
            EXPECT_EQ(box.text(), "The application language has been changed.\nThe application needs to be "
                                  "restarted to use the new language.");
            // Yes carries the harmless choice and is the default, so No is the answer that quits.
            EXPECT_EQ(box.button(QMessageBox::Yes)->text(), "Continue working");
            EXPECT_EQ(box.button(QMessageBox::No)->text(), "Quit now");
            EXPECT_EQ(static_cast<QAbstractButton*>(box.defaultButton()), box.button(QMessageBox::Yes));
            return r.answer;
        };
        EXPECT_EQ(ov::ask_restart_for_language(nullptr, r.previous), r.expected) << r.previous << " " << r.answer;
        EXPECT_EQ(shown, r.boxes);
        ov::message_box::responder = nullptr;
        // A quit request makes every event loop return at once until the application loop runs again.
        QEventLoop probe;
        // Exit code 7 proves that the loop really ran, while a pending quit makes exec return -1
        // at once. With the probe as context, a callback that never ran is dropped when the probe
        // is destroyed.
        QTimer::singleShot(0, &probe, [&] { probe.exit(7); });
        EXPECT_EQ(probe.exec(), r.expected ? -1 : 7);
        if (r.expected) {
            // Running the application loop once, ended by this queued exit, uses up the quit
            // request so that later event loops work again.
            QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
            QCoreApplication::exec();
        }
    }
}

TEST(language, translators_load_qt_and_toolkit_texts)
{
    const QString source = "Application language changed";
    const auto german = ov::install_translators("de");
    ASSERT_EQ(german.size(), 3u);
    EXPECT_FALSE(german[0]->isEmpty()); // Qt's own, from Qt's translations folder
    EXPECT_FALSE(german[2]->isEmpty()); // the toolkit's, from the resources
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), "Abbrechen");
    EXPECT_EQ(QCoreApplication::translate("QObject", source.toUtf8().constData()), "Sprache der Anwendung geändert");
    // The log's texts live in the context of its class.
    EXPECT_EQ(QCoreApplication::translate("ov::application_log", "Clear log"), "Protokoll leeren");
    // Installed translators stay active for the whole application; without this, later tests would
    // see German texts.
    for (QTranslator* t : german)
        QCoreApplication::removeTranslator(t);
    EXPECT_EQ(QCoreApplication::translate("QObject", source.toUtf8().constData()), source);

    // English needs only the toolkit's few texts written in German in the source.
    const auto english = ov::install_translators("en");
    ASSERT_EQ(english.size(), 3u);
    EXPECT_FALSE(english[2]->isEmpty());
    EXPECT_EQ(QCoreApplication::translate("ov::dialog_about", "Webseite:"), "Website:");
    for (QTranslator* t : english)
        QCoreApplication::removeTranslator(t);

    // A setting that is not a known code names no file.
    for (const char* code : {"../../de", "xx"}) {
        const auto translators = ov::install_translators(code);
        // An unknown code still yields three translators, just empty ones, so the list has the
        // same length for every code tried here.
        ASSERT_EQ(translators.size(), 3u);
        for (QTranslator* t : translators) {
            EXPECT_TRUE(t->isEmpty()) << code;
            QCoreApplication::removeTranslator(t);
        }
    }
}

TEST(language, every_german_toolkit_text_is_translated)
{
    QFile file(QString::fromStdString(vexora_test::source_dir()) + "/resources/translations/toolkit_de.ts");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&file);
    int messages = 0;
    QString source;
    while (xml.readNext() != QXmlStreamReader::EndDocument && !xml.hasError()) {
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("source")) {
            // In each message the source comes before its translation, so this holds the matching
            // text when the translation is reached.
            source = xml.readElementText();
        } else if (xml.name() == QLatin1String("translation")) {
            const bool unfinished = xml.attributes().value("type") == QLatin1String("unfinished");
            const QString translation = xml.readElementText();
            ++messages;
            EXPECT_FALSE(unfinished) << source.toStdString();
            EXPECT_FALSE(translation.isEmpty()) << source.toStdString();
            // Every placeholder of the source survives the translation.
            for (const char* mark : {"%1", "%2", "%3", "\n"})
                EXPECT_EQ(source.count(mark), translation.count(mark)) << source.toStdString() << " " << mark;
        }
    }
    // The loop also stops at a parse error, so without this check a damaged file would pass on the
    // part read before it.
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    // With no messages found, none of the checks in the loop would have run; this keeps that from
    // passing.
    EXPECT_GE(messages, 20);
}
