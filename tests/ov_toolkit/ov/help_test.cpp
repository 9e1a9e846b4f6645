/*
 * Opens help pages with ov::open_help and checks which file is handed to the browser, what the
 * copied page contains and what is logged on failure. The fixture replaces both outlets: a URL
 * handler collects the file URLs instead of starting a browser, and a message handler collects the
 * warnings. The tests steer the call through the application name and the "lang" setting, then
 * read the copy back from ov::help_folder(). The folder lies on the real disk and outlives a
 * single test, so tests that need a certain state there set it up themselves.
 */
#include "ov/help.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QUrl>

#include <gtest/gtest.h>

#include <vector>

namespace {

/// Receives the URLs that QDesktopServices would hand to the browser.
class url_catcher : public QObject {
    Q_OBJECT
public:
    // Qt finds the slot by its name, so open must remain a slot of a Q_OBJECT class under exactly
    // this name.
    url_catcher() { QDesktopServices::setUrlHandler("file", this, "open"); }
    // The handler must go before the object does, or Qt would deliver later URLs to a destroyed
    // receiver.
    ~url_catcher() override { QDesktopServices::unsetUrlHandler("file"); }
    std::vector<QUrl> urls;

public slots:
    void open(const QUrl& url) { urls.push_back(url); }
};

// Lives outside the fixture because Qt takes a plain function pointer as message handler, and a
// lambda converts to one only without captures.
std::vector<QString>& warnings()
{
    static std::vector<QString> w;
    return w;
}

class help_test : public ::testing::Test {
protected:
    void SetUp() override
    {
        warnings().clear();
        // Only warnings are kept; messages of other types are swallowed while this handler is
        // installed.
        previous_handler = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
            if (type == QtWarningMsg)
                warnings().push_back(text);
        });
        previous_name = QCoreApplication::applicationName();
    }
    void TearDown() override
    {
        qInstallMessageHandler(previous_handler);
        QCoreApplication::setApplicationName(previous_name);
        QSettings().remove("lang");
    }
    // QSettings() picks its store by the application name, so call this after setApplicationName,
    // or the value lands in another store.
    static void set_lang(const QString& code) { QSettings().setValue("lang", code); }
    static QString read(const QString& path)
    {
        QFile file(path);
        // Returns a visible marker on failure, so a failed comparison is not mistaken for an empty
        // page.
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString("<unreadable>");
    }

    url_catcher catcher;
    QtMessageHandler previous_handler = nullptr;
    QString previous_name;
};

} // namespace

// The German page must name the key Strg.
TEST_F(help_test, opens_the_page_of_the_language_with_keys_named)
{
    QCoreApplication::setApplicationName("Vexora");
    set_lang("de");
    ov::open_help(":/help_vx/index_%1.html");
    ASSERT_EQ(catcher.urls.size(), 1u);
    const QUrl url = catcher.urls[0];
    EXPECT_EQ(url.scheme(), "file");
    EXPECT_EQ(url.toLocalFile(), ov::help_folder() + "/vexora_help_de.html");
    EXPECT_TRUE(url.toString().startsWith("file:///")) << url.toString().toStdString();
    EXPECT_FALSE(url.toString().startsWith("file:////"));
    const QString page = read(url.toLocalFile());
    EXPECT_TRUE(page.contains("Strg+O"));
    EXPECT_TRUE(page.contains("Öffnen"));
    EXPECT_FALSE(page.contains("StXrg"));
    EXPECT_FALSE(page.contains("CtXrl"));
    EXPECT_TRUE(warnings().empty());

    // The copy lies in the user's own cache, not in the shared temporary folder.
    EXPECT_FALSE(url.toLocalFile().startsWith(QDir::tempPath() + "/vexora_help"));
}

