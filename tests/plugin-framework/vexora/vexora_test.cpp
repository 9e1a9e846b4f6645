/*
 * Drives a complete effect the way a host does and checks what comes back. Parameter changes,
 * state restores and messages go in; a render_begin message turns the current parameters into a
 * LUT, which pixel processing and the exporter then read. Tests of the LUT therefore set
 * parameters, send render_begin and only then look. Others cover what one change sets off
 * elsewhere, such as targets that follow their source, automatic radii and the open editor. The
 * last one rebuilds the LUT while other threads read it.
 */
#include "vexora/vexora.h"

#include "vexora/lut3d.h"
#include "vexora/vexora_ui.h"

#include "plugin-framework/vexora/editor_fixture.h"
#include "plugin-framework/vexora/vexora_fixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <thread>

namespace {

using ov1::color4f;
using vexora_test::effect;
using message = std::pair<message_type, uint32_t>;

constexpr float grey = 127.0f / 255.0f;

// Compares bit for bit, alpha included, so a LUT that is merely close to the identity does not
// count.
bool is_identity(const ov1::lut_lattice& lut)
{
    ov1::lut_lattice identity;
    ov1::lut_identity(identity);
    return std::memcmp(lut.data(), identity.data(), sizeof lut) == 0;
}

color4f target_of(effect& e, int n)
{
    return e.typed<ov1::cparameter_color_v1>("Target Color " + std::to_string(n)).get();
}

float radius_of(effect& e, int n)
{
    return e.typed<ov1::cparameter_continuous_v1>("Radius " + std::to_string(n)).get();
}

} // namespace

TEST(vexora, fifty_two_parameters_in_their_fixed_order)
{
    // One expected parameter. The default of a colour is the grey level shared by its three
    // channels, with alpha 1 checked apart.
    struct row {
        std::string name;
        parameter_kind kind;
        float minimum, maximum, default_value; // the integral range and default for integral, 0 or 1 for booleans
        uint32_t flags;
    };
    // Seven rows for each of six points and ten global ones make 52. The position counts as much
    // as the name, because a stored state holds its records in this order.
    std::vector<row> expected;
    for (int n = 0; n < 6; ++n) {
        const std::string num = std::to_string(n);
        expected.push_back({"Enabled " + num, parameter_kind::boolean, 0, 0, 1, 0});
        expected.push_back({"Mask " + num, parameter_kind::boolean, 0, 0, 0, 1});
        expected.push_back({"Source Color " + num, parameter_kind::color, 0, 0, grey, 0});
        expected.push_back({"Target Color " + num, parameter_kind::color, 0, 0, grey, 0});
        expected.push_back({"Auto Radius " + num, parameter_kind::boolean, 0, 0, 0, 0});
        expected.push_back({"Radius " + num, parameter_kind::continuous, 1, 256, 73, 0});
        expected.push_back({"Fall Off " + num, parameter_kind::integral, 1, 3, 1, 0});
    }
    expected.push_back({"Global Bypass", parameter_kind::boolean, 0, 0, 0, 3});
    expected.push_back({"Protect Skin Tones", parameter_kind::continuous, 0, 100, 0, 0});
    expected.push_back({"Boost Skin Tones", parameter_kind::continuous, -100, 100, 0, 0});
    expected.push_back({"Global Contrast", parameter_kind::continuous, -100, 100, 0, 0});
    expected.push_back({"Global Contrast x8", parameter_kind::boolean, 0, 0, 0, 0});
    expected.push_back({"Global Chroma", parameter_kind::continuous, -100, 100, 0, 0});
    expected.push_back({"Global Chroma x8", parameter_kind::boolean, 0, 0, 0, 0});
    expected.push_back({"Global Luminance", parameter_kind::continuous, -100, 100, 0, 0});
    expected.push_back({"Global Luminance x8", parameter_kind::boolean, 0, 0, 0, 0});
    expected.push_back({"Skin Tone Hue", parameter_kind::continuous, -100, 100, 0, 0});

    effect e;
    ASSERT_EQ(e.component->get_parameter_count(), 52);
    for (int i = 0; i < 52; ++i) {
        const row& want = expected[i];
        auto p = e.component->get_parameter(i);
        ASSERT_TRUE(p);
        EXPECT_EQ(p->get_name(), want.name) << i;
        // The id is derived from the name, so renaming a parameter also changes the id by which
        // hosts and messages refer to it.
        EXPECT_EQ(p->get_id(), hash_id(want.name)) << want.name;
        EXPECT_EQ(p->get_kind(), want.kind) << want.name;
        EXPECT_EQ(p->get_flags(), want.flags) << want.name;
        EXPECT_TRUE(p->is_enabled() && p->is_default() && p->equals_default()) << want.name;
        const parameter_value v = p->get_value();
        switch (want.kind) {
        case parameter_kind::continuous:
            EXPECT_TRUE(v.minimum.continuous == want.minimum && v.maximum.continuous == want.maximum &&
                        v.value.continuous == want.default_value)
                << want.name;
            break;
        case parameter_kind::integral:
            EXPECT_TRUE(v.minimum.integral == 1 && v.maximum.integral == 3 && v.value.integral == 1) << want.name;
            break;
        case parameter_kind::boolean:
            EXPECT_EQ(v.value.boolean, want.default_value) << want.name;
            break;
        default:
            EXPECT_TRUE(v.value.color.a == 1 && v.value.color.r == grey && v.value.color.g == grey &&
                        v.value.color.b == grey)
                << want.name;
            break;
        }
    }
    EXPECT_TRUE(e.component->has_bypass_parameter());
    // 8 bytes of header plus 52 records of 48 bytes each.
    EXPECT_EQ(e.component->get_state_size(), 2504);
    EXPECT_EQ(e.component->get_state().size(), 2504u);
}

