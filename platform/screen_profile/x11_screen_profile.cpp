/*
 * Fetches one monitor's ICC profile from a property on the X root window. The call connects, finds
 * the root of the display's default screen, resolves the property's atom and reads the value in
 * one request, returning an empty vector as soon as a step fails. The replies are freed before the
 * connection closes because their pointers are declared after it.
 */
#include "screen_profile/x11_screen_profile.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace ov::platform {

std::string screen_profile_atom_name(int index)
{
    return index == 0 ? "_ICC_PROFILE" : "_ICC_PROFILE_" + std::to_string(index);
}

std::vector<uint8_t> x11_screen_profile(int index, const char* display, uint32_t max_bytes)
{
    if (index < 0)
        return {};
    int screen_number = 0;
    std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t*)> connection(xcb_connect(display, &screen_number),
                                                                             xcb_disconnect);
    // xcb_connect returns an object even when it fails, so only this test tells, and the object
    // still has to be disconnected.
    if (xcb_connection_has_error(connection.get()) != 0)
        return {};

    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection.get()));
    for (int i = 0; i < screen_number && screens.rem > 0; ++i)
        xcb_screen_next(&screens);
    if (screens.rem == 0)
        return {};
    const xcb_window_t root = screens.data->root;

    // Only an atom the server already knows can name a property that is set.
    const std::string name = screen_profile_atom_name(index);
    std::unique_ptr<xcb_intern_atom_reply_t, void (*)(void*)> atom(
        xcb_intern_atom_reply(connection.get(), xcb_intern_atom(connection.get(), 1, uint16_t(name.size()), name.c_str()),
                              nullptr),
        std::free);
    if (!atom || atom->atom == XCB_ATOM_NONE)
        return {};

    // Asks for the limit at most: anything left over means the profile is too large.
    std::unique_ptr<xcb_get_property_reply_t, void (*)(void*)> property(
        xcb_get_property_reply(connection.get(),
                               xcb_get_property(connection.get(), 0, root, atom->atom, XCB_GET_PROPERTY_TYPE_ANY, 0,
                                                (max_bytes + 3) / 4),
                               nullptr),
        std::free);
    // A property that is not set replies with format 0, so the format test covers that case too.
    if (!property || property->format != 8 || property->bytes_after != 0)
        return {};
    const int length = xcb_get_property_value_length(property.get());
    // The request counts in 4-byte units and can exceed the limit by up to 3 bytes: a limit of 5
    // asks for 8, so a 7-byte property leaves nothing over and is refused here.
    if (length <= 0 || uint32_t(length) > max_bytes)
        return {};
    const auto* bytes = static_cast<const uint8_t*>(xcb_get_property_value(property.get()));
    return std::vector<uint8_t>(bytes, bytes + length);
}

} // namespace ov::platform
