/*
 * Checks the headless window system on its own: windows, events, closing, threads, modal loops and
 * timers. Input is queued and time advanced first, and both take effect when the loop turns, so a
 * test can look at the state before and after a turn. Sinks and timer clients are plain counters
 * that the display reaches by pointer. Windows and timers belong to the thread that made or
 * started them, and a pump on another thread passes them over.
 */
#include "platform/vstgui/kit_harness.h"

#include <gtest/gtest.h>

#include <latch>
#include <thread>

namespace {

using namespace kit_test;

// Records what a window is told; allow_close is the answer it gives when the user wants to close
// it.
struct counting_sink : window_system::event_sink {
    std::vector<window_system::event::kind> events;
    int destroyed = 0;
    int paints = 0;
    bool allow_close = true;
    void handle_event(const window_system::event& e) override { events.push_back(e.type); }
    void window_destroyed() override { ++destroyed; }
    void paint() override { ++paints; }
    bool close_requested() override { return allow_close; }
};

struct display_fixture {
    window_system::headless_backend& display = window_system::install_headless();
    ~display_fixture() { window_system::reset(); }
    window_system::handle make(int w = 10, int h = 10)
    {
        window_system::window_spec spec;
        spec.client_width = w;
        spec.client_height = h;
        spec.title = "t";
        return display.create_window(spec);
    }
};

TEST(headless_display, windows_have_handles_never_given_twice)
{
    display_fixture f;
    window_system::handle first = f.make();
    f.display.destroy_window(first);
    window_system::handle second = f.make();
    EXPECT_NE(first, second);
    EXPECT_FALSE(f.display.is_window(first));
    EXPECT_TRUE(f.display.is_window(second));
    EXPECT_EQ(make_window(f.display, 0, 5), nullptr);
    // This replaces the fixture's display, so from here the new reference is used and second is
    // just compared.
    auto& fresh = window_system::install_headless();
    EXPECT_NE(make_window(fresh, 5, 5), second) << "not even by a new display";
}

TEST(headless_display, the_close_box_destroys_the_window_at_the_next_turn_unless_refused)
{
    display_fixture f;
    window_system::handle window = f.make();
    counting_sink sink;
    f.display.set_event_sink(window, &sink);
    sink.allow_close = false;
    f.display.close_by_user(window);
    window_system::pump();
    EXPECT_TRUE(f.display.is_window(window));
    sink.allow_close = true;
    f.display.close_by_user(window);
    EXPECT_TRUE(f.display.is_window(window)) << "not before the loop turns";
    window_system::pump();
    EXPECT_FALSE(f.display.is_window(window));
    EXPECT_EQ(sink.destroyed, 1);
    // Closing goes through close_requested and window_destroyed, not through handle_event.
    EXPECT_TRUE(sink.events.empty());
}

TEST(headless_display, a_thread_dispatches_only_the_events_of_its_own_windows)
{
    display_fixture f;
    window_system::handle mine = f.make();
    counting_sink my_sink;
    f.display.set_event_sink(mine, &my_sink);
    window_system::handle theirs = nullptr;
    counting_sink their_sink;
    // made lets the main thread go on once theirs and its sink are set; injected holds the other
    // thread's pump back until the main thread has looked at both sinks. Without them the counts
    // could be read while the other thread changes them.
    std::latch made(1);
    std::latch injected(1);
    std::thread other([&] {
        theirs = f.make();
        f.display.set_event_sink(theirs, &their_sink);
        made.count_down();
        injected.wait();
        window_system::pump();
    });
    made.wait();
    f.display.mouse_move(mine, 1, 1);
    f.display.mouse_move(theirs, 1, 1);
    window_system::pump();
    EXPECT_EQ(my_sink.events.size(), 1u);
    EXPECT_EQ(their_sink.events.size(), 0u);
    EXPECT_EQ(my_sink.paints, 1);
    EXPECT_EQ(their_sink.paints, 0);
    injected.count_down();
    other.join();
    EXPECT_EQ(their_sink.events.size(), 1u);
    EXPECT_EQ(their_sink.paints, 1);
}

TEST(headless_display, a_turn_step_runs_once_per_pass_and_its_input_arrives_in_that_pass)
{
    display_fixture f;
    window_system::handle window = f.make();
    counting_sink sink;
    f.display.set_event_sink(window, &sink);
    int steps = 0;
    f.display.on_each_turn([&] {
        // The second pass moves the pointer from inside the step; the event must be dispatched
        // without a further step, or steps would be 3.
        if (++steps == 2)
            f.display.mouse_move(window, 1, 1);
    });
    window_system::pump();
    EXPECT_EQ(steps, 1);
    EXPECT_TRUE(sink.events.empty());
    window_system::pump();
    EXPECT_EQ(steps, 2) << "one step a pass, also when it injected";
    EXPECT_EQ(sink.events.size(), 1u);
    // Null takes the step away, so it no longer refers to the locals of this test.
    f.display.on_each_turn(nullptr);
    window_system::pump();
    EXPECT_EQ(steps, 2);
}

TEST(headless_display, a_modal_loop_runs_the_dialog_and_lets_the_others_only_paint)
{
    display_fixture f;
    window_system::handle owner = f.make();
    window_system::handle dialog = f.make();
    counting_sink owner_sink;
    counting_sink dialog_sink;
    f.display.set_event_sink(owner, &owner_sink);
    f.display.set_event_sink(dialog, &dialog_sink);
    f.display.mouse_down(owner, 1, 1);
    window_system::event expose;
    expose.type = window_system::event::expose;
    f.display.inject(owner, expose);
    f.display.mouse_down(dialog, 1, 1);
    f.display.close_by_user(dialog);
    // The condition never says stop, so the loop ends by the dialog's destruction; the owner's
    // press is held back while its expose goes through.
    window_system::run_modal(dialog, [] { return false; });
    EXPECT_EQ(owner_sink.events, std::vector{window_system::event::expose});
    EXPECT_EQ(dialog_sink.events, std::vector{window_system::event::mouse_down});
    EXPECT_EQ(dialog_sink.destroyed, 1) << "the loop ended with its window";
}

struct counting_timer : window_system::timer_client {
    int fired = 0;
    // Runs within the callback, after the count, so a test can stop timers or turn the loop from
    // there.
    std::function<void()> inside;
    void timer_fired() override
    {
        ++fired;
        if (inside)
            inside();
    }
};

TEST(timers, fire_only_when_the_loop_turns_and_once_for_a_late_turn)
{
    display_fixture f;
    counting_timer t;
    window_system::start_timer(&t, 33);
    f.display.advance(32);
    window_system::pump();
    EXPECT_EQ(t.fired, 0);
    f.display.advance(1);
    EXPECT_EQ(t.fired, 0) << "time alone fires nothing";
    window_system::pump();
    EXPECT_EQ(t.fired, 1);
    // 500 is about 15 periods of 33, yet they make one firing, and the second pump has nothing
    // left to catch up.
    f.display.advance(500);
    window_system::pump();
    window_system::pump();
    EXPECT_EQ(t.fired, 2);
    // t is destroyed before the display, so its pointer must not stay registered.
    window_system::stop_timer(&t);
}

TEST(timers, never_fire_inside_their_own_callback_and_stop_at_once)
{
    display_fixture f;
    counting_timer outer;
    counting_timer other;
    counting_timer stopped;
    outer.inside = [&] {
        // A modal loop inside the callback: time passes, the loop turns.
        window_system::stop_timer(&stopped);
        f.display.advance(100);
        window_system::pump();
    };
    // outer is started first and so fires first; that is what lets it stop stopped before its turn
    // in the same pass.
    window_system::start_timer(&outer, 10);
    window_system::start_timer(&other, 10);
    window_system::start_timer(&stopped, 10);
    f.display.advance(10);
    window_system::pump();
    // The 100 advanced in the callback made outer due again in the nested pump, but it was still
    // running.
    EXPECT_EQ(outer.fired, 1);
    EXPECT_GE(other.fired, 1) << "other timers fire in the nested loop";
    EXPECT_EQ(stopped.fired, 0) << "stopped by a callback of the same turn";
    outer.inside = [&] { window_system::stop_timer(&outer); };
    f.display.advance(10);
    window_system::pump();
    f.display.advance(10);
    window_system::pump();
    EXPECT_EQ(outer.fired, 2);
    window_system::stop_timer(&other);
}

// Which of two timers due in one turn fires first decides whether the first can stop the second; it must not
// hang on their addresses (a build with another stack layout turned the test above around).
TEST(timers, those_due_in_one_turn_fire_in_the_order_they_were_started)
{
    display_fixture f;
    counting_timer side_by_side[2];
    std::vector<int> order;
    for (int i = 0; i < 2; ++i)
        side_by_side[i].inside = [&order, i] { order.push_back(i); };
    // Both starting orders are tried over the same two addresses, so an order by address would
    // fail one round.
    for (const int first : {1, 0}) {
        order.clear();
        window_system::start_timer(&side_by_side[first], 10);
        window_system::start_timer(&side_by_side[1 - first], 10);
        f.display.advance(10);
        window_system::pump();
        EXPECT_EQ(order, (std::vector<int>{first, 1 - first})) << "started first: " << first;
        for (counting_timer& t : side_by_side)
            window_system::stop_timer(&t);
    }
}

TEST(timers, a_kit_timer_tells_its_target_on_the_thread_that_started_it)
{
    display_fixture f;
    struct target : CBaseObject {
        std::vector<std::pair<CBaseObject*, IdStringPtr>> told;
        CMessageResult notify(CBaseObject* sender, IdStringPtr message) override
        {
            told.emplace_back(sender, message);
            return kMessageNotified;
        }
    } listener;
    auto timer = makeOwned<CVSTGUITimer>(&listener, 33, true);
    // 40 is past the 33, so the timer is due, but this thread did not start it; the main thread's
    // pump below fires it without more time passing.
    std::thread([&] {
        f.display.advance(40);
        window_system::pump();
    }).join();
    EXPECT_TRUE(listener.told.empty());
    window_system::pump();
    ASSERT_EQ(listener.told.size(), 1u);
    EXPECT_EQ(listener.told[0].first, timer.get());
    // Compares pointers, so the message must be kMsgTimer itself, not an equal string.
    EXPECT_EQ(listener.told[0].second, kMsgTimer);
    timer->stop();
    f.display.advance(40);
    window_system::pump();
    EXPECT_EQ(listener.told.size(), 1u);
    int calls = 0;
    // The other form takes a function and hands it the timer, which here stops itself after one
    // call.
    auto callback = makeOwned<CVSTGUITimer>([&](CVSTGUITimer* self) {
        ++calls;
        self->stop();
    }, 5);
    f.display.advance(5);
    window_system::pump();
    f.display.advance(5);
    window_system::pump();
    EXPECT_EQ(calls, 1);
}

} // namespace
