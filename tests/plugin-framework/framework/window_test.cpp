/*
 * Checks the windows made through the window class object: the class name, the size and place on
 * the screen, the icon, the lifetime of the handles. Tests with a display_fixture create a window
 * on the headless backend and read back what that backend recorded. One test installs no backend
 * at all, and one starts an X server and compares with what xwininfo prints. The installed backend
 * is state of the whole process, so a test that installs one resets it at its end. The window
 * class object is shared in the same way and outlives the single test.
 */
#include "framework/window.h"

#include "support/test_environment.h"
#include "support/xvfb_display.h"
#include "vstgui/headless_window_system.h"
#include "vstgui/xcb_window_system.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

namespace {

using window_system::pixel_rect;

// Declare it first in a test: locals die in reverse order, so windows created after it are
// released while the headless backend is still installed. The reference must not be used after the
// reset.
struct display_fixture {
    window_system::headless_backend& display = window_system::install_headless();
    ~display_fixture() { window_system::reset(); }
};

TEST(window_class, names_carry_the_module_handle_in_sixteen_upper_case_hex_digits)
{
    EXPECT_EQ(ov1::window_class_name(nullptr), "ov_window0000000000000000");
    // The handle has twelve digits, so four zeros pad it to sixteen, and its lower case letters
    // come out in upper case.
    EXPECT_EQ(ov1::window_class_name(reinterpret_cast<void*>(0x7f12ab000000)), "ov_window00007F12AB000000");
    EXPECT_EQ(ov1::window_class_name(reinterpret_cast<void*>(~uintptr_t(0))), "ov_windowFFFFFFFFFFFFFFFF");
    EXPECT_NE(ov1::window_class_name(reinterpret_cast<void*>(0x1000)),
              ov1::window_class_name(reinterpret_cast<void*>(0x2000)));
}

TEST(window_class, one_object_per_module_the_first_icon_name_wins)
{
    ov1::window_class& first = ov1::window_class::instance("ov_icon");
    // The object exists by now, so this name is ignored; the icon stays "ov_icon.ico".
    ov1::window_class& second = ov1::window_class::instance("other");
    EXPECT_EQ(&first, &second);
    EXPECT_EQ(first.icon_resource(), "ov_icon.ico");
    EXPECT_EQ(ov1::window_class::use_count(), 1);
    EXPECT_EQ(first.class_name(), ov1::window_class_name(ov1::module_instance));
}

TEST(window, the_client_area_is_exactly_the_size_asked_and_centred_on_the_primary_screen)
{
    display_fixture f;
    f.display.set_monitors({{0, 0, 1920, 1080}, {1920, 0, 3200, 1024}});
    auto window = ov1::window_class::instance("ov_icon").create({1728, 923}, "Vexora", nullptr);
    ASSERT_NE(window->handle(), nullptr);
    EXPECT_EQ(window->content_handle(), window->handle());
    EXPECT_EQ(window->creating_thread(), ov1::current_thread_id());
    const auto info = f.display.window(window->handle());
    ASSERT_TRUE(info);
    EXPECT_EQ(info->client_width, 1728);
    EXPECT_EQ(info->client_height, 923);
    // The outer size adds the insets (1, 24, 1, 1): 1730 × 948.
    EXPECT_EQ(info->outer, (pixel_rect{95, 66, 95 + 1730, 66 + 948}));
    EXPECT_EQ(info->title, "Vexora");
    EXPECT_EQ(info->class_name, ov1::window_class::instance("").class_name());
    EXPECT_TRUE(info->visible);
    EXPECT_TRUE(info->focused);
}

TEST(window, shows_the_modules_icon_picture)
{
    // The test binary carries the generated "ov_icon.ico" (a 48 × 48 PNG picture) as the plug-ins do.
    display_fixture f;
    auto window = ov1::window_class::instance("ov_icon").create({300, 200}, "Vexora", nullptr);
    const auto info = f.display.window(window->handle());
    ASSERT_TRUE(info);
    EXPECT_EQ(info->icon_width, 48);
    EXPECT_EQ(info->icon_height, 48);
}

TEST(window, with_a_parent_it_is_centred_on_the_parents_monitor_with_truncating_divisions)
{
    display_fixture f;
    // Without insets the outer rectangle equals the client size, so the expected values below hold
    // the centring alone.
    f.display.set_frame_insets({0, 0, 0, 0});
    f.display.set_monitors({{0, 0, 1920, 1080}, {1920, -200, 3200, 824}});
    window_system::window_spec spec;
    spec.client_width = 400;
    spec.client_height = 300;
    window_system::handle host = f.display.create_window(spec);
    f.display.place_window(host, 2000, 0); // on the second monitor
    struct case_ {
        ov1::view_size size;
        pixel_rect expected;
    };
    // The second monitor is 1280 × 1024 with its corner at (1920, -200). 1280 - 1001 = 279 gives
    // 139, and 1280 - 1357 = -77 gives -38; rounding down would give -39. A window larger than the
    // monitor therefore sticks out on both sides.
    const case_ cases[] = {
        {{1001, 501}, {1920 + 139, -200 + 261, 1920 + 139 + 1001, -200 + 261 + 501}}, // 279 / 2 and 523 / 2
        {{1357, 1100}, {1920 - 38, -200 - 38, 1920 - 38 + 1357, -200 - 38 + 1100}},   // -77 / 2 and -76 / 2
    };
    for (const case_& c : cases) {
        auto window = ov1::window_class::instance("ov_icon").create(c.size, "t", host);
        const auto info = f.display.window(window->handle());
        ASSERT_TRUE(info);
        EXPECT_EQ(info->outer, c.expected) << c.size.width;
        EXPECT_EQ(info->owner, host);
    }
    // A parent that names no window: the primary screen.
    auto lost = ov1::window_class::instance("ov_icon").create({1000, 500}, "t", reinterpret_cast<void*>(0x1234));
    // (1920 - 1000) / 2 = 460 and (1080 - 500) / 2 = 290 on the first monitor. The unknown parent
    // is not passed on as owner either.
    EXPECT_EQ(f.display.window(lost->handle())->outer, (pixel_rect{460, 290, 1460, 790}));
    EXPECT_EQ(f.display.window(lost->handle())->owner, nullptr);
}

TEST(window, destroy_acts_on_a_live_window_only_and_the_last_owner_destroys_it)
{
    display_fixture f;
    auto window = ov1::window_class::instance("ov_icon").create({300, 200}, "t", nullptr);
    void* handle = window->handle();
    f.display.close_by_user(handle);
    // The close takes effect on the window object once the events have been pumped.
    window_system::pump();
    EXPECT_FALSE(window->is_alive());
    window->destroy();
    EXPECT_EQ(window->handle(), handle) << "a dead window is left as it is";
    EXPECT_EQ(window->content_handle(), handle);

    auto live = ov1::window_class::instance("ov_icon").create({300, 200}, "t", nullptr);
    void* live_handle = live->handle();
    // Unlike the dead window above, a live one loses its handle here; only the content handle
    // still tells which window it was.
    live->destroy();
    EXPECT_EQ(live->handle(), nullptr);
    EXPECT_EQ(live->content_handle(), live_handle) << "destroy keeps the content handle";
    EXPECT_FALSE(f.display.is_window(live_handle));

    auto dropped = ov1::window_class::instance("ov_icon").create({300, 200}, "t", nullptr);
    void* dropped_handle = dropped->handle();
    dropped.reset();
    EXPECT_FALSE(f.display.is_window(dropped_handle));
}

TEST(window, without_a_display_the_window_has_no_handles)
{
    window_system::install(nullptr);
    auto window = ov1::window_class::instance("ov_icon").create({300, 200}, "t", nullptr);
    EXPECT_EQ(window->handle(), nullptr);
    EXPECT_EQ(window->content_handle(), nullptr);
    // With no window there is no creating thread, and all bits set stands for that.
    EXPECT_EQ(window->creating_thread(), 0xFFFFFFFFu);
    EXPECT_FALSE(window->is_alive());
    // These calls have no window to act on and must simply return.
    window->destroy();
    window->begin_modal();
    window->end_modal();
    window_system::reset();
}

// On a real X server (no window manager, so no frame around the client area): what xwininfo reports.
TEST(window, on_an_x_server_the_client_area_is_exact_and_centred)
{
    vexora_test::xvfb_display server(1920, 1080);
    ASSERT_TRUE(server.ok()) << "Xvfb does not start";
    // xwininfo gets only a window id below, so it finds the server through DISPLAY.
    vexora_test::scoped_env display_env("DISPLAY", server.name());
    auto display = window_system::make_xcb_backend(server.name().c_str());
    ASSERT_NE(display, nullptr);
    window_system::install(display);
    auto window = ov1::window_class::instance("ov_icon").create({1728, 923}, "Vexora", nullptr);
    ASSERT_NE(window->handle(), nullptr);
    EXPECT_TRUE(window->is_alive());
    window_system::pump();

    std::string info;
    ASSERT_EQ(vexora_test::run_program({"xwininfo", "-id", std::to_string(window_system::x_window_of(*display,
                                                                                                   window->handle()))},
                                       &info),
              0);
    // The number after "<name>:" in the report; -1 when the line is missing.
    auto field = [&](const std::string& name) {
        const size_t at = info.find(name + ":");
        // The + 1 steps over the colon; atoi then skips the blanks and stops at the first
        // character that is no digit.
        return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + name.size() + 1);
    };
    EXPECT_EQ(field("Width"), 1728) << info;
    EXPECT_EQ(field("Height"), 923);
    EXPECT_EQ(field("Absolute upper-left X"), (1920 - 1728) / 2);
    // 157 / 2 truncates to 78; the horizontal offset is exactly 96.
    EXPECT_EQ(field("Absolute upper-left Y"), (1080 - 923) / 2);
    EXPECT_NE(info.find("\"Vexora\""), std::string::npos) << "the title";
    EXPECT_NE(info.find("IsViewable"), std::string::npos);

    window->destroy();
    EXPECT_FALSE(window->is_alive());
    // The window object goes before the backend it was created on.
    window.reset();
    window_system::reset();
}

} // namespace
