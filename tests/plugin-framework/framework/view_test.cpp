/*
 * Tests the editor view: the size it prefers, how it opens and closes in a window, whom it tells
 * about parameter changes and how control edits become undo steps. The fixture joins a component,
 * a host and a view over a headless window system, and component and view write to one log so that
 * the order of calls across both can be compared. A view works in one window at a time, and
 * closing it or releasing its last owner destroys that window.
 */
#include "framework/view.h"

#include "framework/window.h"
#include "plugin-framework/framework/framework_fakes.h"

#include "vstgui/headless_window_system.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using ov1::view_size;

TEST(view_preferred_size, follows_the_monitor_with_its_1280_boundary)
{
    struct case_ {
        int32_t monitor_width, monitor_height;
        int32_t width, height;
    };
    // The width is 90 percent of the monitor's, cut to a whole number and at least 1024. Below
    // 1280 the height is 528; from there on it is width * 684 / 1280, so 1728 gives 923. Monitors
    // 1422 and 1423 wide give 1279 and 1280 and so fall on either side of the boundary. The height
    // is also held to 90 percent of the monitor's: 1800 x 500 would ask for 865 and gets 450.
    const case_ cases[] = {
        {1024, 768, 1024, 528},   {1366, 768, 1229, 528},   {1440, 900, 1296, 692}, {1920, 1080, 1728, 923},
        {2560, 1440, 2304, 1231}, {3840, 2160, 3456, 1846}, {1422, 800, 1279, 528}, {1423, 800, 1280, 684},
        {0, 0, 1024, 528},        {1800, 500, 1620, 450}, // the monitor's height can be the smaller one
    };
    for (const case_& c : cases) {
        const view_size size = ov1::cview_v1::preferred_size(c.monitor_width, c.monitor_height);
        EXPECT_EQ(size.width, c.width) << c.monitor_width << " x " << c.monitor_height;
        EXPECT_EQ(size.height, c.height) << c.monitor_width << " x " << c.monitor_height;
    }
}

// A host whose main window a test chooses.
class windowed_host : public ov1_test::recording_host {
public:
    using recording_host::recording_host;
    // Without a window it answers false and leaves the output alone, so callers may use the
    // pointer only after true.
    bool get_main_window(void** out) override
    {
        if (!main_window)
            return false;
        *out = main_window;
        return true;
    }
    void* main_window = nullptr;
};

// A component that logs what the view asks of it, and a view that logs its own steps into the same log.
class logging_component : public ov1_test::test_component {
public:
    // The view keeps a reference to this log, so the component has to outlive the view.
    std::vector<std::string> log;
    void save_snapshot() override
    {
        log.push_back("save_snapshot");
        // The call is passed on after logging, so the real undo history still works in the tests
        // that check it.
        ccomponent_v1::save_snapshot();
    }
    void clear_undo_history() override
    {
        log.push_back("clear_undo_history");
        ccomponent_v1::clear_undo_history();
    }
    int32_t current_step() const { return undo_current; }
    /// Makes `editor` the component's view (the undo ring records only while its view is open).
    void use_view(std::shared_ptr<ov1::iview_v1> editor) { view = std::move(editor); }
};

class logging_view : public ov1::cview_v1 {
public:
    logging_view(std::weak_ptr<ov1::icomponent_v1> owner, std::vector<std::string>& log)
        : cview_v1(std::move(owner)), log(log)
    {
    }
    // Logs without calling the base class, so opening the view builds no real controls.
    void create_controls() override { log.push_back("create_controls"); }
    void refresh_parameters(bool from_host) override
    {
        log.push_back(std::string("refresh_parameters ") + (from_host ? "true" : "false"));
        cview_v1::refresh_parameters(from_host);
    }
    std::vector<std::string>& log;
};

struct listener : ov1::iparameter_change_listener_v1 {
    std::vector<std::string>& log;
    std::string name;
    // Runs inside the notification, which lets a test change the set of listeners while the view
    // is still going through it.
    std::function<void()> also;
    listener(std::vector<std::string>& log, std::string name) : log(log), name(std::move(name)) {}
    void on_parameter_changed(std::shared_ptr<ov1::iparameter_v1> parameter, bool from_host) override
    {
        log.push_back(name + " " + parameter->get_name() + (from_host ? " host" : ""));
        if (also)
            also();
    }
};

