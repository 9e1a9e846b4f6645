/*
 * Drives the process-wide tracking of the space key with synthetic Qt events and reads it back
 * through space_down(). Key events go to an object and application state changes go to qApp;
 * sendEvent delivers them before it returns, so the state can be checked on the next line. Tracked
 * state and override outlive a single test, so the fixture clears them between tests.
 */
#include "key_state/key_state.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>

namespace {

void send_key(QObject* target, QEvent::Type type, int key, bool auto_repeat = false)
{
    QKeyEvent event(type, key, Qt::NoModifier, QString(), auto_repeat);
    QCoreApplication::sendEvent(target, &event);
}

void send_state(Qt::ApplicationState state)
{
    QApplicationStateChangeEvent event(state);
    QCoreApplication::sendEvent(qApp, &event);
}

class key_state_test : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Runs once per test, so install() has to bear repeated calls in one process.
        key_state::install();
        send_key(&receiver, QEvent::KeyRelease, Qt::Key_Space);
    }
    void TearDown() override
    {
        key_state::override_space_down(std::nullopt);
        send_key(&receiver, QEvent::KeyRelease, Qt::Key_Space);
    }
    QObject receiver;
};

} // namespace

TEST_F(key_state_test, follows_space_sent_to_any_object)
{
    EXPECT_FALSE(key_state::space_down());
    send_key(&receiver, QEvent::KeyPress, Qt::Key_Space);
    EXPECT_TRUE(key_state::space_down());
    // The release may reach another object than the press did (focus moved meanwhile).
    QLineEdit edit;
    QTest::keyRelease(&edit, Qt::Key_Space);
    EXPECT_FALSE(key_state::space_down());

    QTest::keyPress(&edit, Qt::Key_Space);
    EXPECT_TRUE(key_state::space_down());
    EXPECT_EQ(edit.text(), " ") << "the filter only watches; the widget still gets its key";
}

// A held key can arrive as release and press pairs flagged as auto-repeat. The last event before
// the first check is such a release, so taking it at face value would report the key as up.
TEST_F(key_state_test, auto_repeat_release_keeps_it_down)
{
    send_key(&receiver, QEvent::KeyPress, Qt::Key_Space);
    send_key(&receiver, QEvent::KeyRelease, Qt::Key_Space, true);
    send_key(&receiver, QEvent::KeyPress, Qt::Key_Space, true);
    send_key(&receiver, QEvent::KeyRelease, Qt::Key_Space, true);
    EXPECT_TRUE(key_state::space_down());
    send_key(&receiver, QEvent::KeyRelease, Qt::Key_Space);
    EXPECT_FALSE(key_state::space_down());
}

TEST_F(key_state_test, other_keys_change_nothing)
{
    send_key(&receiver, QEvent::KeyPress, Qt::Key_A);
    send_key(&receiver, QEvent::KeyPress, Qt::Key_Shift);
    EXPECT_FALSE(key_state::space_down());
    send_key(&receiver, QEvent::KeyPress, Qt::Key_Space);
    send_key(&receiver, QEvent::KeyRelease, Qt::Key_A);
    EXPECT_TRUE(key_state::space_down());
}

// A release that happens while another application has the focus does not arrive here, so without
// the reset space would seem held on return.
TEST_F(key_state_test, deactivation_resets_it)
{
    send_key(&receiver, QEvent::KeyPress, Qt::Key_Space);
    send_state(Qt::ApplicationActive);
    EXPECT_TRUE(key_state::space_down());
    send_state(Qt::ApplicationInactive);
    EXPECT_FALSE(key_state::space_down());
    send_key(&receiver, QEvent::KeyPress, Qt::Key_Space);
    send_state(Qt::ApplicationHidden);
    EXPECT_FALSE(key_state::space_down());
}

TEST_F(key_state_test, override_answers_over_the_tracked_state)
{
    key_state::override_space_down(true);
    EXPECT_TRUE(key_state::space_down());
    send_key(&receiver, QEvent::KeyPress, Qt::Key_Space);
    // The press above is tracked but hidden by this answer until the override is lifted.
    key_state::override_space_down(false);
    EXPECT_FALSE(key_state::space_down());
    key_state::override_space_down(std::nullopt);
    EXPECT_TRUE(key_state::space_down()) << "the press under the override was still followed";
}
