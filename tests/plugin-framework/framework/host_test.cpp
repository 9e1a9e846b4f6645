/*
 * Checks how the default host keeps its dirty and unconvertible flags while messages pass through
 * it to the component. Tests attach a test component to a recording host, drive the pair by
 * messages, parameter sets or a restored state, then read the flags and what each side recorded.
 * Both records grow with every message, so they are cleared before a step whose messages are
 * counted. The last two tests use a host whose component is gone or was never given.
 */
#include "framework/host.h"

#include "plugin-framework/framework/framework_fakes.h"

#include <gtest/gtest.h>

namespace {

using ov1_test::attached;

// What a message does to one flag; none means the flag keeps whatever value it had.
enum class effect { none, set, clear };

TEST(chost, messages_update_the_flags_before_the_component_sees_them)
{
    struct row {
        message_type type;
        effect dirty;
        effect unconvertible;
    };
    // The last row passes a number by cast instead of a named type: it must leave both flags alone
    // and still reach the component.
    const row table[] = {
        {message_type::attached, effect::none, effect::clear},
        {message_type::detached, effect::none, effect::none},
        {message_type::value_changed_by_host, effect::set, effect::none},
        {message_type::value_changed_in_plugin, effect::set, effect::none},
        {message_type::enabled_changed, effect::none, effect::none},
        {message_type::render_begin, effect::clear, effect::none},
        {message_type::frame_rendered, effect::none, effect::none},
        {message_type::render_end, effect::none, effect::none},
        {message_type::update_requested, effect::set, effect::none},
        {message_type::snapshot_restored, effect::none, effect::none},
        {message_type::unknown_parameter, effect::none, effect::set},
        {static_cast<message_type>(11), effect::none, effect::none},
    };
    // Starting from true, none and set give true and clear gives false; starting from false, only
    // set gives true.
    auto after = [](effect e, bool before) { return e == effect::none ? before : e == effect::set; };

    // The component sees the message with the flags already changed.
    struct watching : ov1_test::test_component {
        // Holds (dirty, unconvertible) as read from inside on_message; reading them after the call
        // could not tell whether the change came before or after the delivery.
        std::vector<std::pair<bool, bool>> flags_seen;
        void on_message(framework_message message) override
        {
            flags_seen.emplace_back(get_host()->is_dirty(), get_host()->has_unconvertible_parameters());
            test_component::on_message(message);
        }
    };
    for (const row& r : table) {
        // Each row runs from both starting values, since set cannot be told from none when the
        // flag is already set, nor clear from none when it is already clear.
        for (bool before : {false, true}) {
            SCOPED_TRACE(std::to_string(static_cast<uint32_t>(r.type)) + (before ? " from set" : " from clear"));
            auto component = std::make_shared<watching>();
            auto host = std::make_shared<ov1_test::recording_host>(component);
            component->attach_host(host);
            // The start is reached by messages alone: update_requested sets dirty and render_begin
            // clears it. Attaching has already cleared the unconvertible flag, so only the set
            // start needs one more message.
            host->on_message(framework_message(before ? message_type::update_requested : message_type::render_begin,
                                               ov1::invalid_id));
            if (before)
                host->on_message(framework_message(message_type::unknown_parameter, 1));
            // The attaching and the setup messages reached the component too; without this, index
            // 0 below would not be the message under test.
            component->received.clear();
            component->flags_seen.clear();
            // The value 77 matters only in that it must reach the component unchanged.
            host->on_message(framework_message(r.type, 77));
            const std::pair<bool, bool> expected(after(r.dirty, before), after(r.unconvertible, before));
            EXPECT_EQ(std::make_pair(host->is_dirty(), host->has_unconvertible_parameters()), expected);
            ASSERT_EQ(component->received.size(), 1u);
            EXPECT_EQ(component->received[0].type, r.type);
            EXPECT_EQ(component->received[0].value, 77u);
            EXPECT_EQ(component->flags_seen[0], expected);
        }
    }
}

TEST(chost, accepted_values_and_update_requests_make_it_dirty)
{
    attached a;
    EXPECT_FALSE(a.host->is_dirty());
    EXPECT_FALSE(a.host->has_unconvertible_parameters());
    a.component->amount().set(50.0f, true); // accepted though unchanged
    EXPECT_TRUE(a.host->is_dirty());
    a.host->on_message(framework_message(message_type::render_begin, ov1::invalid_id));
    EXPECT_FALSE(a.host->is_dirty());
    // 500 lies above Amount's maximum of 100, yet the set counts as accepted and makes the host
    // dirty.
    a.component->amount().set(500.0f, false);
    EXPECT_TRUE(a.host->is_dirty());
    a.host->on_message(framework_message(message_type::render_begin, ov1::invalid_id));
    // Disabling a parameter does not touch the dirty flag, so the flag stays clear from
    // render_begin unless the refused set were to report a value change.
    a.component->amount().set_enabled(false);
    a.component->amount().set(5.0f, false); // refused
    EXPECT_FALSE(a.host->is_dirty());

    a.host->messages.clear();
    a.component->received.clear();
    EXPECT_TRUE(a.host->request_update());
    EXPECT_TRUE(a.host->is_dirty());
    EXPECT_EQ(a.host->received(), (std::vector<std::pair<message_type, uint32_t>>{
                                      {message_type::update_requested, ov1::invalid_id}}))
        << "an adapter's on_message sees the request first";
    ASSERT_EQ(a.component->received.size(), 1u);
    EXPECT_EQ(a.component->received[0].type, message_type::update_requested);
}

TEST(chost, unknown_parameters_last_until_the_next_attach)
{
    attached a;
    std::vector<uint8_t> state = a.component->get_state();
    // Flipping one bit gives a different id whatever the old one was. The restore still returns
    // true, so the flag is how the host learns that an entry found no parameter.
    state[8 + 44] ^= 1; // the first entry's id now names no parameter
    EXPECT_TRUE(a.component->set_state(state, true));
    EXPECT_TRUE(a.host->has_unconvertible_parameters());
    // Detaching keeps the flag, so it can still be read afterwards; the attached message sent by
    // the next attach_host is what clears it.
    a.component->detach_host();
    EXPECT_TRUE(a.host->has_unconvertible_parameters());
    a.component->attach_host(a.host);
    EXPECT_FALSE(a.host->has_unconvertible_parameters());
}

TEST(chost, without_its_component_it_still_keeps_its_flags)
{
    auto component = std::make_shared<ov1_test::test_component>();
    auto host = std::make_shared<ov1_test::recording_host>(component);
    // The host refers to its component through a weak_ptr, so this destroys the component. The
    // messages below have no receiver, but the flags must change and request_update must still
    // succeed.
    component.reset();
    host->on_message(framework_message(message_type::unknown_parameter, 5));
    host->on_message(framework_message(message_type::value_changed_by_host, 5));
    EXPECT_TRUE(host->is_dirty());
    EXPECT_TRUE(host->has_unconvertible_parameters());
    EXPECT_TRUE(host->request_update());
}

TEST(chost, default_identity_and_capabilities)
{
    auto host = std::make_shared<ov1::chost_v1>(std::weak_ptr<ov1::icomponent_v1>());
    EXPECT_EQ(host->get_host_type(), 0);
    EXPECT_EQ(host->get_vendor(), "Orvane");
    EXPECT_EQ(host->get_name(), "OV Default Host V1");
    const ov1::version_info v = host->get_version();
    EXPECT_EQ(std::vector<uint32_t>({v.major, v.minor, v.patch, v.build}), std::vector<uint32_t>({3, 1, 0, 0}));
    EXPECT_EQ(host->get_language(), 0);
    // Starts as its own address, a value that is neither null nor a likely result, so the check
    // after the refused call shows that the variable was left untouched.
    void* window = &window;
    EXPECT_FALSE(host->get_main_window(&window));
    EXPECT_EQ(window, &window);
    EXPECT_EQ(host->get_host_info().first, 0u);
    EXPECT_EQ(host->get_host_info().second, 24u);
    EXPECT_FALSE(host->has_preview());
    ov1::color4f colour{0.1f, 0.2f, 0.3f, 0.4f};
    EXPECT_FALSE(host->find_nearest_color(colour));
    EXPECT_EQ(colour.g, 0.3f);
    ov1::image picture(1, 1, ov1::image_format_argb8);
    // A new image is all zeros, so a nonzero byte is needed to notice a refused conversion that
    // cleared or rewrote the pixels.
    picture.data[1] = 9;
    EXPECT_FALSE(host->convert_image(picture));
    EXPECT_EQ(picture.data[1], 9);
}

} // namespace
