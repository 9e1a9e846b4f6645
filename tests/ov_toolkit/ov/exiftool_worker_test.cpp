// The bridge's process protocol, driven against a fake ExifTool whose every reply a test plans.
#include "ov/exiftool_worker.h"

#include "ov_toolkit/ov/exiftool_test_support.h"

#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QScopeGuard>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <unistd.h>

using vexora_test::fake_exiftool;
using vexora_test::message_log;

namespace {

TEST(ExiftoolWorker, ReplyEndsOnlyAtAWholeMarkerLine)
{
    // A reply_length of -1 means that no complete marker has arrived yet. Otherwise the reply is
    // that many bytes long, and marker_length more bytes, line end included, belong to the marker.
    struct row {
        const char* output;
        int reply_length;
        int marker_length;
    };
    // In the second row "-A=1\n" gives 5 reply bytes and "{ready7}\n" gives 9 marker bytes; "-B"
    // is left over for the next reply. With CR LF both lengths grow by one.
    const row rows[] = {
        {"{ready7}\n", 0, 9},
        {"-A=1\n{ready7}\n-B", 5, 9},
        {"-A=1\r\n{ready7}\r\n", 6, 10},
        {"-A=1\n{ready7}", -1, 0},             // line end not yet here
        {"-A=1\n{ready7}\r", -1, 0},           // half of CR LF
        {"-A=1\n{rea", -1, 0},                 // marker split across reads
        {"-Artist={ready7}\n", -1, 0},          // a value that ends in the marker text
        {"-Artist={ready7}\n{ready7}\n", 17, 9}, // ... and the real marker after it
        {"{ready7}x\n{ready7}\n", 10, 9},       // marker text followed by more text is no marker
        {"{ready17}\n", -1, 0},
        {"{ready1}\n", -1, 0},
    };
    for (const row& r : rows) {
        const ov::reply_end end = ov::find_reply_end(QByteArray(r.output), "{ready7}");
        EXPECT_EQ(end.reply_length, r.reply_length) << r.output;
        // Without a marker only the -1 counts, so the zeros in those rows are not compared.
        if (r.reply_length >= 0) {
            EXPECT_EQ(end.marker_length, r.marker_length) << r.output;
        }
    }
}

TEST(ExiftoolWorker, ParsesArgumentLinesIntoTags)
{
    // A line splits at its first '=', so Comment keeps "a=b=c". The first character is dropped
    // whatever it is, which turns "xKey" into "Key". Key and value are trimmed, lines without '='
    // are skipped, and the second Make replaces the first.
    QByteArray reply("-Orientation=Rotate 90 CW\r\n"
                     "-Comment=a=b=c\n"
                     "\n"
                     "no equals sign here\n"
                     "-Make=First\n"
                     "-Make=Second\n"
                     "xKey =  spaced value \n"
                     "-Grüße=Äpfel\n"
                     "-Before=nul");
    // Appended by itself because a QByteArray built from a C string ends at the first NUL. Parsing
    // stops at this byte: "Before" is kept and "After" is lost.
    reply.append('\0');
    reply.append("-After=gone\n");
    const exif_tag_map tags = ov::parse_tag_reply(reply);
    const exif_tag_map expected{{"Orientation", "Rotate 90 CW"}, {"Comment", "a=b=c"},  {"Make", "Second"},
                                {"Key", "spaced value"},        {"Grüße", "Äpfel"},     {"Before", "nul"}};
    EXPECT_EQ(tags, expected);
    EXPECT_TRUE(ov::parse_tag_reply(QByteArray()).isEmpty());
}

TEST(ExiftoolWorker, ProgramBesideTheApplicationComesBeforePath)
{
    const QString beside = QString::fromStdString(vexora_test::make_temp_dir("app"));
    const QString on_path = QString::fromStdString(vexora_test::make_temp_dir("bin"));
    // Both files start without execute permission. The test then grants it one by one, to show
    // that merely existing in the application's folder is not enough to be chosen.
    for (const QString& folder : {beside, on_path}) {
        QFile file(folder + "/exiftool");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n");
    }
    QFile::setPermissions(on_path + "/exiftool", QFile::ReadOwner | QFile::ExeOwner);
    const QByteArray old_path = qgetenv("PATH");
    // PATH becomes this one folder, so an exiftool installed on the machine cannot be found by
    // accident.
    qputenv("PATH", on_path.toUtf8());

    EXPECT_EQ(ov::find_exiftool_program(beside), on_path + "/exiftool") << "not executable beside the program";
    QFile::setPermissions(beside + "/exiftool", QFile::ReadOwner | QFile::ExeOwner);
    EXPECT_EQ(ov::find_exiftool_program(beside), beside + "/exiftool");
    QFile::remove(on_path + "/exiftool");
    // The executable in the other folder still exists, but that folder is now neither on PATH nor
    // passed in, so the result is empty.
    EXPECT_EQ(ov::find_exiftool_program(on_path), QString());

    // Restored by hand. The fatal checks all come before PATH is changed, so an early return from
    // one of them cannot leave it altered.
    qputenv("PATH", old_path);
}

TEST(ExiftoolWorker, CommandsCarryTheirIdsAndExactTexts)
{
    fake_exiftool fake;
    // The "%1" would be replaced if the command were put together by QString::arg() calls applied
    // after the name was inserted. The "50%1 %2" value below tests the same for tag values.
    const QString file = fake.file("pic 1%1.jpg");
    message_log log;

    EXPECT_TRUE(ov::exiftool::read_tags(file, false, false).isEmpty());
    EXPECT_TRUE(ov::exiftool::read_tags(file, true, false).isEmpty());
    EXPECT_TRUE(ov::exiftool::write_tags(file, {}));
    EXPECT_TRUE(ov::exiftool::write_tags(file, {{"Artist", "50%1 %2"}, {"Orientation#", "6"}}));

    QStringList events = fake.events();
    // One start and four commands; fatal because the entries are then taken by index.
    ASSERT_EQ(events.size(), 5);
    EXPECT_EQ(events.takeFirst(), "start");
    // "command " is eight characters long, and the id follows. Earlier tests in the same process
    // may have used ids, so the later ones are compared relative to this first one.
    const int first = events[0].mid(8).toInt();
    // Run alone in its process, as ctest runs it, this test makes the run's first request.
    if (::testing::UnitTest::GetInstance()->test_to_run_count() == 1) {
        EXPECT_EQ(first, 0);
    }
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(events[i], QString("command %1").arg(first + i));

    const QByteArray name = file.toUtf8();
    // Each command is its options and file name, one per line, then a blank line and -execute with
    // the id. The write commands start with a blank line and put the tags after -m, in key order.
    // The write without tags is still sent.
    const QByteArray expected = name + "\n\n-execute" + QByteArray::number(first) + "\n" +
                                "-G1\n" + name + "\n\n-execute" + QByteArray::number(first + 1) + "\n" +
                                "\n" + name + "\n-overwrite_original_in_place\n-m\n\n-execute" +
                                QByteArray::number(first + 2) + "\n" +
                                "\n" + name + "\n-overwrite_original_in_place\n-m\n-Artist=50%1 %2\n-Orientation#=6\n"
                                "\n-execute" + QByteArray::number(first + 3) + "\n";
    EXPECT_EQ(fake.commands(), expected);

    // exiftool applies what follows -common_args to every -execute command, so the character set,
    // output form and sorting are given once at the start and not with each request.
    const QStringList arguments{"-stay_open", "1",     "-@",    "-",          "-common_args",
                                "-charset",   "filename=utf8", "-args", "-sort", "-fast",
                                "-userParam", "processOwner=" + QCoreApplication::applicationName()};
    EXPECT_EQ(fake.arguments(), arguments);
    EXPECT_TRUE(log.contains("info: void ov::exiftool_worker_init(): Worker started: Ok"));
}

TEST(ExiftoolWorker, RepliesAreCutAtTheirMarkers)
{
    // `reads` says how many reads to make, and `last` which tags the final one must return;
    // results of earlier reads are not compared.
    struct row {
        const char* name;
        const char* plan;
        int reads;
        exif_tag_map last;
    };
    // In the third row the first write already holds "-Early=1" behind the marker. It is kept and
    // opens the second reply, so the second read returns both Early and B. In the NUL row the tags
    // after the NUL are lost, yet the marker behind it still ends the reply.
    const row rows[] = {
        {"marker split across writes", R"({"replies":[{"chunks":["-A=1\n{rea","dy{id}}\n"],"pause":0.15}]})", 1,
         {{"A", "1"}}},
        {"CR LF line ends", R"({"replies":[{"chunks":["-A=1\r\n{ready}\r\n"]}]})", 1, {{"A", "1"}}},
        {"bytes after a marker begin the next reply",
         R"({"replies":[{"chunks":["-A=1\n{ready}\n-Early=1\n"]},{"chunks":["-B=2\n{ready}\n"]}]})", 2,
         {{"Early", "1"}, {"B", "2"}}},
        {"reply with a NUL byte", R"({"replies":[{"chunks":["-A=1\n-B=\u0000x\n-C=3\n{ready}\n"]}]})", 1,
         {{"A", "1"}, {"B", ""}}},
        {"many small writes", R"({"replies":[{"chunks":["-A","=","1\n","{","ready{id}","}","\n"],"pause":0.02}]})", 1,
         {{"A", "1"}}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        // A new fake for each row stops the bridge first, so bytes left over from one row cannot
        // reach the next.
        fake_exiftool fake(r.plan);
        exif_tag_map tags;
        for (int i = 0; i < r.reads; ++i)
            tags = ov::exiftool::read_tags(fake.file("a.jpg"), false, false);
        EXPECT_EQ(tags, r.last);
    }
}

TEST(ExiftoolWorker, TagValueEndingInTheMarkerDoesNotEndTheReply)
{
    // The value carries this request's own marker; a reply cut there would hand the rest to the next file.
    fake_exiftool fake(R"({"replies":[{"chunks":["-Artist={ready}\n-B=2\n{ready}\n"]},)"
                       R"({"chunks":["-C=3\n{ready}\n"]}]})");
    const exif_tag_map first = ov::exiftool::read_tags(fake.file("a.jpg"), false, false);
    EXPECT_EQ(first.value("B"), "2");
    // The id is not known in advance, so only the beginning of the marker text is compared.
    EXPECT_TRUE(first.value("Artist").startsWith("{ready"));
    EXPECT_EQ(ov::exiftool::read_tags(fake.file("b.jpg"), false, false), (exif_tag_map{{"C", "3"}}));
}

TEST(ExiftoolWorker, SecondCommandIsWrittenOnlyAfterTheFirstReply)
{
    // The first reply takes 0.3 s, so the second request is already waiting while the first is
    // open. If its command were written too soon, the fake would record an "early" event.
    fake_exiftool fake(R"({"replies":[{"delay":0.3,"chunks":["-A=1\n{ready}\n"]},{"chunks":["-B=2\n{ready}\n"]}]})");
    ov::exif_response* first = ov::exiftool::start_task("/a.jpg\n");
    ov::exif_response* second = ov::exiftool::start_task("/b.jpg\n");
    ASSERT_TRUE(first->wait(10000));
    ASSERT_TRUE(second->wait(10000));
    EXPECT_EQ(first->data, "-A=1\n");
    EXPECT_EQ(second->data, "-B=2\n");
    // Ids follow the order in which the requests were started.
    EXPECT_EQ(second->id, first->id + 1);
    EXPECT_EQ(first->parent(), second->parent()) << "the bridge was started once";
    EXPECT_EQ(first->parent()->objectName(), "Exiftol IO Worker");
    for (const QString& event : fake.events())
        EXPECT_FALSE(event.startsWith("early")) << event.toStdString();
}

TEST(ExiftoolWorker, TimedOutRequestsFailAndALateReplyStaysWithItsRequest)
{
    // The first reply comes after 0.6 s, long past the 200 ms limit set below; the second is
    // prompt; the third never comes.
    fake_exiftool fake(R"({"replies":[{"delay":0.6,"chunks":["-Late=1\n{ready}\n"]},)"
                       R"({"chunks":["-Next=2\n{ready}\n"]},{"silent":true}]})");
    ov::exiftool::set_request_timeout_ms(200);
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(ov::exiftool::read_tags(fake.file("a.jpg"), false, false).isEmpty());
    // Slightly under 200 ms to allow for timer rounding.
    EXPECT_GE(clock.elapsed(), 190);

    // The next command can be written only when the late reply has arrived, so this request needs
    // a limit that covers the rest of the 0.6 s. Its result must not contain the "Late" tag.
    ov::exiftool::set_request_timeout_ms(10000);
    EXPECT_EQ(ov::exiftool::read_tags(fake.file("b.jpg"), false, false), (exif_tag_map{{"Next", "2"}}));

    ov::exiftool::set_request_timeout_ms(200);
    ov::exif_response* stuck = ov::exiftool::start_task("/c.jpg\n");
    QList<ov::exif_error> errors;
    int finished = 0;
    QObject::connect(stuck, &ov::exif_response::error, [&](ov::exif_error e) { errors << e; });
    QObject::connect(stuck, &ov::exif_response::finished, [&] { ++finished; });
    // A time-out reports its error once and then counts as finished too, so code waiting for
    // `finished` is released on failure as well.
    EXPECT_FALSE(stuck->wait(200));
    EXPECT_EQ(errors, QList<ov::exif_error>{ov::exif_error::timed_out});
    EXPECT_EQ(finished, 1);
    // The silent request still occupies the process, so this write cannot get its turn and fails
    // by its own time-out.
    EXPECT_FALSE(ov::exiftool::write_tags(fake.path() + "/c.jpg", {{"Artist", "x"}}));
}

TEST(ExiftoolWorker, MissingProgramFailsEveryRequestAtOnce)
{
    // PATH is now a folder without exiftool, so the start itself has to fail.
    fake_exiftool none("{}", false);
    message_log log;
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(ov::exiftool::read_tags(none.file("a.jpg"), false, false).isEmpty());
    EXPECT_FALSE(ov::exiftool::write_tags("/tmp/a.jpg", {{"Artist", "x"}}));
    EXPECT_TRUE(ov::exiftool::read_tags(none.file("b.jpg"), false, false).isEmpty());
    // Three requests that each waited for a time-out of the usual 60 s would go far beyond this
    // bound.
    EXPECT_LT(clock.elapsed(), 20000) << "requests waited for their time-out";

    EXPECT_TRUE(log.contains("critical: exiftool: Executable '" + QCoreApplication::applicationDirPath() +
                             "/exiftool' does not exist..."));
    EXPECT_TRUE(log.contains("warning: bool ov::exiftool_worker::start(): Could not start exiftool:"));
    EXPECT_TRUE(log.contains("info: void ov::exiftool_worker_init(): Worker started: Failed"));
    // One line for each of the three requests, so the later ones are refused with the same reason
    // as the first.
    EXPECT_EQ(log.count("failed: exiftool is not running."), 3);
}

// ExifTool can die on a file's tags; the request it was serving fails, and the next request starts it again
// instead of failing for the rest of the run.
TEST(ExiftoolWorker, ProcessEndingDuringARequestFailsItAndTheNextStartsItAgain)
{
    // The first reply stops in the middle of a line and the process exits. The second reply is
    // then given by the restarted process.
    fake_exiftool fake(R"({"replies":[{"chunks":["-A="],"then":"exit"},{"chunks":["-B=2\n{ready}\n"]}]})");
    message_log log;
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(ov::exiftool::read_tags(fake.file("a.jpg"), false, false).isEmpty());
    // Shows that the request failed when the process ended and did not sit out its time-out.
    EXPECT_LT(clock.elapsed(), 20000);
    EXPECT_TRUE(log.contains("failed: exiftool has ended."));

    EXPECT_EQ(ov::exiftool::read_tags(fake.file("b.jpg"), false, false), (exif_tag_map{{"B", "2"}}));
    EXPECT_TRUE(ov::exiftool::write_tags(fake.path() + "/b.jpg", {{"Artist", "x"}}));
    // The first start and the restart. The write reuses the restarted process and causes no third
    // one.
    EXPECT_EQ(fake.events().count("start"), 2);
    EXPECT_FALSE(log.contains("exiftool is not running"));
}

// A folder would give the merged tags of its files, and a missing file has none: neither is asked about.
TEST(ExiftoolWorker, ReadsTagsOfRegularFilesOnly)
{
    fake_exiftool fake;
    message_log log;
    QDir(fake.path()).mkdir("folder.jpg");
    // A folder with a picture's extension, a name that does not exist, and a plain folder: the
    // decision rests on the kind of file and not on the name.
    for (const QString& name : {fake.path() + "/folder.jpg", fake.path() + "/missing.jpg", fake.path()}) {
        EXPECT_TRUE(ov::exiftool::read_tags(name, false, false).isEmpty()) << name.toStdString();
        EXPECT_TRUE(log.contains("Not reading tags of '" + name + "': it is not a regular file.")) << name.toStdString();
    }
    // Not one byte was sent, so the refusal happens before a command is built.
    EXPECT_TRUE(fake.commands().isEmpty());
    // A link to a regular file is read.
    QFile::link(fake.file("real.jpg"), fake.path() + "/link.jpg");
    // Only the command text is of interest. It carries the link's own name and not that of the
    // file it points to.
    ov::exiftool::read_tags(fake.path() + "/link.jpg", false, false);
    EXPECT_TRUE(fake.commands().contains("/link.jpg\n"));
}

TEST(ExiftoolWorker, WriteFailsWhenTheReplyReportsFilesNotUpdated)
{
    // The process goes on running and ends its reply normally in both cases, so the outcome of a
    // write can be learned only from the text. The "weren't updated" line makes the first one a
    // failure.
    fake_exiftool fake(R"({"replies":[)"
                       R"({"chunks":["    0 image files updated\n    1 files weren't updated due to errors\n{ready}\n"]},)"
                       R"({"chunks":["    1 image files updated\n{ready}\n"]}]})");
    message_log log;
    const QString file = fake.path() + "/a.txt";
    EXPECT_FALSE(ov::exiftool::write_tags(file, {{"Artist", "x"}}));
    EXPECT_TRUE(log.contains("warning: static bool ov::exiftool::write_tags(const QString&, const exif_tag_map&): "
                             "Failed to execute command on '" + file + "': '    0 image files updated\n"
                             "    1 files weren't updated due to errors\n'."));
    EXPECT_TRUE(ov::exiftool::write_tags(file, {{"Artist", "x"}}));
}

TEST(ExiftoolWorker, ShutdownStopsTheProcessAndAQuitHookCallsIt)
{
    {
        fake_exiftool fake;
        message_log log;
        ov::exiftool::read_tags(fake.file("a.jpg"), false, false);
        // Invoking the signal by name runs what is connected to it without ending the test
        // program.
        QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit");
        // Iteration 0 means that the stop command alone was enough and no signal was sent. State 0
        // is QProcess::NotRunning.
        EXPECT_TRUE(log.contains("debug: bool ov::exiftool_worker::shutdown(): Process finished on iteration 0"));
        EXPECT_TRUE(log.contains("debug: bool ov::exiftool_worker::shutdown(): Did 0 iterations, state: 0"));
        EXPECT_TRUE(log.contains("info: static void ov::exiftool::shutdown(): Worker shutdown: Ok"));
        EXPECT_TRUE(fake.events().contains("stop"));
    }
    {
        // The stop command is ignored; the termination signal is not.
        fake_exiftool fake(R"({"ignore_stop":true})");
        message_log log;
        ov::exiftool::read_tags(fake.file("a.jpg"), false, false);
        vexora_test::stop_bridge();
        // The stop command gets the first round; one termination signal then ends the process,
        // hence one iteration.
        EXPECT_EQ(log.count("Sending termination signal to process."), 1);
        EXPECT_TRUE(log.contains("Process finished on iteration 1"));
        EXPECT_TRUE(log.contains("Did 1 iterations, state: 0"));
    }
}

TEST(ExiftoolWorker, ShutdownWhileBusyWaitsLongerAndReleasesTheStuckRequest)
{
    fake_exiftool fake(R"({"ignore_stop":true,"replies":[{"silent":true}]})");
    message_log log;
    // The planned silence keeps this request open, so the shutdown finds the process busy.
    ov::exif_response* stuck = ov::exiftool::start_task("/a.jpg\n");
    QObject* owner = stuck->parent();
    QElapsedTimer clock;
    clock.start();
    ov::exiftool::shutdown();
    // The limit is a little under the 1000 ms round to allow for timer rounding.
    EXPECT_GE(clock.elapsed(), 950) << "a busy process gets 1000 ms per round";
    EXPECT_TRUE(log.contains("Did 1 iterations, state: 0"));
    // Anyone waiting on the request learns that it failed; it is not left open by the shutdown.
    EXPECT_TRUE(stuck->failed.load());
    EXPECT_FALSE(stuck->ok.load());
    // The worker has let go of the response before its owner frees it (the sanitizer watches the rest).
    QPointer<QObject> watch(owner);
    // No event loop runs here, so the owner's deferred deletion has to be carried out by hand. The
    // QPointer turns null once the owner is destroyed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(watch.isNull());
}

TEST(ExiftoolWorker, ShutdownKillsAProcessThatIgnoresTermination)
{
    fake_exiftool fake(R"({"ignore_stop":true,"ignore_term":true})");
    message_log log;
    ov::exiftool::read_tags(fake.file("a.jpg"), false, false);
    vexora_test::stop_bridge();
    // Twenty-four termination signals and then one kill make up the 25 iterations logged below. A
    // change to the limit or the order of the signals shows in these three checks.
    EXPECT_EQ(log.count("Sending termination signal to process."), 24);
    EXPECT_EQ(log.count("Sending kill signal to process."), 1);
    EXPECT_TRUE(log.contains("Did 25 iterations"));
}

// A worker used on the test's own thread, whose writes go through a pipe that takes `per_attempt` bytes at a
// time (or fails with -1).
class trickle_worker : public ov::exiftool_worker {
public:
    // The most bytes one attempt reports as written; a negative value makes every attempt fail.
    qint64 per_attempt = 0;

protected:
    // Nothing reaches the process: the override only reports how much it would have taken. The
    // count is capped at the remaining length, so the caller is never told of more bytes than it
    // offered.
    qint64 write_some(const char*, qint64 length) override
    {
        return per_attempt < 0 ? -1 : std::min(per_attempt, length);
    }
};

TEST(ExiftoolWorker, WriteRetriesTheRemainderElevenTimesAtMost)
{
    fake_exiftool fake;
    message_log log;
    // Created directly and not through the bridge, so start, write and shutdown are plain calls on
    // this thread and the test must do the shutdown itself.
    trickle_worker worker;
    ASSERT_TRUE(worker.start());

    worker.per_attempt = 1;
    // At one byte per attempt, eleven characters use exactly the eleven attempts. With twelve, one
    // byte remains after the last attempt and the write fails.
    EXPECT_TRUE(worker.write("12345678901"));
    EXPECT_FALSE(worker.write("123456789012"));
    EXPECT_TRUE(log.contains("critical: bool ov::exiftool_worker::write(const QString&): Couldn't write all data. "
                             "Wrote 11/12 bytes after 11 attempts."));
    worker.per_attempt = -1;
    EXPECT_FALSE(worker.write("abc"));
    // A failed attempt does not end the loop: each of the eleven logs its own line, and none adds
    // to the bytes written.
    EXPECT_EQ(log.count("Failed to write to process:"), 11);
    EXPECT_TRUE(log.contains("Wrote 0/3 bytes after 11 attempts."));

    worker.process_for_testing()->kill();
    // Waiting lets the QProcess take note of the end, so the next write is turned down before its
    // first attempt.
    worker.process_for_testing()->waitForFinished(5000);
    EXPECT_FALSE(worker.write("abc"));
    EXPECT_TRUE(log.contains("warning: bool ov::exiftool_worker::write(const QString&): Not writing: Process is not "
                             "running."));
    // Shutting down a process that has already ended succeeds at once, without a signal.
    EXPECT_TRUE(worker.shutdown());
    EXPECT_TRUE(log.contains("debug: bool ov::exiftool_worker::shutdown(): Did 0 iterations, state: 0"));
}

// The state letter of process `pid` as /proc shows it ('Z' for one that has ended and is not yet reaped), or 0
// once it is gone.
char process_state(qint64 pid)
{
    QFile stat(QString("/proc/%1/stat").arg(pid));
    // The entry under /proc disappears with the process, so a failed open is read as "gone".
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray text = stat.readAll();
    // The line looks like "123 (exiftool) S 1 ...". The name in parentheses may itself hold spaces
    // or a ')', so the search starts from the end, and the state letter stands two characters
    // after the last ')'.
    const int close = text.lastIndexOf(')');
    return close < 0 || close + 2 >= text.size() ? 0 : text[close + 2];
}

// A zombie counts as ended: it no longer runs and only waits to be reaped, which its owner may not
// do while its thread is stopped.
bool ended(qint64 pid)
{
    const char state = process_state(pid);
    return state == 0 || state == 'Z' || state == 'X';
}

// ExifTool's persistent mode does not end at the end of its input (it keeps polling for more), so a closed pipe
// never ends it: the real exiftool ends because the thread that started it ended, as it does when the whole
// program goes, however.
TEST(ExiftoolWorker, RealExiftoolEndsWithTheThreadThatStartedIt)
{
    QThread thread;
    thread.start();
    // Created without a parent, because Qt cannot move an object that has one to another thread.
    auto* worker = new ov::exiftool_worker();
    worker->moveToThread(&thread);
    // However the test ends, the worker goes on its own thread and the thread stops.
    const auto finish = qScopeGuard([&] {
        // The deferred deletion needs the worker's thread to run, so a stopped thread is started
        // again. Waiting at the end keeps the QThread from being destroyed while still running.
        if (!thread.isRunning())
            thread.start();
        worker->deleteLater();
        thread.quit();
        thread.wait();
    });
    bool started = false;
    // The call runs on the worker's thread, so that thread and not the test's becomes the one that
    // started the process. This is what the test depends on.
    ASSERT_TRUE(worker->call_blocking("start", Q_RETURN_ARG(bool, started)));
    ASSERT_TRUE(started);
    const qint64 pid = worker->process_for_testing()->processId();
    // Confirms that the id belongs to exiftool, so that the end observed later is the end of the
    // right process.
    QFile command_line(QString("/proc/%1/cmdline").arg(pid));
    ASSERT_TRUE(command_line.open(QIODevice::ReadOnly));
    ASSERT_TRUE(command_line.readAll().contains("exiftool"));

    // No shutdown is requested: neither a stop command nor a signal from the worker can explain
    // the end that follows.
    thread.quit();
    ASSERT_TRUE(thread.wait(30000));
    QElapsedTimer waited;
    waited.start();
    // Polls for up to 15 s, because the end of the process need not coincide with the end of the
    // thread.
    while (!ended(pid) && waited.elapsed() < 15000)
        QThread::msleep(20);
    EXPECT_TRUE(ended(pid)) << "exiftool outlived the thread that started it";

    // Running again, the thread sees the process's end.
    thread.start();
    // Starts out false, so a call that did not go through fails the check as well.
    bool stopped = false;
    worker->call_blocking("shutdown", Q_RETURN_ARG(bool, stopped));
    EXPECT_TRUE(stopped);
}

// A file the owner holds open without close-on-exec (as a test runner's log reaches its tests) does not reach
// the real exiftool, whose standard channels are the bridge's pipes.
TEST(ExiftoolWorker, RealExiftoolInheritsNoDescriptorOfItsOwner)
{
    const std::string held = vexora_test::make_temp_dir("held") + "/held.txt";
    const int fd = ::open(held.c_str(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(fd, 0);
    // If the descriptor were close-on-exec, the system would close it in the child anyway and the
    // test would prove nothing.
    ASSERT_EQ(fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);

    ov::exiftool_worker worker;
    ASSERT_TRUE(worker.start());
    const std::string folder = "/proc/" + std::to_string(worker.process_for_testing()->processId()) + "/fd";
    std::map<int, std::string> targets;
    std::error_code error;
    // Passing the error code keeps the iterator's constructor from throwing. If the folder cannot
    // be opened, the map stays empty and the channel checks below fail.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        // A descriptor ExifTool closes meanwhile has no target any more.
        const std::filesystem::path target = std::filesystem::read_symlink(entry.path(), error);
        if (!error)
            targets[std::stoi(entry.path().filename())] = target;
    }
    // Pipes appear as "pipe:[number]", and rfind() from position 0 tests for that beginning. A
    // missing channel gives an empty target and fails too.
    for (int channel = 0; channel < 3; ++channel)
        EXPECT_EQ(targets[channel].rfind("pipe:", 0), 0u) << channel << " " << targets[channel];
    // Compares every descriptor by its target and not by number, since the file need not have kept
    // its number in the child.
    for (const auto& [number, target] : targets)
        EXPECT_NE(target, held) << "descriptor " << number;
    EXPECT_TRUE(worker.shutdown());
    ::close(fd);
}

// ExifTool writes tags through a whole copy of the picture beside it: the copy is made for the user alone, whatever
// umask the program runs with.
TEST(ExiftoolWorker, RealExiftoolMakesItsFilesForTheUserAlone)
{
    ov::exiftool_worker worker;
    ASSERT_TRUE(worker.start());
    // Read from the running process, so this is the mask in force inside exiftool and not that of
    // the test program.
    const std::string status =
        vexora_test::read_file("/proc/" + std::to_string(worker.process_for_testing()->processId()) + "/status");
    // A mask of 0077 removes all rights of group and others: a file created with 0666 ends up as
    // 0600. The line feeds and the tab make the search match the complete line.
    EXPECT_NE(status.find("\nUmask:\t0077\n"), std::string::npos) << status;
    EXPECT_TRUE(worker.shutdown());
}

} // namespace