// The members are built in this order because the window system must be installed before a window
// is made, and the host needs the component.
struct view_fixture {
    window_system::headless_backend& display = window_system::install_headless();
    std::shared_ptr<logging_component> component = std::make_shared<logging_component>();
    std::shared_ptr<windowed_host> host = std::make_shared<windowed_host>(component);
    std::shared_ptr<logging_view> view;
    view_fixture()
    {
        component->attach_host(host);
        // The view holds its owner weakly while the component holds the view strongly, so the two
        // do not keep each other alive.
        view = std::make_shared<logging_view>(component, component->log);
        component->use_view(view);
    }
    ~view_fixture()
    {
        // The component's reference goes first, so that resetting the fixture's own can destroy
        // the view, and any open window with it, while the headless window system is still
        // installed.
        component->use_view(nullptr);
        view.reset();
        window_system::reset();
    }
    std::shared_ptr<ov1::window> window(view_size size = {300, 200})
    {
        return ov1::window_class::instance("ov_icon").create(size, "t", nullptr);
    }
};

TEST(view, the_preferred_size_follows_the_monitor_of_the_hosts_main_window)
{
    view_fixture f;
    f.display.set_monitors({{0, 0, 1920, 1080}, {1920, 0, 4480, 1440}});
    EXPECT_EQ(f.view->get_preferred_size().width, 1728) << "no main window: the primary screen";
    window_system::window_spec spec;
    spec.client_width = 100;
    spec.client_height = 100;
    void* main_window = f.display.create_window(spec);
    // The second screen covers x from 1920 to 4480, so the window now lies on it and 90 percent of
    // 2560 gives 2304.
    f.display.place_window(main_window, 2500, 300);
    f.host->main_window = main_window;
    EXPECT_EQ(f.view->get_preferred_size().width, 2304);
    EXPECT_EQ(f.view->get_preferred_size().height, 1231);
    // The host object still exists and still has its window, but the view reaches it through the
    // component, so detaching is enough to lose it.
    f.component->detach_host();
    EXPECT_EQ(f.view->get_preferred_size().width, 1728) << "no host: the primary screen";
}

TEST(view, open_builds_refreshes_then_snapshots_and_refuses_a_second_window)
{
    view_fixture f;
    auto first = f.window();
    EXPECT_TRUE(f.view->open(first));
    // Controls have to exist before a refresh can fill them. The history is cleared last, after
    // the snapshot, so opening the editor leaves nothing to undo.
    EXPECT_EQ(f.component->log, (std::vector<std::string>{"create_controls", "refresh_parameters false",
                                                          "save_snapshot", "clear_undo_history"}));
    EXPECT_TRUE(f.view->is_open());
    auto second = f.window();
    // The refused window is left untouched, which is why it can be used for the second opening
    // below.
    EXPECT_FALSE(f.view->open(second));
    EXPECT_TRUE(first->is_alive());
    f.view->close();
    EXPECT_FALSE(f.view->is_open());
    EXPECT_FALSE(first->is_alive()) << "close destroys the window";
    EXPECT_TRUE(f.view->open(second)) << "it opens again in a new window";
}

TEST(view, open_refuses_a_window_without_a_content_handle_and_keeps_nothing)
{
    view_fixture f;
    EXPECT_FALSE(f.view->open(nullptr));
    // With no window system the window object is still created but has no native handle behind it,
    // which is the case open has to detect.
    window_system::install(nullptr);
    auto unusable = ov1::window_class::instance("ov_icon").create({300, 200}, "t", nullptr);
    EXPECT_FALSE(f.view->open(unusable));
    EXPECT_EQ(unusable.use_count(), 1) << "not kept";
    // The window is checked before any other step, so a refused open builds nothing and leaves the
    // history alone.
    EXPECT_TRUE(f.component->log.empty());
    EXPECT_FALSE(f.view->process_messages());
    f.view->close(); // never opened: only the listeners go
}

