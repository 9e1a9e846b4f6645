/*
 * Keeps one flag in step with the Space key events passing through the application, so a query
 * costs only a read. Until install() has run with an application in place, nothing updates the
 * flag and only an override can make the answer true.
 */
#include "key_state/key_state.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>

namespace key_state {
namespace {

bool space_held = false;
std::optional<bool> space_override;

class space_filter : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
            // Repeated presses, or one press seen again at a parent widget, just set the flag
            // again.
            if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space)
                space_held = true;
            break;
        case QEvent::KeyRelease: {
            // X11 auto-repeat arrives as release/press pairs while the key stays down.
            const auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Space && !key->isAutoRepeat())
                space_held = false;
            break;
        }
        case QEvent::ApplicationStateChange:
            // A release that happens while another program has the keyboard never reaches us.
            if (static_cast<QApplicationStateChangeEvent*>(event)->applicationState() != Qt::ApplicationActive)
                space_held = false;
            break;
        default:
            break;
        }
        // The base returns false, so every event still reaches its receiver.
        return QObject::eventFilter(watched, event);
    }
};

// Becomes null when the application deletes the filter, which lets install() run again.
QPointer<space_filter> installed;

} // namespace

void install()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr || installed != nullptr)
        return;
    space_held = false;
    installed = new space_filter(app);
    app->installEventFilter(installed);
}

bool space_down()
{
    // An override of false also wins over a held key; only nullopt falls through.
    return space_override.value_or(space_held);
}

void override_space_down(std::optional<bool> state)
{
    space_override = state;
}

} // namespace key_state
