// Termination signals raised in the test process itself, handed on by the event loop.
#include "ov/termination_signals.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <vector>

namespace {

constexpr int handled[] = {SIGTERM, SIGINT, SIGHUP};

// Sets the three signals to `disposition` for one test and puts back what they had.
class signal_dispositions {
public:
    explicit signal_dispositions(void (*disposition)(int))
    {
        for (int i = 0; i < 3; ++i) {
            sigaction(handled[i], nullptr, &saved[i]);
            signal(handled[i], disposition);
        }
    }
    ~signal_dispositions()
    {
        ov::on_termination_signals({});
        for (int i = 0; i < 3; ++i)
            sigaction(handled[i], &saved[i], nullptr);
    }

private:
    struct sigaction saved[3];
};

struct received {
    int signal;
    bool on_gui_thread;
};

bool pump_until(const std::vector<received>& got, size_t count)
{
    QElapsedTimer waited;
    waited.start();
    while (got.size() < count && waited.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return got.size() >= count;
}

} // namespace

// Each signal reaches the handler once, on the GUI thread and only when the event loop runs, never inside the
// signal handler itself.
TEST(termination_signals, each_signal_reaches_the_handler_through_the_event_loop)
{
    signal_dispositions defaults(SIG_DFL);
    std::vector<received> got;
    ov::on_termination_signals([&got](int signal) {
        got.push_back({signal, QThread::currentThread() == QCoreApplication::instance()->thread()});
    });
    for (const int signal : handled) {
        SCOPED_TRACE(signal);
        got.clear();
        ASSERT_EQ(raise(signal), 0);
        EXPECT_TRUE(got.empty()) << "handled inside the signal handler";
        ASSERT_TRUE(pump_until(got, 1));
        QCoreApplication::processEvents();
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].signal, signal);
        EXPECT_TRUE(got[0].on_gui_thread);
    }
}

// A signal that was ignored before (SIGHUP under nohup) stays ignored; the others are taken over.
TEST(termination_signals, a_signal_ignored_before_stays_ignored)
{
    signal_dispositions defaults(SIG_DFL);
    signal(SIGHUP, SIG_IGN);
    std::vector<received> got;
    ov::on_termination_signals([&got](int signal) { got.push_back({signal, true}); });
    struct sigaction now {};
    sigaction(SIGHUP, nullptr, &now);
    EXPECT_EQ(now.sa_handler, SIG_IGN);
    sigaction(SIGTERM, nullptr, &now);
    EXPECT_NE(now.sa_handler, SIG_DFL);

    // A hang-up now changes nothing; the termination signal raised after it is the first to arrive.
    ASSERT_EQ(raise(SIGHUP), 0);
    ASSERT_EQ(raise(SIGTERM), 0);
    ASSERT_TRUE(pump_until(got, 1));
    EXPECT_EQ(got[0].signal, SIGTERM);
}
