/*
 * Calls the message handler directly and through Qt's own logging, and compares what reaches
 * std::cout, std::cerr, the forward function and the message box. The forward function, the source
 * location switch, the installed handler and the box responder are process-wide, so the fixture
 * resets them after each test and a test sets only what it needs. Console output is read back
 * through capture_stream objects, and a responder answers the box in place of a user, so nothing
 * waits for a click. Two tests also call the handler from other threads and join them before they
 * read the results.
 */
#include "ov/message_handler.h"
#include "ov/message_box.h"

#include "support/test_support.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

using vexora_test::capture_stream;

namespace {

// Carries neither file nor function, so no source location can be added to a line that uses it.
const QMessageLogContext plain_context(nullptr, 0, nullptr, "default");

/// Clears the forward function and the context switch after each test.
class message_handler_test : public ::testing::Test {
protected:
    // Runs after a failed ASSERT too. The forward function and the responder often hold lambdas
    // that refer to locals of the test body, so leaving them set would let a later message touch
    // dead variables.
    void TearDown() override
    {
        ov::message_forward = nullptr;
        ov::install_message_handler(false, false);
        ov::message_box::responder = nullptr;
    }
};

} // namespace

TEST_F(message_handler_test, prefix_and_stream_per_kind)
{
    struct row {
        QtMsgType type;
        const char* prefix;
        bool error_stream;
    };
    const row rows[] = {
        {QtDebugMsg, "Debug: ", false},   {QtWarningMsg, "Warning: ", false}, {QtCriticalMsg, "Critical: ", true},
        {QtInfoMsg, "Info: ", false},
    };
    std::vector<QString> forwarded;
    ov::message_forward = [&](const QString& text) { forwarded.push_back(text); };
    for (const row& r : rows) {
        // Emptied per row, so the size check below counts the messages of this row alone.
        forwarded.clear();
        capture_stream out(std::cout), err(std::cerr);
        ov::message_handler(r.type, plain_context, "grüße");
        const std::string line = std::string(r.prefix) + "grüße\n";
        EXPECT_EQ(r.error_stream ? err.text() : out.text(), line) << r.prefix;
        // The other stream must stay empty: a line written to both would pass the check above.
        EXPECT_EQ(r.error_stream ? out.text() : err.text(), "") << r.prefix;
        ASSERT_EQ(forwarded.size(), 1u);
        // The forwarded text is the whole console line, with prefix and line end. The umlaut and
        // the ß show that both roads keep the text as UTF-8.
        EXPECT_EQ(forwarded[0], QString::fromUtf8(line.c_str()));
    }
    capture_stream out(std::cout), err(std::cerr);
    // A kind Qt does not name, within what the type holds (its kinds need three bits).
    ov::message_handler(QtMsgType(7), plain_context, "odd");
    EXPECT_EQ(out.text() + err.text(), "");
}

TEST_F(message_handler_test, drops_only_the_exact_known_png_warning)
{
    std::vector<QString> forwarded;
    ov::message_forward = [&](const QString& text) { forwarded.push_back(text); };
    capture_stream out(std::cout);
    ov::message_handler(QtWarningMsg, plain_context, "libpng warning: iCCP: known incorrect sRGB profile");
    EXPECT_EQ(out.text(), "");
    EXPECT_TRUE(forwarded.empty());
    // One more character at the end makes it a different warning, so a match on the beginning of
    // the text alone would wrongly drop it.
    ov::message_handler(QtWarningMsg, plain_context, "libpng warning: iCCP: known incorrect sRGB profile!");
    EXPECT_EQ(out.text(), "Warning: libpng warning: iCCP: known incorrect sRGB profile!\n");
    EXPECT_EQ(forwarded.size(), 1u);
}

