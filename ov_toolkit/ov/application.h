#pragma once

#include <QApplication>
#include <QMainWindow>
#include <QPointer>

#include <exception>
#include <iostream>
#include <new>

namespace ov {

/// The base of a program's main window; adds nothing to QMainWindow.
class main_window : public QMainWindow {
public:
    using QMainWindow::QMainWindow;
};

/// The answer of an application object with main window `window` to an event it has handled with
/// `application_result`: a visible window sees the event too and its answer counts; a hidden or destroyed (null)
/// window is left out.
inline bool forward_to_main_window(QWidget* window, QEvent* e, bool application_result)
{
    if (window != nullptr && window->isVisible())
        return static_cast<QObject*>(window)->event(e);
    return application_result;
}

/// The application object of a program with one main window of type `Window`: every event the application
/// receives is also handed to that window while it exists and is visible, whose answer then counts (above all
/// QEvent::FileOpen, a file handed over by the desktop). GUI thread.
template <typename Window>
class application : public QApplication {
public:
    application(int& argc, char** argv) : QApplication(argc, argv) {}

    /// Filled by the window factory; reads null again once the window is destroyed.
    QPointer<Window> main_window;

    bool event(QEvent* e) override
    {
        const bool handled = QApplication::event(e);
        return forward_to_main_window(main_window.data(), e, handled);
    }

    /// An exception thrown by a handler ends at the handler's event: it is reported on std::cerr and the
    /// program goes on (Qt cannot unwind through its event loop).
    bool notify(QObject* receiver, QEvent* e) override
    {
        try {
            return QApplication::notify(receiver, e);
        } catch (const std::bad_alloc&) {
            std::cerr << "Out of memory while handling an event" << std::endl;
        } catch (const std::exception& error) {
            std::cerr << "Error while handling an event: " << error.what() << std::endl;
        }
        return false;
    }
};

} // namespace ov