TEST(vexora, fall_off_texts_name_the_curves)
{
    effect e;
    auto& fall_off = e.typed<ov1::vexora_mask_parameter>("Fall Off 4");
    struct text_case {
        int value;
        int32_t minimum, maximum;
        bool ok;
        std::string text;
    } cases[] = {
        {1, 1, 3, true, "Smooth"}, {2, 1, 3, true, "Steep"}, {3, 1, 3, true, "Strong"},
        {4, 1, 9, false, "4"},     {0, 0, 3, true, "Smooth"}, // the index counts from the record's own minimum
        {5, 1, 3, false, "before"},                            // outside its own range: invalid, text untouched
    };
    // The name is picked by value minus minimum. Value 4 in 1..9 has index 3, past the three
    // names, so the text is the plain number and the call returns false; value 0 in 0..3 has index
    // 0 and reads "Smooth".
    for (const text_case& c : cases) {
        parameter_value record = fall_off.get_value();
        record.value.integral = c.value;
        record.minimum.integral = c.minimum;
        record.maximum.integral = c.maximum;
        std::string text = "before";
        // The texts come from the record passed in, not from the parameter's own value, which
        // stays unchanged throughout.
        EXPECT_EQ(fall_off.value_to_text(record, text, 6), c.ok) << c.value;
        EXPECT_EQ(text, c.text) << c.value;
    }
    // A record of another kind is refused before the text is touched.
    parameter_value other_kind = e.parameter("Radius 4")->get_value();
    std::string text = "before";
    EXPECT_FALSE(fall_off.value_to_text(other_kind, text, 2));
    EXPECT_EQ(text, "before");
}

