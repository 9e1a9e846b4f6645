/*
 * Runs the xcb backend against a private Xvfb server and checks it from outside, over a second X
 * connection and with command-line tools. x_server starts the server, points DISPLAY at it and
 * installs the backend. Tests check the fixture with NEED_X_SERVER, show a window, open a CFrame
 * on it and call settle() after anything that has to travel through the server. The tests cover
 * drawn pixels, monitor and DPI figures, key and mouse input, and windows that vanish under an
 * open frame or handle.
 */
#include "vstgui/xcb_window_system.h"

#include "kit_harness.h"
#include "support/test_environment.h"
#include "support/xvfb_display.h"

#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

using namespace VSTGUI;
using kit_test::recorder;
using kit_test::swatch;
using window_system::pixel_rect;

// A real X server (Xvfb) with our xcb display installed as the module's; a second connection of the test's own
// plays the user's side (window manager messages, desktop resources).
struct x_server {
    vexora_test::xvfb_display server{1920, 1080};
    // Programs started by run() inherit DISPLAY, so xdotool and import reach this server and not
    // the one of the developer's desktop.
    std::optional<vexora_test::scoped_env> display_env;
    std::shared_ptr<window_system::backend> display;
    xcb_connection_t* user = nullptr;

    x_server()
    {
        // Leaves display and user null. The failure is reported later by NEED_X_SERVER, since a
        // constructor cannot use gtest's ASSERT macros.
        if (!server.ok())
            return;
        display_env.emplace("DISPLAY", server.name());
        display = window_system::make_xcb_backend(server.name().c_str());
        window_system::install(display);
        user = xcb_connect(server.name().c_str(), nullptr);
    }
    ~x_server()
    {
        // This body runs before the members are destroyed, so the backend references and the user
        // connection are given up while the server object still exists. Frames in the tests are
        // declared after the fixture and therefore go first.
        window_system::reset();
        display.reset();
        if (user)
            xcb_disconnect(user);
    }
    /// A shown window of `w` × `h` pixels at (x, y); null when the display makes none.
    window_system::handle show_window(int32_t w, int32_t h, int32_t left = 0, int32_t top = 0)
    {
        window_system::window_spec spec;
        spec.client_width = w;
        spec.client_height = h;
        spec.title = "xcb test";
        window_system::handle window = display->create_window(spec);
        if (window)
            display->place_window(window, left, top);
        return window;
    }
    xcb_window_t root() const { return xcb_setup_roots_iterator(xcb_get_setup(user)).data->root; }
    /// Turns the loop until the server has answered everything asked so far.
    void settle()
    {
        // Twenty rounds of 10 ms give the server and outside programs at least 200 ms, with events
        // handled as they arrive.
        for (int i = 0; i < 20; ++i) {
            window_system::pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // The answer itself is unimportant. X handles one connection's requests in order, so this
        // reply proves that everything sent earlier on the user connection has been carried out.
        // The last pump then picks up events this caused.
        std::free(xcb_get_input_focus_reply(user, xcb_get_input_focus(user), nullptr));
        window_system::pump();
    }
    int run(const std::vector<std::string>& argv, std::string* output = nullptr)
    {
        return vexora_test::run_program(argv, output);
    }
};

// A macro and not a function, because ASSERT has to return from the test body itself. Without that
// the test would go on to use a null display or connection.
#define NEED_X_SERVER(x)                                                                                              \
    ASSERT_TRUE((x).server.ok()) << "Xvfb does not start";                                                           \
    ASSERT_NE((x).display, nullptr) << "the xcb display does not connect"

// A small tree of plain shapes, a bitmap and a label, at a fractional zoom.
void build_sample(CFrame& frame)
{
    // All shapes stay within 256 × 160 units, the size of the test window at zoom 1.25. An edge at
    // 10 units lands on pixel 12.5, so rounding of half pixels is compared as well.
    frame.setBackgroundColor(CColor(47, 47, 47, 255));
    frame.addView(new swatch(CRect(10, 10, 110, 60), CColor(198, 213, 210, 255)));
    frame.addView(new swatch(CRect(120, 10, 130, 150), CColor(200, 30, 40, 255)));
    auto* label = new CTextLabel(CRect(10, 80, 110, 100), "Hauttöne");
    label->setFontColor(kWhiteCColor);
    label->setBackColor(CColor(20, 60, 90, 255));
    frame.addView(label);
    auto* picture = new CView(CRect(140, 10, 240, 110));
    // owned() takes over the reference that new created, so the local pointer releases it at the
    // end of the function and the view keeps the bitmap through its own reference.
    SharedPointer<CBitmap> bitmap(owned(new CBitmap(CResourceDescription("opaque.png"))));
    picture->setBackground(bitmap.get());
    frame.addView(picture);
}

TEST(xcb_display, a_view_tree_shows_on_the_x_server_as_on_the_headless_display)
{
    constexpr double zoom = 1.25;
    constexpr int width = 320, height = 200;
    // The headless rendering.
    const std::string folder = vexora_test::make_temp_dir("xcb");
    const std::string headless_png = folder + "/headless.png";
    {
        // The harness takes units: 320 / 1.25 = 256 by 200 / 1.25 = 160. The block ends its life
        // before x_server installs the other display.
        kit_test::harness h(width / zoom, height / zoom, zoom);
        build_sample(*h.frame);
        h.pixel(0, 0);
        cairo_surface_t* shot = h.display.snapshot(h.window);
        ASSERT_EQ(cairo_surface_write_to_png(shot, headless_png.c_str()), CAIRO_STATUS_SUCCESS);
        cairo_surface_destroy(shot);
    }
    x_server x;
    NEED_X_SERVER(x);
    window_system::handle window = x.show_window(width, height, 40, 30);
    ASSERT_NE(window, nullptr);
    SharedPointer<CFrame> frame(new CFrame(CRect(0, 0, width / zoom, height / zoom)));
    frame->setZoom(zoom);
    ASSERT_TRUE(frame->open(window));
    build_sample(*frame);
    x.settle();
    // Idling between two settles lets whatever the frame asks of the server during idle() be
    // finished before the screenshot is taken.
    frame->idle();
    x.settle();

    const std::string id = std::to_string(window_system::x_window_of(*x.display, window));
    const std::string x_png = folder + "/x.png";
    ASSERT_EQ(x.run({"import", "-window", id, x_png}), 0);
    std::string info;
    ASSERT_EQ(x.run({"identify", "-format", "%w %h", x_png}, &info), 0);
    EXPECT_EQ(info, "320 200");
    // Both displays draw into the same kind of surface, so the shot matches but for text antialiasing, if any.
    // compare tells the count of differing pixels on its standard error.
    std::string differing;
    // The two paths are passed as $0 and $1, so the shell does not parse them as part of the
    // script.
    const int code = x.run(
        {"sh", "-c", "compare -metric AE -fuzz 2% \"$0\" \"$1\" null: 2>&1", headless_png, x_png}, &differing);
    // compare exits with 0 for alike and 1 for different images; higher codes mean it could not
    // compare at all.
    ASSERT_TRUE(code == 0 || code == 1) << differing;
    // atof turns empty text into 0, which would pass as a perfect match. The limit below allows 40
    // of 64000 pixels.
    ASSERT_FALSE(differing.empty());
    EXPECT_LE(std::atof(differing.c_str()), 40.0) << differing;

    frame->close();
    x.display->destroy_window(window);
}

TEST(xcb_display, the_monitor_comes_from_randr_and_the_dpi_from_the_desktop_resources)
{
    x_server x;
    NEED_X_SERVER(x);
    const auto monitors = x.display->monitors();
    ASSERT_FALSE(monitors.empty());
    EXPECT_EQ(monitors.front(), (pixel_rect{0, 0, 1920, 1080}));
    EXPECT_TRUE(x.display->dpi_aware());
    EXPECT_EQ(x.display->logical_dpi(), std::make_pair(96.0, 96.0)) << "no Xft.dpi: 96";

    // The desktop publishes its DPI in the root window's resources, as xrdb does.
    const std::string resources = "Xft.antialias:\t1\nXft.dpi:\t144\n";
    // Format 8 makes the length a count of bytes, sent without a terminating zero. The same
    // display object must notice the change without reconnecting.
    xcb_change_property(x.user, XCB_PROP_MODE_REPLACE, x.root(), XCB_ATOM_RESOURCE_MANAGER, XCB_ATOM_STRING, 8,
                        uint32_t(resources.size()), resources.data());
    xcb_flush(x.user);
    x.settle();
    EXPECT_EQ(x.display->logical_dpi(), std::make_pair(144.0, 144.0));
}

// Keys and clicks typed by a user (xdotool through XTEST) reach the frame as the kit's codes.
TEST(xcb_display, typed_keys_and_clicks_reach_the_frame_in_the_kits_terms)
{
    x_server x;
    NEED_X_SERVER(x);
    window_system::handle window = x.show_window(200, 100);
    ASSERT_NE(window, nullptr);
    SharedPointer<CFrame> frame(new CFrame(CRect(0, 0, 100, 50)));
    frame->setZoom(2);
    ASSERT_TRUE(frame->open(window));
    struct key_log : IKeyboardHook {
        std::vector<std::string> keys;
        int32_t onKeyDown(const VstKeyCode& code, CFrame*) override
        {
            keys.push_back(std::to_string(code.character) + "/" + std::to_string(code.virt) + "/" +
                           std::to_string(code.modifier));
            // In VSTGUI 1 means the key is consumed, so the views do not see it.
            return 1;
        }
        int32_t onKeyUp(const VstKeyCode&, CFrame*) override { return 1; }
    } hook;
    frame->registerKeyboardHook(&hook);
    recorder listener;
    auto* box = new CCheckBox(CRect(10, 10, 40, 26), &listener, 7, "x8");
    frame->addView(box);
    x.settle();

    const std::string id = std::to_string(window_system::x_window_of(*x.display, window));
    ASSERT_EQ(x.run({"xdotool", "key", "--clearmodifiers", "a", "shift+a", "ctrl+0", "KP_Add", "minus", "Return"}), 0);
    x.settle();
    // Each entry is character/virt/modifier. Shift+a stays 97, the lowercase letter, with modifier
    // 1; ctrl+0 is 48 with modifier 8; Return has no character, only a virtual code. Pressing
    // Shift or Ctrl alone must add no entry.
    EXPECT_EQ(hook.keys, (std::vector<std::string>{"97/0/0", "97/0/1", "48/0/8", "43/0/0", "45/0/0",
                                                   "0/" + std::to_string(VKEY_RETURN) + "/0"}));

    // Device pixel (40, 36) is unit (20, 18): on the box.
    ASSERT_EQ(x.run({"xdotool", "mousemove", "--window", id, "40", "36", "click", "1"}), 0);
    x.settle();
    EXPECT_EQ(listener.take(), (std::vector<std::string>{"begin", "value 1", "end"}));

    // The hook is a local declared after the frame and dies before it, so the frame must not keep
    // its address.
    frame->unregisterKeyboardHook(&hook);
    frame->close();
    x.display->destroy_window(window);
}

TEST(xcb_display, the_close_box_destroys_the_window_and_the_frame_survives_it)
{
    x_server x;
    NEED_X_SERVER(x);
    window_system::handle window = x.show_window(100, 100);
    ASSERT_NE(window, nullptr);
    SharedPointer<CFrame> frame(new CFrame(CRect(0, 0, 100, 100)));
    ASSERT_TRUE(frame->open(window));
    x.settle();

    // What a window manager sends when the user clicks the close box.
    const xcb_window_t id = window_system::x_window_of(*x.display, window);
    // Atoms are numbered per server, not per connection, so the values found here are the ones the
    // display sees. The 0 asks the server to create a missing atom.
    auto atom = [&](const char* name) {
        auto* reply = xcb_intern_atom_reply(x.user, xcb_intern_atom(x.user, 0, uint16_t(std::strlen(name)), name),
                                            nullptr);
        const xcb_atom_t a = reply->atom;
        std::free(reply);
        return a;
    };
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = id;
    message.type = atom("WM_PROTOCOLS");
    message.data.data32[0] = atom("WM_DELETE_WINDOW");
    // With an empty event mask X delivers the event to the client that created the window,
    // whatever events that client has selected.
    xcb_send_event(x.user, 0, id, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
    xcb_flush(x.user);
    x.settle();
    EXPECT_FALSE(x.display->is_window(window));
    EXPECT_EQ(frame->getSystemWindow(), nullptr);
    // With its window gone, the frame must still take idle() and close() without touching the dead
    // handle.
    frame->idle();
    frame->close();

    // A window killed behind our back is forgotten too, and its handle names nothing afterwards.
    window_system::handle second = x.show_window(100, 100);
    ASSERT_NE(second, nullptr);
    x.settle();
    xcb_destroy_window(x.user, window_system::x_window_of(*x.display, second));
    xcb_flush(x.user);
    x.settle();
    EXPECT_FALSE(x.display->is_window(second));
    EXPECT_EQ(x.display->surface(second), nullptr);
}

} // namespace
