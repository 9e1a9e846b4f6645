#include "main_window_fixture.h"

#include <QShortcut>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include <iostream>

namespace {

using vexora_test::main_window_fixture;
using log_window = main_window_fixture;

TEST_F(log_window, collects_while_hidden_or_focused_and_shows_in_one_block)
{
    MainWindow& w = *window;
    QTextEdit* log = w.log_window;
    EXPECT_EQ(log->windowTitle(), "Application Log");
    EXPECT_EQ(log->size(), QSize(800, 300));
    EXPECT_FALSE(log->testAttribute(Qt::WA_QuitOnClose));
    EXPECT_EQ(w.log_timer->interval(), 100);
    EXPECT_FALSE(log->isVisible()) << "hidden until asked for";

    std::cout << "first line\n";
    std::cerr << "second line\n";
    w.flush_log();
    EXPECT_FALSE(log->toPlainText().contains("first line"));

    // Ctrl+Shift+L shows it; the next tick brings everything collected, in the order written.
    QApplication::setActiveWindow(&w);
    QTest::keyClick(&w, Qt::Key_L, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(log->isVisible());
    QTest::qWait(250);
    const QString text = log->toPlainText();
    EXPECT_TRUE(text.contains("first line\nsecond line")) << text.toStdString();

    // While the user works in it, nothing is added; the first tick after the focus leaves adds it.
    QApplication::setActiveWindow(log);
    log->setFocus();
    if (log->hasFocus()) {
        std::cout << "while focused\n";
        w.flush_log();
        EXPECT_FALSE(log->toPlainText().contains("while focused"));
        QApplication::setActiveWindow(&w);
        w.flush_log();
        EXPECT_TRUE(log->toPlainText().contains("while focused"));
    }

    // Pressed again while visible, the shortcut brings it forward instead of hiding it.
    QApplication::setActiveWindow(&w);
    QTest::keyClick(&w, Qt::Key_L, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(log->isVisible());
}

} // namespace