TEST(vexora, lut_is_the_identity_until_a_render_begin_builds_it)
{
    std::shared_ptr<ov1::icomponent_v1> bare(create_ccomponent());
    const color4f in = {0.7f, 0.2f, 0.6f, 0.9f};
    color4f out{};
    bare->process_pixel(3, 4, in, out);
    // The channels lie between nodes, so they are interpolated and may be off by rounding; alpha
    // is passed through and must match exactly.
    EXPECT_TRUE(out.a == in.a && std::fabs(out.r - in.r) < 1e-6f && std::fabs(out.g - in.g) < 1e-6f &&
                std::fabs(out.b - in.b) < 1e-6f);
    bare->on_message(framework_message(message_type::render_begin, ov1::invalid_id)); // no parameters yet

    effect e;
    EXPECT_TRUE(is_identity(e.lut())) << "after attaching (message 0)";
    e.render_begin();
    const ov1::lut_lattice defaults = e.lut();
    EXPECT_FALSE(is_identity(defaults)) << "the global pass runs at its defaults";
    // At its defaults the global pass still brightens by 256/255, so node 8 goes from 0.5 to
    // 128/255 and the LUT is no longer the identity.
    EXPECT_NEAR(defaults[ov1::lut_index(8, 8, 8)].r, 128.0f / 255, 1e-6f);
    EXPECT_NEAR(defaults[ov1::lut_index(1, 1, 1)].g, 0.062745f, 1e-6f);
    EXPECT_EQ(defaults[ov1::lut_index(16, 16, 16)].b, 1.0f);
    EXPECT_EQ(defaults[ov1::lut_index(0, 0, 0)].b, 0.0f);

    // Attaching again drops the built LUT; the next render_begin has to build it anew.
    e.component->on_message(framework_message(message_type::attached, ov1::invalid_id));
    EXPECT_TRUE(is_identity(e.lut())) << "message 0";
}

TEST(vexora, bypass_leaves_the_identity_whatever_else_is_set)
{
    effect e;
    e.set_color("Source Color 0", {1, 0.2f, 0.3f, 0.4f});
    e.set_color("Target Color 0", {1, 0.9f, 0.1f, 0.1f});
    e.set_wide("Global Contrast", 80);
    e.set_wide("Boost Skin Tones", 60);
    e.set_bool("Mask 0", true);
    e.component->set_bypass(true);
    EXPECT_TRUE(e.component->is_bypassed());
    // Setting the bypass does not touch the LUT by itself in this test's terms: the render_begin
    // after each switch is what makes the new state count.
    e.render_begin();
    EXPECT_TRUE(is_identity(e.lut()));
    e.component->set_bypass(false);
    e.render_begin();
    EXPECT_FALSE(is_identity(e.lut()));
}

TEST(vexora, a_target_follows_its_source_until_it_is_moved_away)
{
    effect e;
    const color4f first = {1, 0.3f, 0.4f, 0.5f}, second = {1, 0.6f, 0.2f, 0.1f};
    e.set_color("Source Color 2", first);
    const uint32_t target_id = hash_id("Target Color 2");
    const auto received = e.host->received();
    // The order is part of the check: first the host's own change of the source, then the change
    // the plug-in made to the target in response.
    EXPECT_EQ(received, (std::vector<message>{{message_type::value_changed_by_host, hash_id("Source Color 2")},
                                              {message_type::value_changed_in_plugin, target_id}}));
    const color4f followed = target_of(e, 2);
    EXPECT_EQ(std::memcmp(&followed, &first, sizeof first), 0);

    // Moves the target off its source. From here on the two differ, which is what stops the target
    // from following.
    e.set_color("Target Color 2", {1, 0.9f, 0.9f, 0.9f});
    e.host->messages.clear();
    e.set_color("Source Color 2", second);
    // One message, for the source itself; a second one would mean the target had been written
    // again.
    EXPECT_EQ(e.host->received().size(), 1u) << "a moved target stays";
    EXPECT_EQ(target_of(e, 2).r, 0.9f);
    EXPECT_EQ(target_of(e, 1).r, grey) << "other points are left alone";
}

