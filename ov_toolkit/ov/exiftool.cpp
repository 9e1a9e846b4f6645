#include "ov/exiftool.h"

#include "ov/exiftool_worker.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>
#include <QThread>
#include <QTimer>

#include <algorithm>

namespace ov {

QThread* exiftool::worker_thread = nullptr;
exiftool_worker* exiftool::worker = nullptr;
std::atomic<int32_t> exiftool::request_counter{0};
std::atomic<int> exiftool::timeout_ms{60000};

namespace {

bool is_control(QChar c)
{
    return c.unicode() < 0x20 || c.unicode() == 0x7f;
}

bool holds_control(const QString& text)
{
    return std::any_of(text.begin(), text.end(), is_control);
}

// For log lines: a refused name must not be able to forge lines of its own.
QByteArray printable(const QString& text)
{
    QString shown;
    for (QChar c : text)
        shown += is_control(c) ? QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0')) : QString(c);
    return shown.toUtf8();
}

// Each line of ExifTool's argument stream is one argument: a line feed in a name would start options of the
// name's choosing, and a relative name could itself read as an option. Absolute names free of control
// characters are plain file arguments.
bool checked_path(const QString& file_name, const char* signature, QString& path)
{
    if (file_name.isEmpty() || holds_control(file_name)) {
        qWarning("%s: Refused file name '%s': it is empty or holds a control character.", signature,
                 printable(file_name).constData());
        return false;
    }
    path = QFileInfo(file_name).absoluteFilePath();
    return true;
}

// A key becomes "-<key>=<value>": only a tag name, optionally with group prefixes and the "#" that asks for
// the raw value, keeps that an assignment (a trailing "<" would read a file, "+" or "-" would edit lists).
bool is_plain_tag_name(const QString& key)
{
    static const QRegularExpression pattern(
        QStringLiteral("^[A-Za-z0-9][A-Za-z0-9_-]*(:[A-Za-z0-9][A-Za-z0-9_-]*)*#?$"));
    return pattern.match(key).hasMatch();
}

} // namespace

bool exif_response::wait(int timeout_ms)
{
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    timer.start(timeout_ms);
    for (;;) {
        if (timer.remainingTime() <= 0) {
            if (ok.load(std::memory_order_acquire))
                return true;
            emit error(exif_error::timed_out);
            emit finished();
            return false;
        }
        if (failed.load(std::memory_order_acquire)) {
            emit error(exif_error::process_unavailable);
            emit finished();
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10);
        if (ok.load(std::memory_order_acquire)) {
            timer.stop();
            return true;
        }
    }
}

exif_response* exiftool::start_task(const QByteArray& data)
{
    exiftool_worker_init();
    auto* response = new exif_response();
    response->setParent(worker_thread);
    response->id = request_counter.fetch_add(1);
    response->created_ms = QDateTime::currentMSecsSinceEpoch();
    if (!worker->call_blocking("add_task", QGenericReturnArgument(), Q_ARG(exif_response*, response),
                               Q_ARG(QByteArray, data))) {
        qWarning("%s: Failed to invoke add_task method in exiftool worker.",
                 "static ov::exif_response* ov::exiftool::start_task(const QByteArray&)");
        response->failed.store(true, std::memory_order_release);
    }
    return response;
}

exif_tag_map exiftool::read_tags(QString file_name, bool group_names, bool debug_print)
{
    return await_tags(request_tags(file_name, group_names), file_name, debug_print);
}

exif_response* exiftool::request_tags(const QString& file_name, bool group_names)
{
    static const char* const signature = "static exif_tag_map ov::exiftool::read_tags(QString, bool, bool)";
    QString path;
    if (!checked_path(file_name, signature, path))
        return nullptr;
    // A folder would give the merged tags of the files in it.
    if (!QFileInfo(path).isFile()) {
        qWarning("%s: Not reading tags of '%s': it is not a regular file.", signature, printable(path).constData());
        return nullptr;
    }
    exiftool_worker_init();
    const QByteArray command = (group_names ? QByteArray("-G1\n") : QByteArray()) + path.toUtf8() + "\n";
    return start_task(command);
}

exif_tag_map exiftool::await_tags(exif_response* request, const QString& file_name, bool debug_print)
{
    if (request == nullptr || !request->wait(request_timeout_ms()))
        return {};
    const exif_tag_map tags = parse_tag_reply(request->data);
    if (debug_print)
        qDebug() << file_name << tags;
    return tags;
}

bool exiftool::write_tags(const QString& file_name, const exif_tag_map& tags)
{
    static const char* const signature = "static bool ov::exiftool::write_tags(const QString&, const exif_tag_map&)";
    QString path;
    if (!checked_path(file_name, signature, path))
        return false;
    exiftool_worker_init();
    // In place: ExifTool keeps no "<file>_original", so nothing this call leaves behind needs deleting.
    QString command = QLatin1String("\n") + path + QLatin1String("\n-overwrite_original_in_place\n-m\n");
    for (auto entry = tags.cbegin(); entry != tags.cend(); ++entry) {
        if (!is_plain_tag_name(entry.key())) {
            qWarning("%s: Left out tag '%s': not a plain tag name.", signature, printable(entry.key()).constData());
            continue;
        }
        if (holds_control(entry.value())) {
            qWarning("%s: Left out tag '%s': its value holds a control character.", signature,
                     printable(entry.key()).constData());
            continue;
        }
        command += QLatin1Char('-') + entry.key() + QLatin1Char('=') + entry.value() + QLatin1Char('\n');
    }
    exif_response* response = start_task(command.toUtf8());
    if (!response->wait(request_timeout_ms()))
        return false;
    const int nul = response->data.indexOf('\0');
    const QString reply = QString::fromUtf8(nul < 0 ? response->data : response->data.left(nul));
    if (reply.contains(QLatin1String("files weren't updated due to errors"))) {
        qWarning("%s: Failed to execute command on '%s': '%s'.", signature, qUtf8Printable(file_name),
                 qUtf8Printable(reply));
        return false;
    }
    return true;
}

bool exiftool::writes_no_tags_into(const QString& file_name)
{
    // The types FreeImage and Qt write that are missing from `exiftool -listwf` (12.57).
    static const QStringList suffixes{
        QStringLiteral("bmp"), QStringLiteral("dib"),   QStringLiteral("ico"),   QStringLiteral("cur"),
        QStringLiteral("tga"), QStringLiteral("tagra"), QStringLiteral("targa"), QStringLiteral("wbmp"),
        QStringLiteral("wbm"), QStringLiteral("wap"),   QStringLiteral("xpm"),   QStringLiteral("xbm"),
        QStringLiteral("hdr"), QStringLiteral("exr"),   QStringLiteral("pfm"),   QStringLiteral("icns"),
    };
    return suffixes.contains(QFileInfo(file_name).suffix().toLower());
}

void exiftool::shutdown()
{
    static const char* const signature = "static void ov::exiftool::shutdown()";
    if (worker_thread == nullptr)
        return;
    bool result = false;
    if (!worker->call_blocking("shutdown", Q_RETURN_ARG(bool, result)))
        qWarning("Failed to call shutdown method on exiftool worker");
    qInfo("%s: Worker shutdown: %s", signature, result ? "Ok" : "Failed");
    worker->deleteLater();
    worker = nullptr;
    QThread* thread = worker_thread;
    worker_thread = nullptr;
    thread->quit();
    // The responses are the thread object's children: free them only once the worker can no longer run.
    if (thread->wait(10000))
        thread->deleteLater();
    else
        qCritical("%s: The worker thread did not stop; it is left running with its requests.", signature);
}

int exiftool::request_timeout_ms()
{
    return timeout_ms.load();
}

void exiftool::set_request_timeout_ms(int timeout)
{
    timeout_ms.store(timeout);
}

} // namespace ov
