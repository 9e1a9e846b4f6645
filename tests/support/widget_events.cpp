/*
 * Builds mouse and wheel events and delivers them with sendEvent, which returns after the target
 * has handled them. Positions start in the target's coordinates and are mapped to the screen.
 */
#include "support/widget_events.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWidget>

namespace vexora_test {

void send_mouse(QWidget* target, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    if (type == QEvent::MouseButtonPress)
        buttons |= button;
    // The cursor moves first, so a handler that asks QCursor for the position finds the event's
    // point.
    QCursor::setPos(target->mapToGlobal(at));
    QMouseEvent event(type, QPointF(at), QPointF(target->mapTo(target->window(), at)),
                      QPointF(target->mapToGlobal(at)), button, buttons, QGuiApplication::keyboardModifiers());
    QCoreApplication::sendEvent(target, &event);
}

void send_wheel(QWidget* target, QPoint at, int delta)
{
    // The pixel delta stays empty, leaving only the angle: 120 means 15 degrees.
    QWheelEvent event(QPointF(at), QPointF(target->mapToGlobal(at)), QPoint(), QPoint(0, delta), Qt::NoButton,
                      QGuiApplication::keyboardModifiers(), Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(target, &event);
}

} // namespace vexora_test
