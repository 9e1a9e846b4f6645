/*
 * Checks that a monitor's colour profile is read from the matching property of the X root window.
 * The reading test runs against a virtual X server and writes the properties over a connection of
 * its own, closed before the reader is called with the same display name, so the bytes pass
 * through the server alone. In the cases where no profile can be had, an empty result is expected.
 */
#include "screen_profile/x11_screen_profile.h"

#include "support/xvfb_display.h"

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Sets a property of the display's root window as a colour manager would.
void set_root_property(const std::string& display, const std::string& name, const std::vector<uint8_t>& bytes,
                       uint8_t format = 8)
{
    xcb_connection_t* c = xcb_connect(display.c_str(), nullptr);
    // A failed ASSERT leaves this helper but not the calling test, which goes on to its own
    // comparisons.
    ASSERT_EQ(xcb_connection_has_error(c), 0);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    // The 0 means "not only if it exists", so the server creates the atom when the name is new.
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(name.size()), name.c_str()), nullptr);
    ASSERT_NE(atom, nullptr);
    // The length counts elements, not bytes: 64 bytes at format 32 are sent as 16 elements.
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, root, atom->atom, XCB_ATOM_CARDINAL, format,
                        uint32_t(bytes.size() * 8 / format), bytes.data());
    std::free(atom);
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr)); // a round trip: the change is done
    xcb_disconnect(c);
}

std::vector<uint8_t> bytes_of(size_t count, uint8_t seed)
{
    std::vector<uint8_t> b(count);
    // 31 is odd, so the values repeat only after 256 bytes; seed 1 gives 1, 32, 63 and so on. A
    // shifted or cut read therefore shows up.
    for (size_t i = 0; i < count; ++i)
        b[i] = uint8_t(seed + i * 31);
    return b;
}

} // namespace

TEST(x11_screen_profile, atom_names_per_monitor)
{
    EXPECT_EQ(ov::platform::screen_profile_atom_name(0), "_ICC_PROFILE");
    EXPECT_EQ(ov::platform::screen_profile_atom_name(1), "_ICC_PROFILE_1");
    EXPECT_EQ(ov::platform::screen_profile_atom_name(12), "_ICC_PROFILE_12");
}

TEST(x11_screen_profile, reads_each_monitors_property_and_nothing_else)
{
    vexora_test::xvfb_display x;
    ASSERT_TRUE(x.ok());
    const char* display = x.name().c_str();
    EXPECT_TRUE(ov::platform::x11_screen_profile(0, display).empty()) << "no property yet";

    // 517 is not a multiple of four, while X counts property reads in 32-bit units, so the exact
    // byte length has to survive.
    const std::vector<uint8_t> first = bytes_of(3000, 1), second = bytes_of(517, 9);
    set_root_property(x.name(), "_ICC_PROFILE", first);
    set_root_property(x.name(), "_ICC_PROFILE_1", second);
    EXPECT_EQ(ov::platform::x11_screen_profile(0, display), first);
    EXPECT_EQ(ov::platform::x11_screen_profile(1, display), second);
    EXPECT_TRUE(ov::platform::x11_screen_profile(2, display).empty());
    EXPECT_TRUE(ov::platform::x11_screen_profile(-1, display).empty());

    // 32-bit data is not a profile; neither is a property past the limit.
    set_root_property(x.name(), "_ICC_PROFILE_2", bytes_of(64, 3), 32);
    EXPECT_TRUE(ov::platform::x11_screen_profile(2, display).empty());
    EXPECT_EQ(ov::platform::x11_screen_profile(0, display, 3000), first);
    // The limit is inclusive: 3000 bytes pass at 3000, but at 2996 the result is empty, not a cut
    // profile.
    EXPECT_TRUE(ov::platform::x11_screen_profile(0, display, 2996).empty());
}

TEST(x11_screen_profile, no_display_gives_nothing)
{
    EXPECT_TRUE(ov::platform::x11_screen_profile(0, ":98765").empty());
}
