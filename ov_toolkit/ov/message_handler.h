#pragma once

#include <QString>
#include <QtGlobal>

#include <functional>

namespace ov {

/// When set, every message the handler takes is also passed here as "<prefix><message>\n", outside the
/// console lock, on the emitting thread. Set it before installing the handler.
extern std::function<void(const QString&)> message_forward;

/// Installs message_handler as Qt's message handler (or restores Qt's default when `install` is false);
/// `with_context` appends the source location to each console line.
void install_message_handler(bool install, bool with_context);

/// Writes Qt's messages to the console: debug, warning and info to std::cout, critical and fatal to
/// std::cerr, each line prefixed by its kind, one line at a time across threads. A fatal message on the GUI
/// thread also shows a box before Qt ends the process. Any thread.
void message_handler(QtMsgType type, const QMessageLogContext& context, const QString& message);

} // namespace ov