TEST(view, listeners_hear_changes_only_while_open_and_go_with_close)
{
    view_fixture f;
    std::vector<std::string> heard;
    listener a(heard, "a");
    listener b(heard, "b");
    f.view->add_parameter_listener(&a);
    // The listeners form a set, so adding one twice still brings it a single call.
    f.view->add_parameter_listener(&a);
    f.view->add_parameter_listener(&b);
    f.component->amount().set(10, false);
    EXPECT_TRUE(heard.empty()) << "closed";
    ASSERT_TRUE(f.view->open(f.window()));
    // Opening refreshes the parameters, so anything heard up to now is dropped before the direct
    // notification.
    heard.clear();
    f.view->on_parameter_changed(f.component->get_parameter(0), true);
    std::vector<std::string> expected{"a Amount host", "b Amount host"};
    // The set is ordered by address, and where the two locals lie is up to the compiler, so the
    // expected order is worked out at run time.
    if (&b < &a)
        std::swap(expected[0], expected[1]); // in pointer order
    EXPECT_EQ(heard, expected);
    heard.clear();
    // This is the listener whose turn comes second. The first one removes it during the round, so
    // it must not be called from a list copied beforehand without checking again.
    listener* later = &a < &b ? &b : &a;
    (&a < &b ? a : b).also = [&] { f.view->remove_parameter_listener(later); };
    f.view->on_parameter_changed(f.component->get_parameter(1), false);
    EXPECT_EQ(heard.size(), 1u) << "a listener removed meanwhile is skipped";
    // Put back so that close has both listeners to drop.
    f.view->add_parameter_listener(later);
    f.view->close();
    heard.clear();
    f.view->on_parameter_changed(f.component->get_parameter(0), false);
    EXPECT_TRUE(heard.empty());
    // Silence while closed would prove nothing, as a closed view tells nobody. Only opening again
    // shows that the set itself was emptied.
    ASSERT_TRUE(f.view->open(f.window()));
    f.view->on_parameter_changed(f.component->get_parameter(0), false);
    EXPECT_TRUE(heard.empty()) << "close emptied the set";
}

TEST(view, process_messages_runs_on_the_windows_thread_only)
{
    view_fixture f;
    EXPECT_FALSE(f.view->process_messages()) << "no window";
    auto window = f.window();
    ASSERT_TRUE(f.view->open(window));
    // Starts as true so that the false must come from the call. The join makes the result ready to
    // read.
    bool elsewhere = true;
    std::thread([&] { elsewhere = f.view->process_messages(); }).join();
    EXPECT_FALSE(elsewhere);
    // The user's close only takes effect when messages are processed, so the view is still open on
    // the next line.
    f.display.close_by_user(window->handle());
    EXPECT_TRUE(f.view->is_open());
    EXPECT_TRUE(f.view->process_messages());
    EXPECT_FALSE(f.view->is_open()) << "the close box ended the editor";
}

TEST(view, a_control_edit_records_undo_steps_only_for_parameter_tags)
{
    view_fixture f;
    ASSERT_TRUE(f.view->open(f.window()));
    // The tag is the parameter's id, which is how the view finds the parameter behind a control.
    // The cast keeps all 32 bits, though large ids turn negative.
    auto control = VSTGUI::makeOwned<VSTGUI::CControl>(VSTGUI::CRect(0, 0, 5, 5), f.view.get(),
                                                       static_cast<int32_t>(f.component->amount().get_id()));
    EXPECT_EQ(f.component->current_step(), 0);
    control->beginEdit();
    f.component->amount().set(80, false);
    control->endEdit();
    EXPECT_EQ(f.component->current_step(), 1);
    // One edit yields a state from before it and one from after it, so undo returns to 50 and redo
    // to 80.
    f.component->undo();
    EXPECT_EQ(f.component->amount().get(), 50) << "the step before the edit";
    f.component->redo();
    EXPECT_EQ(f.component->amount().get(), 80) << "the step after it";
    // A tag that matches no parameter has nothing to record, so the step stays at 1.
    control->setTag(static_cast<int32_t>(hash_id("no such parameter")));
    control->beginEdit();
    control->endEdit();
    EXPECT_EQ(f.component->current_step(), 1);
}

TEST(view, answers_its_class_name_and_destroys_its_window_when_released)
{
    view_fixture f;
    void* out = nullptr;
    EXPECT_TRUE(f.view->query_interface("cview_v1", &out));
    // The pointer has to be the one for cview_v1 itself: with several base classes, another base
    // could lie at a different address.
    EXPECT_EQ(out, static_cast<ov1::cview_v1*>(f.view.get()));
    EXPECT_FALSE(f.view->query_interface("ccomponent_v1", &out));
    // A failed query also clears the output, so the pointer from the earlier success does not
    // linger.
    EXPECT_EQ(out, nullptr);
    auto window = f.window();
    ASSERT_TRUE(f.view->open(window));
    // Component and fixture both own the view, and only after both let go is it destroyed. The
    // local window pointer keeps the wrapper object, so its state can still be asked for.
    f.component->use_view(nullptr);
    f.view.reset();
    EXPECT_FALSE(window->is_alive());
}

} // namespace