TEST(vexora, automatic_radii_follow_the_distances_between_active_points)
{
    const color4f black = {1, 0, 0, 0}, red = {1, 1, 0, 0}, elsewhere = {1, 0.5f, 0.5f, 0.9f};
    {
        effect e;
        e.set_bool("Auto Radius 0", true);
        e.set_color("Source Color 0", black);
        // The target is set apart from its source, so that later source changes do not drag it
        // along.
        e.set_color("Target Color 0", elsewhere);
        // With no other active point there is no distance to go by, and the radius takes the top
        // of its range.
        EXPECT_EQ(radius_of(e, 0), 256.0f) << "alone";
        e.set_color("Source Color 3", red); // point 3 has no automatic radius, yet its move counts for point 0
        // Black and red are 255 units apart, and the radius comes out at a little over half of
        // that.
        EXPECT_NEAR(radius_of(e, 0), 127.75f, 0.001f);
        // Point 3 still has its default radius, because its automatic radius is off.
        EXPECT_EQ(radius_of(e, 3), 73.0f);
        e.set_bool("Auto Radius 3", true);
        EXPECT_NEAR(radius_of(e, 3), 127.75f, 0.001f);
        // Less than 1 apart (in 0..255 units): 8.
        e.set_color("Source Color 3", {1, 0.5f / 255, 0, 0});
        // The sources are now half a unit apart. The radius stops at 8 instead of shrinking
        // towards nothing.
        EXPECT_FLOAT_EQ(radius_of(e, 0), 8.0f);
        EXPECT_FLOAT_EQ(radius_of(e, 3), 8.0f);
    }
    {
        // A disabled point is still active; a point at both defaults is not.
        effect e;
        e.set_bool("Enabled 1", false);
        e.set_color("Source Color 1", red);
        e.set_bool("Auto Radius 0", true);
        e.set_color("Source Color 0", black);
        EXPECT_NEAR(radius_of(e, 0), 127.75f, 0.001f);
        e.set_color("Source Color 1", {1, grey, grey, grey});
        e.set_color("Target Color 1", {1, grey, grey, grey});
        e.set_bool("Enabled 1", true);
        // Point 1 is enabled again, but with both colours back at their defaults it does not
        // count, so point 0 is alone once more.
        EXPECT_EQ(radius_of(e, 0), 256.0f);
    }
}

TEST(vexora, lut_exporter_is_reached_from_either_side)
{
    effect e;
    // Starts from a pointer that is not null, so that a query that forgets to write its result is
    // noticed.
    void* out = reinterpret_cast<void*>(1);
    ASSERT_TRUE(e.component->query_interface("lut_exporter", &out));
    auto* exporter = static_cast<ov1::lut_exporter*>(out);
    // The exporter is a base of the effect, and its address may differ from that of the component.
    // The query must return the pointer already converted to the exporter, because the caller gets
    // a void* and casts it straight back.
    EXPECT_EQ(exporter, static_cast<ov1::lut_exporter*>(&e.cone()));
    void* again = nullptr;
    EXPECT_TRUE(exporter->query_interface("lut_exporter", &again));
    EXPECT_EQ(again, out);
    void* base = nullptr;
    EXPECT_TRUE(exporter->query_interface("ccomponent_v1", &base));
    EXPECT_EQ(base, static_cast<ov1::ccomponent_v1*>(&e.cone()));
    // One letter more than a known name, so a comparison of prefixes would wrongly accept it. A
    // failed query also clears the pointer left by the earlier success.
    EXPECT_FALSE(exporter->query_interface("lut_exporters", &again));
    EXPECT_EQ(again, nullptr);
    EXPECT_FALSE(e.component->query_interface("lut_exporter", nullptr));
    EXPECT_EQ(ov1::lut_exporter_id, 0xAABC8F0Eu);
}

TEST(vexora, export_lut_replaces_the_target_by_the_current_edge_17_lut)
{
    effect e;
    e.set_color("Source Color 0", {1, 0.2f, 0.3f, 0.4f});
    e.set_color("Target Color 0", {1, 0.9f, 0.1f, 0.1f});
    e.render_begin();
    // The target starts with another edge, a title and an entry of its own, so leftovers from any
    // of them would show after the export.
    ov1::lut3d target(32);
    target.title = "old";
    target.entries[5] = {1, 1, 1, 1};
    ASSERT_TRUE(e.cone().export_lut(&target));
    EXPECT_EQ(target.edge, 17u);
    EXPECT_EQ(target.title, "");
    ASSERT_EQ(target.entries.size(), 4913u);
    for (int i = 0; i < 4913; ++i) {
        // Turns the index back into a node, with blue running fastest: i = 300 gives red 300 / 289
        // = 1, green 300 / 17 % 17 = 0 and blue 300 % 17 = 11. A pixel exactly on a node must
        // return that node's entry unchanged, hence the exact comparison.
        const color4f mapped = e.pixel({1, (i / 289) / 16.0f, (i / 17 % 17) / 16.0f, (i % 17) / 16.0f});
        ASSERT_TRUE(target.entries[i].r == mapped.r && target.entries[i].g == mapped.g &&
                    target.entries[i].b == mapped.b)
            << i;
    }
    EXPECT_FALSE(e.cone().export_lut(nullptr));
}

