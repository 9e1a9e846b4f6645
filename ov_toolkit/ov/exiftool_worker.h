#pragma once

#include "ov/exiftool.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QProcess>
#include <QString>

namespace ov {

/// One queued command: its response (not owned) and its text without the execute line.
struct exiftool_task {
    exif_response* response = nullptr;
    QByteArray data;
};

/// Where a reply ends in ExifTool's output.
struct reply_end {
    qsizetype reply_length = -1; ///< bytes of the reply before the marker; -1 when no whole marker is there yet
    qsizetype marker_length = 0; ///< bytes of the marker with its line end ("\n" or "\r\n")
};

/// Finds the reply marker (such as "{ready7}") in `output`. It counts only at the start of `output` or of a
/// line and only once its line end has arrived, so a tag value that merely ends in the marker's text cannot
/// end a reply. Any thread.
reply_end find_reply_end(const QByteArray& output, const QByteArray& marker);

/// The tags of a read reply: one "-Tag=Value" line each, decoded as UTF-8 up to the first NUL byte; lines
/// without "=" are skipped and a later key replaces an earlier one. Any thread.
exif_tag_map parse_tag_reply(const QByteArray& reply);

/// The ExifTool program to start: "exiftool" in `application_dir` when it is an executable file there, else
/// the one found on PATH; empty when there is none. Any thread.
QString find_exiftool_program(const QString& application_dir);

/// The twelve arguments the persistent process is started with. Any thread.
QStringList exiftool_arguments();

/// Starts the bridge on first use: the "Exiftol IO Worker" thread, the worker and its process, and the hook
/// that shuts the bridge down when the application quits. Does nothing while the bridge runs. GUI thread.
void exiftool_worker_init();

/// Owns the ExifTool process and passes commands to it one at a time. Created on the GUI thread, then used
/// only on the worker thread (or, in tests, only on the thread that made it). The process receives SIGTERM
/// when the thread that started it ends, the program's end included however it comes, and inherits no
/// descriptor but its standard channels.
class exiftool_worker : public QObject {
    Q_OBJECT

public:
    exiftool_worker();
    ~exiftool_worker() override;

    /// Writes `text` as UTF-8 to the process, retrying what is left up to 11 attempts; true when every byte
    /// was written.
    bool write(const QString& text);

    /// The process, for tests.
    QProcess* process_for_testing() const { return process; }

    /// QMetaObject::invokeMethod of the slot `member` with Qt::BlockingQueuedConnection: what the calling thread
    /// did comes before the slot, and the slot, its result included, before the caller goes on. Qt makes that
    /// hand-over through futexes in its own library, which ThreadSanitizer builds cannot see: this call marks
    /// it for them (and is the plain call in every other build). False when the slot could not be invoked.
    /// Any thread but the worker's.
    bool call_blocking(const char* member, QGenericReturnArgument result = QGenericReturnArgument(),
                       QGenericArgument first = QGenericArgument(nullptr),
                       QGenericArgument second = QGenericArgument(nullptr));

public slots:
    /// Starts the process and waits up to 2000 ms for it; true when it runs.
    bool start();
    /// Queues a command and sends it when the process is idle. A process that has ended is started again
    /// first; a request that cannot be sent because it does not start fails at once (its `failed` flag).
    void add_task(exif_response* response, QByteArray data);
    /// Stops the process (stop command, then terminate, finally kill); fails every queued request, so no
    /// response is referred to afterwards. True when the process is no longer running.
    bool shutdown();

protected:
    /// Writes some of `length` bytes; the number written, or -1 on a device error. Tests replace it.
    virtual qint64 write_some(const char* bytes, qint64 length);
    /// QObject's handling, with the worker's side of call_blocking's marks around a queued call.
    bool event(QEvent* event) override;

private slots:
    void execute_task();
    void read_output();
    void on_process_finished();

private:
    void fail_queued(const char* reason);

    QProcess* process;
    QList<exiftool_task> queue;
    bool busy = false;
    QByteArray ready_marker;
    QByteArray output;
};

} // namespace ov
