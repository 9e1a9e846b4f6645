#pragma once
// Shared by the tests that reach ExifTool: a recorder of the bridge's log lines, the fake ExifTool put first on
// PATH, a clean stop of the bridge that also frees its responses, and the images the real exiftool tagged.

#include "ov/exiftool.h"
#include "support/test_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <gtest/gtest.h>
#include <lcms2.h>

#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

namespace vexora_test {

/// ExifTool's readable Orientation texts for the tag values 1 … 8, in that order.
inline const char* const orientation_texts[] = {"Horizontal (normal)",
                                                "Mirror horizontal",
                                                "Rotate 180",
                                                "Mirror vertical",
                                                "Mirror horizontal and rotate 270 CW",
                                                "Rotate 90 CW",
                                                "Mirror horizontal and rotate 90 CW",
                                                "Rotate 270 CW"};

/// Collects every Qt log line ("debug: ...", "info: ...", "warning: ...", "critical: ...") from any thread.
class message_log {
public:
    message_log()
    {
        {
            std::lock_guard lock(handler_mutex());
            active() = this;
        }
        previous = qInstallMessageHandler(&message_log::handle);
    }
    // A worker thread may still be inside handle() as the log goes: the lock makes it finish first, and every
    // later call finds no log.
    ~message_log()
    {
        qInstallMessageHandler(previous);
        std::lock_guard lock(handler_mutex());
        active() = nullptr;
    }
    message_log(const message_log&) = delete;
    message_log& operator=(const message_log&) = delete;

    QStringList lines() const
    {
        std::lock_guard lock(mutex);
        return collected;
    }
    int count(const QString& part) const
    {
        std::lock_guard lock(mutex);
        return static_cast<int>(std::count_if(collected.begin(), collected.end(),
                                              [&](const QString& line) { return line.contains(part); }));
    }
    bool contains(const QString& part) const { return count(part) > 0; }

private:
    static message_log*& active()
    {
        static message_log* log = nullptr;
        return log;
    }
    static std::mutex& handler_mutex()
    {
        static std::mutex m;
        return m;
    }
    static void handle(QtMsgType type, const QMessageLogContext&, const QString& text)
    {
        static const char* const names[] = {"debug", "warning", "critical", "fatal", "info"};
        std::lock_guard active_lock(handler_mutex());
        if (message_log* log = active()) {
            std::lock_guard lock(log->mutex);
            log->collected << QString::fromLatin1(names[type]) + QLatin1String(": ") + text;
        }
    }

    mutable std::mutex mutex;
    QStringList collected;
    QtMessageHandler previous = nullptr;
};

/// Stops the bridge and frees the responses it owned, so each test starts from a stopped bridge.
inline void stop_bridge()
{
    ov::exiftool::shutdown();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

/// Puts a folder first on PATH that holds the fake ExifTool with `plan` (JSON, see fake_exiftool.py), or no
/// ExifTool at all when `with_program` is false and PATH is that folder only. Restores PATH, the time-out and a
/// stopped bridge when it goes.
class fake_exiftool {
public:
    explicit fake_exiftool(const std::string& plan = "{}", bool with_program = true)
        : folder(QString::fromStdString(make_temp_dir("fake"))), old_path(qgetenv("PATH"))
    {
        stop_bridge();
        if (with_program) {
            QFile::link(QString::fromStdString(source_dir() + "/tests/ov_toolkit/ov/fake_exiftool.py"),
                        folder + "/exiftool");
            QFile file(folder + "/plan.json");
            file.open(QIODevice::WriteOnly);
            file.write(QByteArray::fromStdString(plan));
            qputenv("PATH", folder.toUtf8() + ":" + old_path);
        } else {
            qputenv("PATH", folder.toUtf8());
        }
        qputenv("FAKE_EXIFTOOL_DIR", folder.toUtf8());
    }
    ~fake_exiftool()
    {
        stop_bridge();
        qputenv("PATH", old_path);
        ov::exiftool::set_request_timeout_ms(60000);
    }
    fake_exiftool(const fake_exiftool&) = delete;
    fake_exiftool& operator=(const fake_exiftool&) = delete;

    /// Every byte the fake read from its standard input so far.
    QByteArray commands() const { return read("commands.bin"); }
    /// The fake's events ("command 3", "early 3", "stop", "exit", "eof").
    QStringList events() const { return QString::fromUtf8(read("events.txt")).split('\n', Qt::SkipEmptyParts); }
    /// The arguments the fake was started with.
    QStringList arguments() const { return QJsonDocument::fromJson(read("argv.json")).toVariant().toStringList(); }
    QString path() const { return folder; }
    /// An empty regular file of that name in the fake's folder (read_tags asks only about regular files).
    QString file(const QString& name) const
    {
        QFile created(folder + "/" + name);
        created.open(QIODevice::WriteOnly);
        return created.fileName();
    }

private:
    QByteArray read(const char* name) const
    {
        return QByteArray::fromStdString(vexora_test::read_file(folder + "/" + name));
    }

    QString folder;
    QByteArray old_path;
};

/// The images of make_exiftool_fixtures.py (JPEG, PNG and TIFF with Orientation 1 to 8, a profile described as
/// "Vexora Test sRGB", IPTC and XMP fields; plain targets; a crafted JPEG), made once per test process.
inline const QString& exif_fixtures()
{
    static const QString folder = [] {
        const std::string dir = make_temp_dir("exif-fixtures");
        const std::string profile_path = dir + "/profile.icc";
        cmsHPROFILE profile = cmsCreate_sRGBProfile();
        cmsMLU* description = cmsMLUalloc(nullptr, 1);
        cmsMLUsetASCII(description, "en", "US", "Vexora Test sRGB");
        cmsWriteTag(profile, cmsSigProfileDescriptionTag, description);
        cmsSaveProfileToFile(profile, profile_path.c_str());
        cmsMLUfree(description);
        cmsCloseProfile(profile);
        const int status = run_program(
            {python(), source_dir() + "/tests/ov_toolkit/ov/make_exiftool_fixtures.py", dir, profile_path});
        EXPECT_EQ(status, 0) << "fixture script failed";
        return QString::fromStdString(dir);
    }();
    return folder;
}

/// exiftool's own view of each file ("Group:Tag" -> value), read by one run of the real program.
inline std::vector<QJsonObject> exiftool_json(const QStringList& files)
{
    std::vector<std::string> argv{"exiftool", "-j", "-G1"};
    for (const QString& file : files)
        argv.push_back(file.toStdString());
    std::string output;
    run_program(argv, &output);
    std::vector<QJsonObject> objects;
    for (const QJsonValue& value : QJsonDocument::fromJson(QByteArray::fromStdString(output)).array())
        objects.push_back(value.toObject());
    objects.resize(size_t(files.size()));
    return objects;
}

/// exiftool's own view of one file.
inline QJsonObject exiftool_json(const QString& file)
{
    return exiftool_json(QStringList{file}).front();
}

/// Every entry of a folder, hidden ones and links included, by name.
inline QStringList listing(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System | QDir::Hidden,
                                  QDir::Name);
}

/// A copy of `source` named `name` (mode 0644) in a fresh folder.
inline QString copy_into_fresh_folder(const QString& source, const QString& name)
{
    const QString folder = QString::fromStdString(make_temp_dir("target"));
    const QString target = folder + "/" + name;
    EXPECT_TRUE(QFile::copy(source, target));
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    return target;
}

} // namespace vexora_test
