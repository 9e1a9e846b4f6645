#pragma once
// Shared by the bridge's tests: a recorder of the bridge's log lines, the fake ExifTool put first on PATH, and
// a clean stop of the bridge that also frees its responses.

#include "ov/exiftool.h"
#include "support/test_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QStringList>

#include <gtest/gtest.h>

#include <cstdlib>
#include <mutex>
#include <string>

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
        active() = this;
        previous = qInstallMessageHandler(&message_log::handle);
    }
    ~message_log()
    {
        qInstallMessageHandler(previous);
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
    static void handle(QtMsgType type, const QMessageLogContext&, const QString& text)
    {
        static const char* const names[] = {"debug", "warning", "critical", "fatal", "info"};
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

private:
    QByteArray read(const char* name) const
    {
        QFile file(folder + "/" + name);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QString folder;
    QByteArray old_path;
};

} // namespace vexora_test