TEST_F(message_handler_test, source_location_only_with_file_and_function)
{
    const QMessageLogContext full("a/b.cpp", 42, "void f()", "default");
    const QMessageLogContext no_function("a/b.cpp", 42, nullptr, "default");
    const QMessageLogContext no_file(nullptr, 42, "void f()", "default");
    // The second argument switches the source location on. The first stays false, because the
    // handler is called directly and Qt's messages need not reach it.
    ov::install_message_handler(false, true);
    capture_stream out(std::cout);
    ov::message_handler(QtInfoMsg, full, "m1");
    ov::message_handler(QtInfoMsg, no_function, "m2");
    ov::message_handler(QtInfoMsg, no_file, "m3");
    ov::install_message_handler(false, false);
    // The context is as complete as for "m1", so the missing location in the last line comes from
    // the switch alone.
    ov::message_handler(QtInfoMsg, full, "m4");
    EXPECT_EQ(out.text(), "Info: m1 (a/b.cpp:42, void f())\nInfo: m2\nInfo: m3\nInfo: m4\n");
}

TEST_F(message_handler_test, installed_for_qt_messages)
{
    ov::install_message_handler(true, false);
    {
        // The inner block ends these captures before the handler is taken out and std::cout is
        // captured anew.
        capture_stream out(std::cout), err(std::cerr);
        qInfo("through %s", "Qt");
        qCritical("broken");
        EXPECT_EQ(out.text(), "Info: through Qt\n");
        EXPECT_EQ(err.text(), "Critical: broken\n");
    }
    ov::install_message_handler(false, false);
    capture_stream out(std::cout);
    qInfo("default handler");
    // Qt's default handler does not print through std::cout, so an empty capture shows that ours
    // is no longer called.
    EXPECT_EQ(out.text(), "");
}

TEST_F(message_handler_test, fatal_prints_first_then_shows_a_box_on_the_gui_thread)
{
    const QString display_name = QGuiApplication::applicationDisplayName();
    capture_stream err(std::cerr);
    int boxes = 0;
    ov::message_box::responder = [&](ov::message_box& box) {
        ++boxes;
        // Checked from inside the responder, which runs while the box is up: the console line has
        // to be complete by then, not merely at the end of the test.
        EXPECT_EQ(err.text(), "Fatal: disk on fire\n");
        EXPECT_EQ(box.windowTitle(), "Fatal error");
        EXPECT_EQ(box.text(), display_name + " encountered a fatal error and must be terminated:\ndisk on fire");
        EXPECT_EQ(box.icon(), QMessageBox::Critical);
        EXPECT_EQ(box.standardButtons(), QMessageBox::Ok);
        return int(QMessageBox::Ok);
    };
    // A direct call returns to the test, whereas qFatal would end the process once the handler is
    // done.
    ov::message_handler(QtFatalMsg, plain_context, "disk on fire");
    EXPECT_EQ(boxes, 1);

    // Off the GUI thread no widget may be made: the console line is the whole report.
    std::thread worker([] { ov::message_handler(QtFatalMsg, plain_context, "worker fire"); });
    worker.join();
    EXPECT_EQ(boxes, 1);
    EXPECT_EQ(err.text(), "Fatal: disk on fire\nFatal: worker fire\n");
}

TEST_F(message_handler_test, lines_of_several_threads_stay_whole)
{
    capture_stream out(std::cout);
    // 4 threads of 200 lines give 800 different texts, since thread and line number are both part
    // of the text.
    constexpr int threads = 4, lines = 200;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([t] {
            for (int i = 0; i < lines; ++i)
                ov::message_handler(QtDebugMsg, plain_context, QString("thread %1 line %2").arg(t).arg(i));
        });
    for (auto& w : workers)
        w.join();
    // A torn or mixed line would add an unknown text or lose an expected one. The size of 800
    // rules out the first, the lookups below rule out the second.
    std::set<std::string> seen;
    std::istringstream text(out.text());
    for (std::string line; std::getline(text, line);)
        seen.insert(line);
    EXPECT_EQ(seen.size(), size_t(threads * lines));
    for (int t = 0; t < threads; ++t)
        for (int i = 0; i < lines; ++i)
            EXPECT_TRUE(seen.count("Debug: thread " + std::to_string(t) + " line " + std::to_string(i)));
}
