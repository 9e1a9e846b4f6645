#include "ov/exiftool_worker.h"

#include "process/child_process.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>

#include <sys/stat.h>
#include <unistd.h>

// ThreadSanitizer's own marks for hand-overs it cannot see (GCC says __SANITIZE_THREAD__, clang __has_feature).
#if defined(__SANITIZE_THREAD__)
#define OV_MARK_HANDOVERS 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define OV_MARK_HANDOVERS 1
#endif
#endif
#ifdef OV_MARK_HANDOVERS
#include <sanitizer/tsan_interface.h>
#endif

namespace ov {

namespace {

// What this thread did so far comes before what a thread does after a later handed_over() of the same key.
void hand_over(const void* key)
{
#ifdef OV_MARK_HANDOVERS
    __tsan_release(const_cast<void*>(key));
#else
    (void)key;
#endif
}

void handed_over(const void* key)
{
#ifdef OV_MARK_HANDOVERS
    __tsan_acquire(const_cast<void*>(key));
#else
    (void)key;
#endif
}

constexpr int max_write_attempts = 11;
constexpr int start_wait_ms = 2000;

// ExifTool's persistent mode keeps polling its argument stream after end of input, so a closed pipe never ends
// it: the child asks for a signal when its owner goes. The kernel ties that signal to the thread that forks,
// and the process is only ever started on the worker's thread (or, in tests, the thread that made the
// worker), which ends only after shutdown() has stopped it; its end, or the whole program's, ends ExifTool.
class owned_process : public QProcess {
public:
    explicit owned_process(QObject* parent) : QProcess(parent), owner(getpid()) {}

protected:
    void setupChildProcess() override
    {
        child_process::bind_to_owner(owner);
        // ExifTool writes a picture's tags through a whole copy of it beside the picture ("_exiftool_tmp"): that
        // copy is the user's alone, as the file it is written into is, however private the picture.
        umask(077);
    }

private:
    const pid_t owner; // taken before any fork, so the child can tell that its owner has already gone
};

} // namespace

reply_end find_reply_end(const QByteArray& output, const QByteArray& marker)
{
    int from = 0;
    for (;;) {
        const int at = output.indexOf(marker, from);
        if (at < 0)
            return {};
        from = at + 1;
        // Every reply line of the argument form starts with "-", so a marker inside a line is tag text.
        if (at > 0 && output[at - 1] != '\n')
            continue;
        const int after = at + marker.size();
        const int left = output.size() - after;
        if (left == 0 || (left == 1 && output[after] == '\r'))
            return {}; // the line end is still on its way
        if (output[after] == '\n')
            return {at, marker.size() + 1};
        if (output[after] == '\r' && output[after + 1] == '\n')
            return {at, marker.size() + 2};
    }
}

exif_tag_map parse_tag_reply(const QByteArray& reply)
{
    exif_tag_map tags;
    const int nul = reply.indexOf('\0');
    const QString text = QString::fromUtf8(nul < 0 ? reply : reply.left(nul));
    for (const QString& line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const int equals = line.indexOf(QLatin1Char('='));
        if (equals < 0)
            continue;
        tags.insert(line.left(equals).mid(1).trimmed(), line.mid(equals + 1).trimmed());
    }
    return tags;
}

QString find_exiftool_program(const QString& application_dir)
{
    const QFileInfo beside(application_dir + QLatin1String("/exiftool"));
    if (beside.isFile() && beside.isExecutable())
        return beside.absoluteFilePath();
    return QStandardPaths::findExecutable(QStringLiteral("exiftool"));
}

QStringList exiftool_arguments()
{
    return {QStringLiteral("-stay_open"),
            QStringLiteral("1"),
            QStringLiteral("-@"),
            QStringLiteral("-"),
            QStringLiteral("-common_args"),
            QStringLiteral("-charset"),
            QStringLiteral("filename=utf8"),
            QStringLiteral("-args"),
            QStringLiteral("-sort"),
            QStringLiteral("-fast"),
            QStringLiteral("-userParam"),
            QStringLiteral("processOwner=%1").arg(QCoreApplication::applicationName())};
}

void exiftool_worker_init()
{
    if (exiftool::worker != nullptr)
        return;
    static const int registered = qRegisterMetaType<exif_response*>("exif_response*");
    (void)registered;

    auto* thread = new QThread();
    exiftool::worker_thread = thread;
    thread->setObjectName(QStringLiteral("Exiftol IO Worker"));
    thread->start(QThread::InheritPriority);

    auto* worker = new exiftool_worker();
    exiftool::worker = worker;
    worker->moveToThread(thread);

    bool started = false;
    if (!worker->call_blocking("start", Q_RETURN_ARG(bool, started)))
        qWarning("Failed to call start method on exiftool worker");
    qInfo("%s: Worker started: %s", "void ov::exiftool_worker_init()", started ? "Ok" : "Failed");

    if (QCoreApplication::instance() != nullptr)
        QObject::connect(
            QCoreApplication::instance(), &QCoreApplication::aboutToQuit, thread,
            [] {
                if (exiftool::worker_thread != nullptr)
                    exiftool::shutdown();
            },
            Qt::DirectConnection);
}

exiftool_worker::exiftool_worker() : process(new owned_process(this))
{
    // Standard error stays a channel of its own, so ExifTool's warnings never mix into a reply.
    process->setReadChannel(QProcess::StandardOutput);
    connect(process, &QProcess::readyReadStandardOutput, this, &exiftool_worker::read_output);
    connect(process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
            &exiftool_worker::on_process_finished);

    const QString application_dir = QCoreApplication::applicationDirPath();
    QString program = find_exiftool_program(application_dir);
    if (program.isEmpty()) {
        program = application_dir + QDir::separator() + QLatin1String("exiftool");
        qCritical("exiftool: Executable '%s' does not exist...", qUtf8Printable(program));
    }
    process->setProgram(program);
    process->setArguments(exiftool_arguments());

    connect(process, &QProcess::readyReadStandardError, this,
            [this] { qDebug("exiftool cerr: '%s'", process->readAllStandardError().constData()); });
}

exiftool_worker::~exiftool_worker()
{
    shutdown();
}

bool exiftool_worker::call_blocking(const char* member, QGenericReturnArgument result, QGenericArgument first,
                                    QGenericArgument second)
{
    hand_over(this);
    const bool invoked =
        QMetaObject::invokeMethod(this, member, Qt::BlockingQueuedConnection, result, first, second);
    handed_over(this);
    // Qt read the worker on this thread during the call as well; what the worker does next, its deferred
    // delete included, comes after that.
    hand_over(this);
    return invoked;
}

bool exiftool_worker::event(QEvent* event)
{
    // Qt writes a queued call's result before the event returns and wakes the caller after, so the mark after
    // the event covers the result too. A deferred delete leaves no mark behind: the worker is gone by then.
    const QEvent::Type type = event->type();
    if (type == QEvent::MetaCall || type == QEvent::DeferredDelete)
        handed_over(this);
    const bool handled = QObject::event(event);
    if (type == QEvent::MetaCall)
        hand_over(this);
    return handled;
}

bool exiftool_worker::start()
{
    // No text mode: the reply marker's line end must reach read_output as the process wrote it.
    process->start(QIODevice::ReadWrite);
    if (process->waitForStarted(start_wait_ms))
        return true;
    qWarning("%s: Could not start exiftool: %s (%d).", "bool ov::exiftool_worker::start()",
             qUtf8Printable(process->errorString()), static_cast<int>(process->error()));
    return false;
}

void exiftool_worker::add_task(exif_response* response, QByteArray data)
{
    queue.append({response, data});
    execute_task();
}

void exiftool_worker::execute_task()
{
    if (busy || queue.isEmpty())
        return;
    if (process->state() == QProcess::Starting)
        process->waitForStarted(start_wait_ms);
    // A process that has ended (ExifTool itself can die on a file's tags) is started again for the next
    // request; when that fails too, the requests fail now rather than at their time-out.
    if (process->state() == QProcess::NotRunning && !start()) {
        fail_queued("exiftool is not running");
        return;
    }
    busy = true;
    const QByteArray id = QByteArray::number(queue.first().response->id);
    ready_marker = "{ready" + id + "}";
    QByteArray text = queue.first().data + "\n-execute" + id + "\n";
    const int nul = text.indexOf('\0');
    if (nul >= 0)
        text.truncate(nul);
    if (!write(QString::fromUtf8(text))) {
        // Part of the command may sit in the process's input, where it would merge with the next one.
        process->kill();
        fail_queued("the command could not be written to exiftool");
    }
}

bool exiftool_worker::write(const QString& text)
{
    static const char* const signature = "bool ov::exiftool_worker::write(const QString&)";
    if (process->state() != QProcess::Running) {
        qWarning("%s: Not writing: Process is not running.", signature);
        return false;
    }
    const QByteArray bytes = text.toUtf8();
    const qint64 total = bytes.size();
    qint64 written = 0;
    int attempts = 0;
    while (written < total && attempts < max_write_attempts) {
        ++attempts;
        const qint64 count = write_some(bytes.constData() + written, total - written);
        if (count < 0) {
            qWarning("%s: Failed to write to process: %s (%d).", signature, qUtf8Printable(process->errorString()),
                     static_cast<int>(process->error()));
            continue;
        }
        written += count;
    }
    if (written < total)
        qCritical("%s: Couldn't write all data. Wrote %d/%d bytes after %d attempts.", signature,
                  static_cast<int>(written), static_cast<int>(total), attempts);
    return written == total;
}

qint64 exiftool_worker::write_some(const char* bytes, qint64 length)
{
    return process->write(bytes, length);
}

void exiftool_worker::read_output()
{
    static const char* const signature = "void ov::exiftool_worker::read_output()";
    char buffer[2048];
    while (process->bytesAvailable() > 0) {
        const qint64 count = process->read(buffer, sizeof buffer);
        if (count < 0) {
            qWarning("%s: Reading process output failed: %s (%d).", signature,
                     qUtf8Printable(process->errorString()), static_cast<int>(process->error()));
            continue;
        }
        output.append(buffer, static_cast<int>(count));
        // One chunk can close a reply and hold the start of the next.
        while (!ready_marker.isEmpty()) {
            const reply_end end = find_reply_end(output, ready_marker);
            if (end.reply_length < 0)
                break;
            if (queue.isEmpty()) {
                qCritical("%s: Got expected output marker but the command queue is empty?", signature);
                return;
            }
            const exiftool_task task = queue.takeFirst();
            task.response->data = output.left(static_cast<int>(end.reply_length));
            task.response->ok.store(true, std::memory_order_release);
            emit task.response->ready(task.response);
            emit task.response->finished();
            output.remove(0, static_cast<int>(end.reply_length + end.marker_length));
            busy = false;
            ready_marker.clear();
            execute_task();
        }
    }
}

void exiftool_worker::on_process_finished()
{
    if (!queue.isEmpty())
        fail_queued("exiftool has ended");
}

void exiftool_worker::fail_queued(const char* reason)
{
    for (const exiftool_task& task : queue) {
        qWarning("%s: Request %d failed: %s.", "void ov::exiftool_worker::execute_task()", task.response->id, reason);
        task.response->failed.store(true, std::memory_order_release);
    }
    queue.clear();
    busy = false;
    ready_marker.clear();
    output.clear();
}

bool exiftool_worker::shutdown()
{
    static const char* const signature = "bool ov::exiftool_worker::shutdown()";
    const int limit = busy ? 5 : 25;
    const int wait_ms = busy ? 1000 : 200;
    int iterations = 0;
    while (process->state() != QProcess::NotRunning && iterations < limit) {
        if (!write(QStringLiteral("-stay_open\n0\n")))
            qDebug("%s: Failed to write close command.", signature);
        if (process->waitForFinished(wait_ms)) {
            qDebug("%s: Process finished on iteration %d", signature, iterations);
            continue;
        }
        if (iterations == limit - 1) {
            qDebug("%s: Sending kill signal to process.", signature);
            process->kill();
        } else {
            qDebug("%s: Sending termination signal to process.", signature);
            process->terminate();
        }
        ++iterations;
    }
    qDebug("%s: Did %d iterations, state: %d", signature, iterations, static_cast<int>(process->state()));
    // The responses belong to the worker thread object and go with it; the queue must not outlive them.
    fail_queued("the bridge is shutting down");
    return process->state() == QProcess::NotRunning;
}

} // namespace ov