TEST(vexora, an_open_editor_gets_the_preview_and_a_restored_cone)
{
    editor_test::editor ed(0, 96, false);
    auto& e = ed;
    auto view = ed.view;
    ASSERT_TRUE(view);
    EXPECT_EQ(e.component->get_view(), view);

    auto input = std::make_shared<ov1::image>(2, 2, ov1::image_format_argb_float);
    auto output = std::make_shared<ov1::image>(5, 3, ov1::image_format_argb16_ae);
    // Captures the images by reference, so that resetting the output further down makes the next
    // message carry none.
    const auto frame_rendered = [&] {
        e.host->on_message(framework_message(message_type::frame_rendered, ov1::invalid_id, input, output));
    };
    e.host_color("Source Color 4", 0.5f, 0.25f, 0.125f);
    const std::vector<uint8_t> state = e.component->get_state();
    frame_rendered();
    EXPECT_TRUE(e.component->set_state(state, true));
    EXPECT_EQ(view->preview, nullptr) << "closed: nothing is built, nothing is shown";

    e.open();
    ASSERT_TRUE(view->preview);
    frame_rendered();
    EXPECT_EQ(view->preview->image.width, 5);
    EXPECT_EQ(view->preview->image.height, 3);
    output.reset();
    frame_rendered();
    EXPECT_EQ(view->preview->image.width, 5) << "an image already gone is not passed on";
    // Clears the selection first, so that the point selected after the restore can only come from
    // the restore.
    view->cone->setSelectedPoint(-1);
    EXPECT_TRUE(e.component->set_state(state, true));
    // Point 4 is the one whose colour was changed before the state was taken, so it is the first
    // point the restored cone has to show.
    EXPECT_EQ(view->cone->selectedPoint, 4) << "the restored cone shows its first point";
    view->cone->setSelectedPoint(-1);
    EXPECT_FALSE(e.component->set_state({1, 2, 3}, true));
    EXPECT_EQ(view->cone->selectedPoint, -1) << "a refused state refreshes nothing";

    // Closing the editor switches every mask and the bypass off, as changes the host hears of.
    for (const char* name : {"Mask 0", "Mask 5", "Global Bypass"})
        e.typed<ov1::cparameter_boolean_v1>(name).set(true, true);
    // Drops the messages from switching these on, leaving those that closing sends.
    e.host->messages.clear();
    view->close();
    EXPECT_FALSE(view->is_open());
    for (int n = 0; n < 6; ++n)
        EXPECT_FALSE(e.flag("Mask " + std::to_string(n)));
    EXPECT_FALSE(e.component->is_bypassed());
    // Six masks and the bypass make seven, although three of them were on: closing reports the
    // others too.
    EXPECT_EQ(e.host->received().size(), 7u);

    auto replaced = e.component->create_view();
    EXPECT_NE(replaced, view);
    EXPECT_EQ(e.component->get_view(), replaced);
    // The editor fixture takes over the new view in place of the closed one.
    ed.view = std::dynamic_pointer_cast<ov1::vexora_ui>(replaced);
}

TEST(vexora, needs_an_owning_shared_pointer_to_make_parameters_or_a_view)
{
    // A unique_ptr sets up no shared ownership, so the object cannot obtain a shared_ptr to
    // itself, and the calls that need one throw.
    std::unique_ptr<ov1::icomponent_v1> unshared(create_ccomponent());
    EXPECT_THROW(unshared->create_parameters(), std::bad_weak_ptr);
    EXPECT_THROW(unshared->create_view(), std::bad_weak_ptr);
    // The failed calls must leave nothing half made behind.
    EXPECT_EQ(unshared->get_parameter_count(), 0);
    EXPECT_FALSE(unshared->get_view());
}

