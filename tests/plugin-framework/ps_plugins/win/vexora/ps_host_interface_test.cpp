/*
 * Checks the object that answers for the host: its identity, the language, the main window, colour
 * conversion, and the tracking of parameter changes and cancel requests. A test makes a simulated
 * host in this process and a direct_call on it, which supplies the globals, the component and the
 * host object without going through a selector. Missing suites, a document or a monitor conversion
 * are set on the host before the direct_call is made.
 */
#include "direct_call.h"

#include "support/test_environment.h"

#include <gtest/gtest.h>

namespace {

using ps_test::direct_call;

TEST(ps_host_interface, answers_only_its_own_interface_name)
{
    ps_host::simulated_host host(PluginMain, PiPL.data(), PiPL.size());
    direct_call call(host);
    const struct {
        const char* name;
        bool answered;
    } cases[] = {{"ps_host_interface", true}, {"chost_v1", false}, {"", false}, {"PS_HOST_INTERFACE", false}};
    for (const auto& c : cases) {
        // A non-null start value shows that a refused query clears the pointer and does not merely
        // leave it alone.
        void* out = reinterpret_cast<void*>(1);
        EXPECT_EQ(call.host_object->query_interface(c.name, &out), c.answered) << c.name;
        EXPECT_EQ(out, c.answered ? static_cast<void*>(call.host_object.get()) : nullptr) << c.name;
    }
    EXPECT_EQ(call.host_object->get_host_type(), 5);
    EXPECT_EQ(call.host_object->get_vendor(), "Orvane");
    EXPECT_EQ(call.host_object->get_name(), "ps");
    EXPECT_TRUE(call.host_object->has_preview());
}

TEST(ps_host_interface, language_is_the_locale_s_primary_language)
{
    // German gives 1 and the rest 0. An empty LC_ALL counts as unset, a filled one wins over LANG
    // (de_AT over en_US), and the three-letter deu is not taken for de.
    const struct {
        const char* lc_all;
        const char* lang;
        int language;
    } cases[] = {{"", "de_DE.UTF-8", 1}, {"", "en_GB.UTF-8", 0}, {"", "fr_FR.UTF-8", 0}, {"", "C", 0},
                 {"de_AT", "en_US", 1},  {"", "deu", 0}};
    ps_host::simulated_host host(PluginMain, PiPL.data(), PiPL.size());
    direct_call call(host);
    for (const auto& c : cases) {
        vexora_test::scoped_env all("LC_ALL", std::string(c.lc_all));
        // Removed so that the setting of the machine running the test cannot come between LC_ALL
        // and LANG.
        vexora_test::scoped_env messages("LC_MESSAGES", std::nullopt);
        vexora_test::scoped_env lang("LANG", std::string(c.lang));
        EXPECT_EQ(call.host_object->get_language(), c.language) << c.lc_all << " " << c.lang;
    }
}

TEST(ps_host_interface, main_window_only_during_a_filter_call)
{
    ps_host::simulated_host host(PluginMain, PiPL.data(), PiPL.size());
    direct_call call(host);
    void* window = reinterpret_cast<void*>(1);
    EXPECT_TRUE(call.host_object->get_main_window(&window));
    EXPECT_EQ(window, host.main_window);
    // With nowhere to put the window the call reports failure, even during a filter call.
    EXPECT_FALSE(call.host_object->get_main_window(nullptr));
    // Outside a call (as during About) there is no record to take it from.
    ov1::current_globals = nullptr;
    // Set to non-null again, so the null expected below must have been written by the failing
    // call.
    window = reinterpret_cast<void*>(1);
    EXPECT_FALSE(call.host_object->get_main_window(&window));
    EXPECT_EQ(window, nullptr);
}

TEST(ps_host_interface, nearest_colour_on_an_identity_monitor)
{
    ps_host::simulated_host host(PluginMain, PiPL.data(), PiPL.size());
    direct_call call(host);
    // About 1/255. The comparisons below are exact, so the expected values are formed by the same
    // multiplication of a whole level by this float.
    const float step = 0.003921569f;
    // The candidates lie 15 levels apart. 20 is 5 from 15 and 10 from 30, so it becomes 15; 8 is
    // nearer to 15 and 7 nearer to 0; 30 and 60 are candidates themselves.
    const struct {
        int r, g, b;
        int expect_r, expect_g, expect_b;
    } cases[] = {{20, 20, 20, 15, 15, 15}, {30, 60, 250, 30, 60, 255}, {0, 0, 0, 0, 0, 0}, {255, 8, 7, 255, 15, 0}};
    for (const auto& c : cases) {
        ov1::color4f colour{0.25f, c.r / 255.0f, c.g / 255.0f, c.b / 255.0f};
        ASSERT_TRUE(call.host_object->find_nearest_color(colour));
        // Alpha takes no part in the search and comes back as it was.
        EXPECT_EQ(colour.a, 0.25f);
        EXPECT_EQ(colour.r, float(c.expect_r) * step) << c.r;
        EXPECT_EQ(colour.g, float(c.expect_g) * step) << c.g;
        EXPECT_EQ(colour.b, float(c.expect_b) * step) << c.b;
    }
    // Levels 0 to 255 in steps of 15 are 18 per component, and 18 × 18 × 18 = 5832 candidates.
    // Each of the four searches converts them all again, one per call.
    EXPECT_EQ(host.conversion_spaces.size(), 4u * 5832u);
    EXPECT_EQ(host.suites_held(), 0);
}

TEST(ps_host_interface, colour_operations_without_the_colour_space_suite_change_nothing)
{
    ps_host::simulated_host host(PluginMain, PiPL.data(), PiPL.size());
    host.missing_suites.insert({kPSColorSpaceSuite, 1});
    direct_call call(host);
    ov1::color4f colour{1, 0.1f, 0.2f, 0.3f};
    EXPECT_FALSE(call.host_object->find_nearest_color(colour));
    // A failed search must leave the colour usable, as the caller still holds its original value.
    EXPECT_EQ(colour.r, 0.1f);
    ov1::image picture(2, 2, ov1::image_format_argb_float);
    reinterpret_cast<float*>(picture.data)[1] = 0.5f;
    EXPECT_FALSE(call.host_object->convert_image(picture));
    EXPECT_EQ(reinterpret_cast<float*>(picture.data)[1], 0.5f);
}

TEST(ps_host_interface, converts_images_row_by_row_in_picture_order)
{
    ps_host::simulated_host host(PluginMain, PiPL.data(), PiPL.size());
    host.doc = ps_test::pattern(4, 2, 16);
    // The monitor inverts the components and marks byte 0; the second conversion fails.
    int conversions = 0;
    host.monitor_conversion = [&](int16_t, const uint8_t* in, uint8_t* out, uint16_t count) -> SPErr {
        // There is one conversion per row, so the second call is the picture's row 1.
        if (++conversions == 2)
            return -1;
        // The count is in pixels of four bytes, not in bytes.
        for (int i = 0; i < count * 4; ++i)
            out[i] = i % 4 == 0 ? 17 : uint8_t(255 - in[i]);
        return 0;
    };
    direct_call call(host);
    ov1::image picture(3, 2, ov1::image_format_argb_float);
    // Storage now runs from the bottom row up. row(y) still counts in picture order, so a
    // conversion that walked the memory instead would fail on the wrong row.
    picture.bottom_up = 1;
    for (int64_t y = 0; y < 2; ++y)
        for (int64_t x = 0; x < 3; ++x)
            for (int l = 0; l < 4; ++l)
                reinterpret_cast<float*>(picture.row(y))[x * 4 + l] = y == 0 ? 0.2f : 0.6f;
    // The result is true although one row fails: a failing row is skipped and keeps its values.
    ASSERT_TRUE(call.host_object->convert_image(picture));
    const float step = 0.003921569f;
    // Row 0 of the picture (the last stored) was converted: 0.2 × 255 = 51 truncated, inverted to 204.
    EXPECT_EQ(direct_call::lane(picture, 0, 0, 0), 17 * step);
    EXPECT_EQ(direct_call::lane(picture, 2, 0, 1), 204 * step);
    EXPECT_EQ(direct_call::lane(picture, 1, 1, 2), 0.6f); // its conversion failed
    // A 16-bit RGB document is converted from RGB.
    EXPECT_EQ(host.conversion_spaces, (std::vector<int16_t>{plugIncolorServicesRGBSpace, plugIncolorServicesRGBSpace}));
    ov1::image bytes(1, 1, ov1::image_format_argb8);
    // Only float pictures are converted; one with 8-bit lanes is refused.
    EXPECT_FALSE(call.host_object->convert_image(bytes));
}

TEST(ps_host_interface, changes_are_counted_until_a_render)
{
    ps_host::simulated_host host(PluginMain, PiPL.data(), PiPL.size());
    host.doc = ps_test::pattern(4, 9, 8);
    direct_call call(host);
    // Loads the document's pixels, which the render below works on.
    ASSERT_TRUE(call.host_object->read_pixels(call.globals, false));
    const auto contrast = call.component->get_parameter_by_name("Global Contrast");
    parameter_value v = contrast->get_value();
    v.value.continuous = 30;
    contrast->set_value(v, true);
    v.value.continuous = 40;
    // The last argument differs between the two calls, and both count as a change.
    contrast->set_value(v, false);
    EXPECT_EQ(call.host_object->changes(), 2);
    call.host_object->render(call.globals, false);
    EXPECT_EQ(call.host_object->changes(), 0);
    EXPECT_EQ(host.progress.size(), 2u); // one render of 9 rows
    // Without a change, a render does nothing at all.
    const float before = direct_call::lane(*call.host_object->result(), 1, 1, 1);
    // Plants a value in pixel 1 of row 1, lane 1, that no render would leave there. If it survives
    // the next call, nothing was rendered.
    reinterpret_cast<float*>(call.host_object->result()->row(1))[1 * 4 + 1] = -7.0f;
    call.host_object->render(call.globals, false);
    EXPECT_EQ(host.progress.size(), 2u);
    EXPECT_EQ(direct_call::lane(*call.host_object->result(), 1, 1, 1), -7.0f);
    // Guards the check above: had the render itself produced -7, the surviving value would prove
    // nothing.
    EXPECT_NE(before, -7.0f);
    EXPECT_FALSE(call.host_object->is_dirty());
}

TEST(ps_host_interface, cancel_request_is_taken_once)
{
    ps_host::simulated_host host(PluginMain, PiPL.data(), PiPL.size());
    direct_call call(host);
    EXPECT_FALSE(call.host_object->take_cancel_request());
    call.component->save_snapshot();
    call.component->restore_snapshot(); // what the editor's reset-and-close does
    EXPECT_TRUE(call.host_object->take_cancel_request());
    // Taking the request clears it, so one cancel cannot also cancel the following run.
    EXPECT_FALSE(call.host_object->take_cancel_request());
}

} // namespace
