/*
 * Takes over Qt's logging: a message is filtered, forwarded, printed and, if fatal, shown in a
 * box, in that order. install_message_handler stores the context switch and registers
 * message_handler, which then runs on the emitting thread. A mutex made at first use keeps console
 * lines whole, and a flag that outlives it covers messages during exit.
 */
#include "ov/message_handler.h"

#include "ov/message_box.h"

#include <QApplication>
#include <QThread>

#include <atomic>
#include <iostream>
#include <mutex>

namespace ov {

std::function<void(const QString&)> message_forward;

namespace {

bool with_context = false;

// Messages may arrive from exit handlers after the lock is gone; from then on lines are written unlocked.
std::atomic<bool> console_lock_gone{false};

struct console_lock {
    std::mutex mutex;
    ~console_lock() { console_lock_gone = true; }
};

console_lock& lock_holder()
{
    static console_lock holder;
    return holder;
}

const char* prefix_of(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg:
        return "Debug: ";
    case QtWarningMsg:
        return "Warning: ";
    case QtCriticalMsg:
        return "Critical: ";
    case QtFatalMsg:
        return "Fatal: ";
    case QtInfoMsg:
        return "Info: ";
    }
    // Reached for a type not listed above: the console then gets nothing, while message_forward
    // still gets the text without a prefix.
    return nullptr;
}

} // namespace

void install_message_handler(bool install, bool context)
{
    // Stored before the handler is registered, so that the first message already sees it.
    with_context = context;
    qInstallMessageHandler(install ? message_handler : nullptr);
}

void message_handler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message == QLatin1String("libpng warning: iCCP: known incorrect sRGB profile"))
        return;

    QByteArray text = qFormatLogMessage(type, context, message).toUtf8();
    if (with_context && context.file != nullptr && context.function != nullptr)
        text += " (" + QByteArray(context.file) + ":" + QByteArray::number(context.line) + ", " +
                QByteArray(context.function) + ")";

    const char* prefix = prefix_of(type);
    // Passes the raw message, without Qt's message pattern or the source location that the console
    // line may carry.
    if (message_forward)
        message_forward(QString::fromUtf8(prefix ? prefix : "") + message + "\n");

    if (prefix != nullptr) {
        std::ostream& stream = type == QtCriticalMsg || type == QtFatalMsg ? std::cerr : std::cout;
        auto write = [&] {
            stream << prefix;
            stream.write(text.constData(), text.size());
            stream << std::endl;
            stream.flush();
        };
        if (console_lock_gone) {
            write();
        } else {
            // The guard must end before the fatal box opens: with log_results on, the box logs
            // through this handler again on the same thread, and the mutex is not recursive.
            std::lock_guard<std::mutex> guard(lock_holder().mutex);
            write();
        }
    }

    // A widget may only be made on the GUI thread; elsewhere the console line is the whole report.
    if (type == QtFatalMsg && qApp != nullptr && QThread::currentThread() == qApp->thread()) {
        message_box box(QMessageBox::Critical, QObject::tr("Fatal error"),
                        QObject::tr("%1 encountered a fatal error and must be terminated:\n%2")
                            .arg(QGuiApplication::applicationDisplayName(), message),
                        QMessageBox::Ok, nullptr);
        box.exec_and_log();
    }
}

} // namespace ov