// A stored state may widen any range, even to ±inf: every amount is taken within its declared range, so the LUT
// stays finite and within [0, 1].
TEST(vexora, widened_ranges_in_a_state_still_give_a_finite_lut)
{
    const float inf = std::numeric_limits<float>::infinity();
    const char* amounts[] = {"Protect Skin Tones", "Boost Skin Tones", "Global Contrast", "Global Chroma",
                             "Global Luminance",   "Skin Tone Hue",    "Radius 0"};
    for (const char* name : amounts)
        for (float value : {inf, -inf, 1e38f, -1e38f, 812.5f}) {
            effect e;
            e.set_color("Source Color 0", {1, 0.8f, 0.5f, 0.4f});
            e.set_color("Target Color 0", {1, 0.2f, 0.9f, 0.4f});
            // The x8 switches enlarge the amounts, which makes an unlimited value most likely to
            // overflow.
            for (const char* x8 : {"Global Contrast x8", "Global Chroma x8", "Global Luminance x8"})
                e.set_bool(x8, true);
            std::vector<uint8_t> state = e.component->get_state();
            const int index = [&] {
                for (int i = 0; i < 52; ++i)
                    if (e.component->get_parameter(i)->get_name() == name)
                        return i;
                return -1;
            }();
            parameter_value record;
            // Records follow an 8-byte header at 48 bytes each, in parameter order. "Skin Tone
            // Hue", index 51, starts at 8 + 48 · 51 = 2456 and ends with the state at 2504.
            uint8_t* entry = state.data() + 8 + 48 * index;
            std::memcpy(&record, entry, sizeof record);
            record.value.continuous = value;
            record.minimum.continuous = -inf;
            record.maximum.continuous = inf;
            std::memcpy(entry, &record, sizeof record);
            ASSERT_TRUE(e.component->set_state(state, true));
            // The parameter keeps the extreme value as stored, so limiting it is left to the
            // building of the LUT.
            ASSERT_EQ(e.parameter(name)->get_value().value.continuous, value);
            e.render_begin();
            for (const color4f& c : e.lut())
                ASSERT_TRUE(c.a == 1 && c.r >= 0 && c.r <= 1 && c.g >= 0 && c.g <= 1 && c.b >= 0 && c.b <= 1)
                    << name << " = " << value;
        }
}

// A render on other threads while the LUT is rebuilt: every pixel comes from the old LUT or the new one, whole.
TEST(vexora, pixels_read_one_whole_lut_while_another_thread_rebuilds_it)
{
    effect e;
    e.set_color("Source Color 0", {1, 0.5f, 0.5f, 0.5f});
    e.set_color("Target Color 0", {1, 1, 0, 0});
    e.set_wide("Radius 0", 256);
    // Close to the source colour, so the cone moves it clearly, and off the lattice nodes, so its
    // value is interpolated from several entries.
    const color4f probe = {1, 0.53f, 0.47f, 0.51f};
    e.render_begin();
    const color4f moved = e.pixel(probe);
    e.set_bool("Global Bypass", true);
    e.render_begin();
    const color4f plain = e.pixel(probe);
    // If both LUTs gave the same result, a mixture of them could not be told apart and the test
    // would prove nothing.
    ASSERT_NE(moved.r, plain.r);

    std::atomic<bool> stop{false};
    std::atomic<int> mixed{0}, reads{0};
    std::vector<std::thread> renders;
    for (int t = 0; t < 3; ++t)
        renders.emplace_back([&] {
            while (!stop.load()) {
                const color4f out = e.pixel(probe);
                const bool is_moved = std::memcmp(&out, &moved, sizeof out) == 0;
                const bool is_plain = std::memcmp(&out, &plain, sizeof out) == 0;
                // A pixel interpolated from some old and some new entries would match neither of
                // the two known results.
                if (!is_moved && !is_plain)
                    ++mixed;
                ++reads;
            }
        });
    for (int i = 0; i < 200; ++i) {
        // Alternates between the two known LUTs, so every rebuild after the first changes what the
        // readers should see.
        e.set_bool("Global Bypass", i % 2 == 0);
        e.render_begin();
    }
    // The rebuilds may finish before the threads get going, so the test waits for a fair number of
    // reads before it stops them.
    while (reads.load() < 1000)
        std::this_thread::yield();
    stop = true;
    for (std::thread& t : renders)
        t.join();
    EXPECT_EQ(mixed.load(), 0);
}