TEST_F(help_test, falls_back_to_english_and_names_the_copy_after_the_application)
{
    struct row {
        const char* lang;
        const char* app;
        const char* file;
    };
    const row rows[] = {
        {"fr", "Vexora", "vexora_help_en.html"},   // known code without a page
        {"", "Vexora", "vexora_help_en.html"},     // no setting on an English system
        {"en", "My App", "myapp_help_en.html"},    // blanks removed, lower case
        {"../../x", "Vexora", "vexora_help_en.html"}, // never part of a path
    };
    // The catcher is shared by the rows, so it is emptied each time. The application name is set
    // before the language because it decides which settings store is used.
    for (const row& r : rows) {
        catcher.urls.clear();
        QCoreApplication::setApplicationName(r.app);
        if (*r.lang)
            set_lang(r.lang);
        else
            QSettings().remove("lang");
        // An unknown code such as "../../x" must yield the plain English file name, with nothing
        // of the code left in it.
        ov::open_help(":/help_vx/index_%1.html");
        ASSERT_EQ(catcher.urls.size(), 1u) << r.lang;
        EXPECT_EQ(QFileInfo(catcher.urls[0].toLocalFile()).fileName(), r.file) << r.lang;
        const QString page = read(catcher.urls[0].toLocalFile());
        EXPECT_TRUE(page.contains("Ctrl+O")) << r.lang;
        EXPECT_FALSE(page.contains("CtXrl"));
    }
}

// Puts a symbolic link where the copy belongs. Writing through it would overwrite victim.txt, so
// the link itself has to be replaced by a regular file.
TEST_F(help_test, replaces_an_earlier_copy_without_following_links)
{
    QCoreApplication::setApplicationName("Vexora");
    set_lang("en");
    QDir().mkpath(ov::help_folder());
    const QString copy = ov::help_folder() + "/vexora_help_en.html";
    const QString victim = ov::help_folder() + "/victim.txt";
    {
        // The inner scope closes the file, so its text is on disk before open_help runs.
        QFile v(victim);
        ASSERT_TRUE(v.open(QIODevice::WriteOnly));
        v.write("keep me");
    }
    // QFile::link does not replace an existing file, so a copy left by an earlier test must go
    // first.
    QFile::remove(copy);
    ASSERT_TRUE(QFile::link(victim, copy));
    ov::open_help(":/help_vx/index_%1.html");
    ASSERT_EQ(catcher.urls.size(), 1u);
    EXPECT_EQ(read(victim), "keep me");
    EXPECT_FALSE(QFileInfo(copy).isSymLink());
    EXPECT_TRUE(read(copy).contains("Ctrl+O"));
}

// Covers two failures, a page that cannot be read and a copy that cannot be written. Each must log
// exactly one warning and open nothing.
TEST_F(help_test, unreadable_or_unwritable_page_warns_and_opens_nothing)
{
    QCoreApplication::setApplicationName("Vexora");
    set_lang("en");
    ov::open_help(":/no_help/page_%1.html");
    EXPECT_TRUE(catcher.urls.empty());
    ASSERT_EQ(warnings().size(), 1u);
    EXPECT_EQ(warnings()[0], "Could not open help file for language \"en\" with template \":/no_help/page_%1.html\" "
                             "resulting in \":/no_help/page_en.html\"");

    // A plain file where the copy's folder should be: the copy cannot be written.
    warnings().clear();
    // Removes the folder but recreates its parent, so that a plain file can take the folder's name
    // and block its creation.
    QDir(ov::help_folder()).removeRecursively();
    QDir().mkpath(QFileInfo(ov::help_folder()).path());
    {
        QFile blocker(ov::help_folder());
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    ov::open_help(":/help_vx/index_%1.html");
    EXPECT_TRUE(catcher.urls.empty());
    ASSERT_EQ(warnings().size(), 1u);
    // The middle of the message is left unchecked because the folder's path differs between
    // machines.
    EXPECT_TRUE(warnings()[0].startsWith("Could not open help file for language \"en\""));
    EXPECT_TRUE(warnings()[0].endsWith("vexora_help_en.html\"")) << warnings()[0].toStdString();
    // Frees the name so that later calls can create the folder again.
    QFile::remove(ov::help_folder());
}

#include "help_test.moc"
