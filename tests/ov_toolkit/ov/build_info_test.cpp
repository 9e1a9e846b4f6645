/*
 * Checks the build information built into the program: the revision against the one git reports,
 * the component table and system report text against exact layouts, the message box that shows the
 * report, and the CMake script that generates the revision source. Expected texts are composed
 * from the same accessors the report draws on, so a format change shows up in several tests at
 * once. The box test works through a global responder, which has to be cleared before its captured
 * counter goes out of scope. The script test needs cmake to be runnable and writes into temporary
 * directories.
 */
#include "ov/build_info.h"
#include "ov/message_box.h"

#include "support/test_support.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSysInfo>

#include <gtest/gtest.h>

namespace {

// The first git call just tells whether the sources lie in a checkout. When either call fails the
// result is seven zeros, the value the generated unit holds in that case, so the comparison also
// works for an unpacked source tree.
std::string checkout_revision()
{
    std::string top;
    if (vexora_test::run_program({"git", "-C", vexora_test::source_dir(), "rev-parse", "--show-toplevel"}, &top) != 0)
        return "0000000";
    std::string head;
    if (vexora_test::run_program({"git", "-C", vexora_test::source_dir(), "rev-parse", "--short=7", "HEAD"}, &head) != 0)
        return "0000000";
    // git ends its output with a newline and may print more than seven digits when a shorter
    // prefix is ambiguous, so the text is cut to the length the program stores.
    return head.substr(0, 7);
}

} // namespace

TEST(build_info, revision_is_the_checkouts)
{
    const std::string revision = ov::build_revision();
    EXPECT_TRUE(QRegularExpression("^[0-9a-f]{7}$").match(QString::fromStdString(revision)).hasMatch()) << revision;
    EXPECT_EQ(revision, checkout_revision());

    const auto table = ov::module_revisions();
    // Stops the test on a wrong size, before the lookups by name that follow.
    ASSERT_EQ(table.size(), 3u);
    EXPECT_EQ(table.at("application"), revision);
    EXPECT_EQ(ov::component_versions_text(), "Component: application\tVersion: " + revision +
                                                 "\nComponent: ov_infrastructure\tVersion: " + table.at("ov_infrastructure") +
                                                 "\nComponent: ov_toolkit\tVersion: " + table.at("ov_toolkit") + "\n");
}

TEST(build_info, report_text)
{
    const QString components = QString::fromStdString(ov::component_versions_text());
    const QString text = ov::system_report_text({});
    const QString head = QString("OS: %1\nABI: %2\n").arg(QSysInfo::prettyProductName(), QSysInfo::buildAbi());
    EXPECT_TRUE(text.startsWith(head)) << text.toStdString();
    // The build stamp has the form of __DATE__ and __TIME__, which pad a day below 10 with a
    // space, hence [ 1-3]. Names and component text are escaped because a dot in a version would
    // otherwise match any character.
    const QRegularExpression layout(
        "^OS: [^\n]*\nABI: [^\n]*\n(GCC|Clang) Version: \\d+\\.\\d+\\.\\d+\n\nApplication: " +
        QRegularExpression::escape(QCoreApplication::applicationName()) + "\nVersion: " +
        QRegularExpression::escape(QCoreApplication::applicationVersion()) +
        "\nBuild: [A-Z][a-z]{2} [ 1-3]\\d \\d{4} \\d\\d:\\d\\d:\\d\\d\n\n" + QRegularExpression::escape(components) +
        "$");
    EXPECT_TRUE(layout.match(text).hasMatch()) << text.toStdString();

    const QString one = ov::system_report_text({{"Monitor", "sRGB"}});
    EXPECT_EQ(one, text + "\nMonitor:\t\tsRGB\n");
    // Passed as b, a and expected as a, b: the extra entries are written in key order after the
    // unchanged report.
    const QString two = ov::system_report_text({{"b", "2"}, {"a", "1"}});
    EXPECT_EQ(two, text + "\na:\t\t1\nb:\t\t2\n");
}

TEST(build_info, report_box)
{
    int shown = 0;
    // Answers the box in place of a user, so the test does not block in a modal dialog.
    ov::message_box::responder = [&](ov::message_box& box) {
        ++shown;
        EXPECT_EQ(box.windowTitle(), "Application Information");
        EXPECT_EQ(box.icon(), QMessageBox::Information);
        EXPECT_EQ(box.standardButtons(), QMessageBox::Ok);
        EXPECT_EQ(box.text(), ov::system_report_text({}));
        EXPECT_TRUE(box.text().contains(QString::fromStdString("Version: " + ov::build_revision() + "\n")));
        return int(QMessageBox::Ok);
    };
    ov::system_report(nullptr, {});
    ov::message_box::responder = nullptr;
    // The checks inside the responder count for nothing if it is never called; this proves that it
    // ran once.
    EXPECT_EQ(shown, 1);
}

TEST(build_info, revision_unit_is_rewritten_only_when_the_revision_changes)
{
    const std::string script = vexora_test::source_dir() + "/cmake/build_revision.cmake";
    const std::string outside = vexora_test::make_temp_dir("unpacked");
    const std::string output = vexora_test::make_temp_dir("generated") + "/build_revision.cpp";
    auto generate = [&](const std::string& source) {
        return vexora_test::run_program({"cmake", "-DSOURCE_DIR=" + source, "-DOUTPUT=" + output, "-P", script});
    };
    auto read = [&] { return vexora_test::read_file(output); };

    // Outside a checkout the revision reads as zeros.
    ASSERT_EQ(generate(outside), 0);
    EXPECT_NE(read().find("source_revision = \"0000000\";"), std::string::npos) << read();

    ASSERT_EQ(generate(vexora_test::source_dir()), 0);
    EXPECT_NE(read().find("source_revision = \"" + checkout_revision() + "\";"), std::string::npos) << read();
    // A second run with the same revision must leave the modification time alone, since a newer
    // file would make a build recompile it and link again.
    const QDateTime written = QFileInfo(QString::fromStdString(output)).lastModified();
    ASSERT_EQ(generate(vexora_test::source_dir()), 0);
    EXPECT_EQ(QFileInfo(QString::fromStdString(output)).lastModified(), written);
}
