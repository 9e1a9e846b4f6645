/*
 * Tests the stream buffer that copies console output and the log window that shows it. Text
 * written to a stream waits in that buffer until a flush or until the buffer is full, then goes to
 * the console and to a copy guarded by a lock. While the window is open, the log's timer moves the
 * copy into the tab named after the application. Tests that need no console build a private log,
 * feed it directly and read back the stored text or the tab's page. Message boxes are answered
 * through one static responder, and saved files land in the desktop folder, which several tests
 * empty or share.
 */
#include "ov/application_log.h"
#include "ov/message_box.h"

#include "support/test_support.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>

#include <gtest/gtest.h>

#include <thread>

namespace {

/// Runs the event loop for a while, so the log's 100 ms timer fires.
void run_events(int milliseconds)
{
    // The nested loop delivers timer and queued events until the single shot ends it. Callers that
    // wait for the log pass 250, which spans two ticks of 100 ms, so one late tick does not fail a
    // test.
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

// Return has to reach the line edit as a real key press, because setText() alone does not signal
// it. sendEvent() delivers the event before it returns and does not take ownership, so the event
// can live on the stack and callers can check the result on the next line.
void press_return(QLineEdit* line)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(line, &press);
}

/// A log that does not capture the console, destroyed with its window at the end of the test.
struct private_log {
    // Created without a parent, so this struct is the sole owner and the destructor has to delete
    // it.
    ov::application_log* log = new ov::application_log(nullptr);
    ~private_log()
    {
        delete log;
        // Objects released through deleteLater() would otherwise wait for an event loop to pick
        // them up. Sending the posted deletions for every receiver frees them here, before the
        // next test looks at top-level widgets or builds its own log.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

// Returns what the tab displays, which differs from the stored text: a filter leaves lines out,
// and each added piece starts a new paragraph. The name must belong to an existing log, since
// value() answers an unknown name with a default entry.
QString page(const ov::application_log& log, const QString& name)
{
    return log.logs.value(name).edit->toPlainText();
}

/// Answers message boxes with `answer` and records titles and texts.
struct answer_boxes {
    explicit answer_boxes(int answer)
    {
        // The lambda holds this object's address, so the object must stay where it is, and the
        // destructor must reset the responder before `seen` goes away. Two of these must not
        // overlap: the one destroyed first would also remove the responder of the other.
        ov::message_box::responder = [this, answer](ov::message_box& box) {
            seen.push_back({box.windowTitle(), box.text()});
            return answer;
        };
    }
    ~answer_boxes() { ov::message_box::responder = nullptr; }
    std::vector<std::pair<QString, QString>> seen;
};

} // namespace

TEST(copy_streambuf, passes_text_on_at_flush_or_when_full)
{
    std::ostringstream console, copy;
    std::mutex lock;
    std::ostream stream(console.rdbuf());
    // Kept to check that the tee puts back exactly this buffer when it is destroyed.
    std::streambuf* own = stream.rdbuf();
    {
        ov::copy_streambuf<char> tee(stream, copy, lock);
        // Without a flush the three characters stay in the tee, so neither side may have them yet.
        // The std::endl below then delivers "abc\n" to both at once.
        stream << "abc";
        EXPECT_EQ(copy.str(), "");
        EXPECT_EQ(console.str(), "");
        stream << std::endl;
        EXPECT_EQ(copy.str(), "abc\n");
        EXPECT_EQ(console.str(), "abc\n");

        // 1022 characters wait; the 1023rd takes them all along.
        const std::string full(1022, 'x');
        stream << full;
        EXPECT_EQ(copy.str(), "abc\n");
        stream << 'y';
        EXPECT_EQ(copy.str(), "abc\n" + full + "y");
        EXPECT_EQ(console.str(), copy.str());

        // A zero byte is passed on like any other character.
        stream.write("a\0b\n", 4);
        stream.flush();
        // The length 4 is given explicitly here and in write(), because a plain C string would end
        // at the zero byte and the comparison would miss "b\n".
        EXPECT_EQ(console.str(), "abc\n" + full + "y" + std::string("a\0b\n", 4));
        EXPECT_EQ(copy.str(), console.str());

        // Deliberately not flushed before the scope ends, to show what the destructor does with
        // waiting text.
        stream << "left behind";
    }
    // The stream has its own buffer back; text that was never flushed is dropped.
    EXPECT_EQ(stream.rdbuf(), own);
    EXPECT_EQ(console.str().find("left behind"), std::string::npos);
}

TEST(copy_streambuf, writers_on_several_threads_lose_nothing)
{
    std::ostringstream console, copy;
    std::mutex lock;
    std::ostream stream(console.rdbuf());
    constexpr int threads = 4, lines = 500;
    {
        ov::copy_streambuf<char> tee(stream, copy, lock);
        std::vector<std::thread> writers;
        for (int t = 0; t < threads; ++t)
            writers.emplace_back([&stream, t] {
                // Each line is made of five separate insertions, and another thread may write
                // between any two of them. That is why the test compares total sizes and not whole
                // lines.
                for (int i = 0; i < lines; ++i)
                    stream << "t" << t << ":" << i << '\n';
            });
        for (auto& w : writers)
            w.join();
        // The joins come first, so no writer is active any more. This flush then delivers the rest
        // that did not fill the buffer; without it the tee's destructor would drop those
        // characters and both sizes would fall short.
        stream.flush();
    }
    std::map<std::string, int> seen;
    std::istringstream text(copy.str());
    for (std::string line; std::getline(text, line);)
        ++seen[line];
    // Lines of different threads may interleave piecewise, but no character is lost or doubled.
    EXPECT_EQ(copy.str().size(), console.str().size());
    // Worked out from the loop bounds: a thread writes 10 lines of 5 characters ("t0:0\n"), 90 of
    // 6 and 400 of 7, which makes 3390, so four threads give 13560.
    size_t expected_size = 0;
    for (int t = 0; t < threads; ++t)
        for (int i = 0; i < lines; ++i)
            expected_size += ("t" + std::to_string(t) + ":" + std::to_string(i) + "\n").size();
    EXPECT_EQ(copy.str().size(), expected_size);
}

// Follows console text from the streams to the tab. It uses the shared instance, because that is
// the log which owns the console, and this instance outlives the test. The test therefore removes
// its own command and hides the window at the end.
TEST(application_log, captures_the_console_and_shows_it_when_the_window_is_open)
{
    ov::application_log::create(nullptr);
    ov::application_log* log = ov::application_log::instance();
    ASSERT_NE(log, nullptr);
    // A second create() must keep the existing log, so the pointer fetched before stays valid.
    ov::application_log::create(nullptr);
    EXPECT_EQ(ov::application_log::instance(), log);
    EXPECT_TRUE(log->installed);

    // With the window hidden the timer leaves the text in `captured`, which the next checks rely
    // on.
    log->window->hide();
    std::cout << "from cout <b>not bold</b>" << std::endl;
    // std::cerr flushes after every insertion, so no std::endl is needed here. The worker below is
    // joined at once, which fixes the order of the three texts.
    std::cerr << "from cerr\n";
    std::thread([] { std::cerr << "from a worker" << std::endl; }).join();
    run_events(250);
    const QString app = QCoreApplication::applicationName();
    EXPECT_FALSE(log->logs.value(app).text.contains("from cout"));
    {
        // The timer and writers on other threads use `captured` too, so it may only be read under
        // the lock. The inner scope releases it before the window is opened and events run again.
        std::lock_guard<std::mutex> guard(log->capture_lock);
        EXPECT_NE(log->captured.str().find("from cout <b>not bold</b>\nfrom cerr\nfrom a worker\n"), std::string::npos);
    }

    log->open_log_window();
    run_events(250);
    EXPECT_TRUE(log->logs.value(app).text.contains("from cout <b>not bold</b>\nfrom cerr\nfrom a worker\n"));
    EXPECT_TRUE(page(*log, app).contains("from cout <b>not bold</b>"));
    {
        // The text was moved and not copied: once it is in the tab, nothing may remain to be added
        // a second time.
        std::lock_guard<std::mutex> guard(log->capture_lock);
        EXPECT_EQ(log->captured.str(), "");
    }

    // A second log, even installed, captures nothing: the console belongs to the first.
    {
        private_log second;
        second.log->install();
        EXPECT_FALSE(second.log->installed);
        EXPECT_TRUE(second.log->commands.empty());
    }

    // Commands: matched on the lower-case form, the longest name wins, the rest goes along as typed.
    log->filter->setText("HELP");
    press_return(log->filter);
    EXPECT_EQ(log->filter->text(), "");
    log->filter->setText("helpMe");
    press_return(log->filter);
    EXPECT_EQ(log->filter->text(), "");
    log->filter->setText("nothing such");
    press_return(log->filter);
    EXPECT_EQ(log->filter->text(), "nothing such");
    log->filter->clear();
    run_events(250);
    EXPECT_EQ(log->logs.value(app).text.count("List of commands:\n    help\n"), 2);

    bool ran = false;
    QString argument;
    // "Hex Me" becomes "hex me" for the lookup, which starts with "he" but not with "help". The
    // argument is cut from the typed text after two characters, so its capital M survives as "x
    // Me".
    log->commands["he"] = {[&](const QString& a) { ran = true, argument = a; }, true};
    log->filter->setText("Hex Me");
    press_return(log->filter);
    EXPECT_TRUE(ran);
    EXPECT_EQ(argument, "x Me");
    // The lambda refers to local variables of this test, so the command has to leave the shared
    // log before they go out of scope.
    log->commands.erase("he");
    log->window->hide();
}

TEST(application_log, named_logs_get_their_own_tabs)
{
    private_log p;
    ov::application_log& log = *p.log;
    const QString app = QCoreApplication::applicationName();
    ASSERT_EQ(log.tabs->count(), 1);
    EXPECT_EQ(log.tabs->tabText(0), app);
    EXPECT_EQ(log.logs.value(app).tab_index, 0);
    // isHidden() tells whether the bar itself was hidden, independent of whether its window is on
    // screen. One log needs no tab bar; it appears with the second.
    EXPECT_TRUE(log.tabs->tabBar()->isHidden());
    EXPECT_EQ(log.window->windowTitle(), "Application Log");
    EXPECT_EQ(log.window->size(), QSize(800, 300));
    EXPECT_FALSE(log.window->testAttribute(Qt::WA_QuitOnClose));
    EXPECT_EQ(log.filter->placeholderText(), "Filter...");
    EXPECT_EQ(log.save_button->text(), "Save to disk");
    EXPECT_EQ(log.clear_button->text(), "Clear log");
    EXPECT_EQ(log.network_button->text(), "Network report");

    // Called by name to prove that the method is known to Qt's meta-object system with exactly
    // these argument types. The first piece for an unknown name creates the tab, the second one
    // reuses it.
    ASSERT_TRUE(QMetaObject::invokeMethod(&log, "add_data", Q_ARG(QString, "render"), Q_ARG(QString, "first")));
    log.add_data("render", "<i>second</i> & more");
    ASSERT_EQ(log.tabs->count(), 2);
    EXPECT_EQ(log.logs.value("render").tab_index, 1);
    EXPECT_EQ(log.tabs->tabText(1), "render");
    EXPECT_FALSE(log.tabs->tabBar()->isHidden());
    // The stored text joins the pieces without a separator, whereas the page starts a new
    // paragraph for each. Markup must show up as typed in both.
    EXPECT_EQ(log.logs.value("render").text, "first<i>second</i> & more");
    EXPECT_EQ(page(log, "render"), "first\n<i>second</i> & more");
}

TEST(application_log, filter_shows_matching_lines_only)
{
    private_log p;
    ov::application_log& log = *p.log;
    const QString app = QCoreApplication::applicationName();
    log.add_data(app, "a error\n\nb\nERROR 2");
    // Matching ignores case. Of the four lines, "a error" and "ERROR 2" contain "err"; the empty
    // line and "b" are dropped, and every line kept ends with a newline.
    log.filter->setText("ERR");
    EXPECT_EQ(page(log, app), "a error\nERROR 2\n");
    // The filter also applies to text that arrives later: the leading newline and "c" add nothing
    // to the page.
    log.add_data(app, "\nerr <b>3</b>\nc");
    EXPECT_EQ(page(log, app), "a error\nERROR 2\nerr <b>3</b>\n");
    // Switching tabs shows the other log through the same filter.
    log.add_data("other", "no\nan Error");
    log.tabs->setCurrentIndex(1);
    EXPECT_EQ(page(log, "other"), "an Error\n");
    log.filter->clear();
    EXPECT_EQ(page(log, "other"), "no\nan Error");
    run_events(400); // the line edit's clear button fades out before the log goes
}

TEST(application_log, clear_asks_first)
{
    private_log p;
    ov::application_log& log = *p.log;
    const QString app = QCoreApplication::applicationName();
    log.add_data(app, "one");
    log.add_data("two", "2");
    {
        // The scope ends this responder before the second one is set. In the other order its
        // destructor would remove the one that answers Yes.
        answer_boxes boxes(QMessageBox::No);
        log.clear_button->click();
        ASSERT_EQ(boxes.seen.size(), 1u);
        EXPECT_EQ(boxes.seen[0].first, "Clear application logs");
        EXPECT_EQ(boxes.seen[0].second, "Do you really want to clear the application logs?");
        EXPECT_EQ(log.logs.value(app).text, "one");
    }
    answer_boxes boxes(QMessageBox::Yes);
    log.clear_button->click();
    EXPECT_EQ(log.logs.value(app).text, "");
    // Clearing covers all logs and not just the current tab, but the tabs themselves stay.
    EXPECT_EQ(log.logs.value("two").text, "");
    EXPECT_EQ(page(log, "two"), "");
    EXPECT_EQ(log.tabs->count(), 2);
}

TEST(application_log, full_text_and_saving_to_the_desktop)
{
    private_log p;
    ov::application_log& log = *p.log;
    const QString app = QCoreApplication::applicationName();
    const QString rule(80, '-');
    const QString fresh = log.full_text();
    EXPECT_TRUE(fresh.startsWith("Application: " + app + " (" + QCoreApplication::applicationVersion() +
                                 ")\nInstalled at: " + QCoreApplication::applicationDirPath() + "\nDate: "));
    // An empty log contributes no text, so a fresh report ends with the rule and a blank line.
    EXPECT_TRUE(fresh.endsWith(rule + "\n\n"));
    EXPECT_TRUE(fresh.contains(rule + "\n" + log.network_report() + rule + "\n\n"));

    log.add_data(app, "main text");
    // Added in reverse order on purpose: the report lists the named logs alphabetically after the
    // application's own.
    log.add_data("b-log", "bee");
    log.add_data("a-log", "ay");
    EXPECT_TRUE(log.full_text().endsWith(rule + "\n\nmain text\n\n" + rule + "\nApplication: a-log\nay\n\n" + rule +
                                         "\nApplication: b-log\nbee"));

    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    // Clears the path in both forms it may have from an earlier run, a folder or a plain file, so
    // that the blocker can be created at exactly this place.
    QDir(desktop).removeRecursively();
    QFile::remove(desktop);
    {
        // A plain file where the desktop folder should be: nothing can be saved there.
        QFile blocker(desktop);
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    {
        answer_boxes boxes(QMessageBox::Ok);
        log.save_button->click();
        ASSERT_EQ(boxes.seen.size(), 1u);
        EXPECT_EQ(boxes.seen[0].first, "Failed to save application logs");
        EXPECT_TRUE(boxes.seen[0].second.startsWith("Can't save the application logs to\n" + desktop + "/" + app +
                                                    " Log "));
        EXPECT_TRUE(boxes.seen[0].second.endsWith(
            ".log\n\nYou might not have write permission or the disk might be full."));
        // A direct call reports failure through an empty name. It stays inside the scope because
        // it brings up a failure box of its own, which also needs an answer.
        EXPECT_EQ(log.save_log(), "");
    }
    QFile::remove(desktop);
    QDir().mkpath(desktop);

    answer_boxes boxes(QMessageBox::Ok);
    // Taken before the click, so the seconds in the file name must lie between this value and the
    // time of the check.
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    log.save_button->click();
    ASSERT_EQ(boxes.seen.size(), 1u);
    EXPECT_EQ(boxes.seen[0].first, "Application logs saved");
    const QString prefix = "The application logs were saved to\n";
    ASSERT_TRUE(boxes.seen[0].second.startsWith(prefix));
    const QString path = boxes.seen[0].second.mid(prefix.size());
    const QString name = QFileInfo(path).fileName();
    EXPECT_EQ(QFileInfo(path).absolutePath(), desktop);
    ASSERT_TRUE(name.startsWith(app + " Log ") && name.endsWith(".log")) << name.toStdString();
    // Cuts the digits out of "<name> Log <seconds>.log": 5 characters for " Log " are skipped, and
    // 9 are taken off the length for " Log " and ".log". With a name of 4 characters and 10 digits
    // the length is 23 - 4 - 9 = 10.
    const qint64 stamp = name.mid(app.size() + 5, name.size() - app.size() - 9).toLongLong();
    EXPECT_GE(stamp, before);
    EXPECT_LE(stamp, QDateTime::currentSecsSinceEpoch());
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray bytes = saved.readAll();
    EXPECT_TRUE(bytes.endsWith("main text\r\n\r\n" + rule.toUtf8() + "\r\nApplication: a-log\r\nay\r\n\r\n" +
                               rule.toUtf8() + "\r\nApplication: b-log\r\nbee"));
    // Equal counts mean that no newline was written without its carriage return.
    EXPECT_EQ(bytes.count("\n"), bytes.count("\r\n"));
}

// A full disk (a file-size limit) under a log smaller than the file's buffer: the write takes all of it and only the
// flush fails. The save says so with what reached the file, returns no name and shows no "saved" box.
TEST(application_log, a_save_on_a_full_disk_says_it_failed_and_nothing_else)
{
    private_log p;
    ov::application_log& log = *p.log;
    log.add_data(QCoreApplication::applicationName(), QString(3000, 'x'));
    // The failure text names the size in bytes as written, so newlines count double and the text
    // is measured as UTF-8.
    const qint64 size = log.full_text().replace("\n", "\r\n").toUtf8().size();
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    QDir(desktop).removeRecursively();
    QFile::remove(desktop);
    ASSERT_TRUE(QDir().mkpath(desktop));

    answer_boxes boxes(QMessageBox::Ok);
    QString returned = "unset";
    {
        // The limit covers just the two saves and ends before the checks, which create no files of
        // their own.
        const vexora_test::scoped_file_size_limit full(1000);
        log.save_button->click();
        returned = log.save_log();
    }
    EXPECT_EQ(returned, "");
    ASSERT_EQ(boxes.seen.size(), 2u) << "one failure box for each save, and nothing else";
    // Both saves may fall into the same second and then share one file name. The test therefore
    // asks for at least one file, although it expects two boxes.
    const QStringList files = QDir(desktop).entryList(QDir::Files);
    ASSERT_FALSE(files.isEmpty());
    for (const auto& [title, text] : boxes.seen) {
        EXPECT_EQ(title, "Failed to save application logs");
        EXPECT_TRUE(text.startsWith("Failed to write the complete application logs to\n" + desktop + "/")) << text.toStdString();
        EXPECT_TRUE(text.endsWith(QString("\n\nCould only write 1000/%1 bytes. The disk might be full.").arg(size)))
            << text.toStdString();
    }
    EXPECT_EQ(QFileInfo(desktop + "/" + files[0]).size(), 1000);
}

TEST(application_log, file_name_keeps_a_percent_sign_of_the_application_name)
{
    private_log p;
    const QString app = QCoreApplication::applicationName();
    // "%1" is a placeholder to QString::arg(), so a file name built by repeated substitution would
    // lose it or put the time there.
    QCoreApplication::setApplicationName("Grade 50%1 off");
    QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation));
    const QString path = p.log->save_log();
    // Restored before any check, because other tests look up their main log by the application's
    // name.
    QCoreApplication::setApplicationName(app);
    const QString name = QFileInfo(path).fileName();
    EXPECT_TRUE(name.startsWith("Grade 50%1 off Log ") && name.endsWith(".log")) << name.toStdString();
    EXPECT_TRUE(QFile::exists(path));
    QFile::remove(path);
}

TEST(application_log, network_report_lists_every_interface)
{
    private_log p;
    const QString report = p.log->network_report();
    // The same interfaces the kernel lists.
    const QStringList names = QDir("/sys/class/net").entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    ASSERT_FALSE(names.isEmpty());
    for (const QString& name : names)
        EXPECT_TRUE(report.contains("Interface: " + name + " (")) << name.toStdString();
    EXPECT_TRUE(report.contains("Interface: lo (lo) HW: 00:00:00:00:00:00\n\tIsUp|IsRunning|IsLoopBack"));
    EXPECT_TRUE(report.contains("\tAddress: 127.0.0.1/8\n"));

    // The click returns while the window is still open, so it can be looked up among the top-level
    // widgets by its title.
    p.log->network_button->click();
    QTextEdit* shown = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->windowTitle() == "Network report" && w->isVisible())
            shown = qobject_cast<QTextEdit*>(w);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->toPlainText(), report);
    EXPECT_TRUE(shown->isReadOnly());
    EXPECT_EQ(shown->windowModality(), Qt::ApplicationModal);
    EXPECT_EQ(shown->lineWrapMode(), QTextEdit::NoWrap);
    EXPECT_EQ(shown->font().family(), "monospace");
    shown->close();
    // Closing a window may only post its deletion; this carries it out before the log is
    // destroyed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
