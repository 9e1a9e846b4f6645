// The "Application Log": std::cout and std::cerr captured into one text and shown in a window of its own.
#include "main_window.h"

#include "console_capture.h"

#include "ov/view_widget.h"

#include <QScrollBar>
#include <QShortcut>
#include <QTextEdit>
#include <QTimer>

#include <iostream>

void MainWindow::capture_log_streams()
{
    log_capture = std::make_unique<console_capture>();
}

void MainWindow::release_log_streams()
{
    log_capture.reset();
}

void MainWindow::setup_log_window()
{
    auto* shortcut = new QShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+L")), this);
    shortcut->setContext(Qt::ApplicationShortcut);

    log_window = new QTextEdit;
    log_window->resize(800, 300);
    log_window->setStyleSheet(
        QStringLiteral("background-color:rgb(47,47,47);color:rgb(184,196,191);border-color:rgb(99,99,99);"));
    log_window->setWindowTitle(QStringLiteral("Application Log"));
    log_window->setAttribute(Qt::WA_QuitOnClose, false);
    ov::set_dark_scrollbars(log_window);

    connect(shortcut, &QShortcut::activated, shortcut, [this] {
        if (log_window->isVisible()) {
            log_window->raise();
            log_window->activateWindow();
        } else {
            log_window->show();
        }
    });

    log_timer = new QTimer(this);
    connect(log_timer, &QTimer::timeout, this, &MainWindow::flush_log);
    log_timer->start(100);
}

void MainWindow::flush_log()
{
    // While the user reads or selects in the window the text stays collected; it comes in one block later.
    if (log_window == nullptr || log_capture == nullptr || !log_window->isVisible() || log_window->hasFocus())
        return;
    const std::string text = log_capture->take();
    if (text.empty())
        return;
    log_window->append(QString::fromUtf8(text.data(), int(text.size())));
    QScrollBar* bar = log_window->verticalScrollBar();
    bar->setValue(bar->maximum());
}
