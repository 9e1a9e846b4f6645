#pragma once

#include <QEvent>
#include <QPoint>

class QWidget;

namespace vexora_test {

/// Moves the cursor to `at` in `target` and sends it a mouse event there, as the window system would: the
/// event's button, and the buttons held after it (a press adds its own button).
void send_mouse(QWidget* target, QEvent::Type type, QPoint at, Qt::MouseButton button,
                Qt::MouseButtons buttons = Qt::NoButton);

/// Sends `target` a vertical wheel step of `delta` eighths of a degree at `at`.
void send_wheel(QWidget* target, QPoint at, int delta);

} // namespace vexora_test
