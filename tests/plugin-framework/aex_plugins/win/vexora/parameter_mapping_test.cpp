// Parameters both ways: the host's definitions, host values into the component, the plug-in's changes back into
// the host's definitions and streams, and which controls the host shows.
#include "aex_fixture.h"

namespace {

using aex_test::flattened;
using aex_test::state_value;

// Throws for an unknown name, which ends the test with that name instead of comparing against a
// wrong entry. The reference points into host.definitions, so it must not be kept across a clear
// or another set-up.
const PF_ParamDef& definition(const ae_host::simulated_host& host, const std::string& name)
{
    for (const PF_ParamDef& d : host.definitions)
        if (name == d.name)
            return d;
    throw std::runtime_error("no definition " + name);
}

} // namespace

TEST(aex_parameter_mapping, fifty_two_definitions_of_the_kinds_the_parameters_have)
{
    auto host = aex_test::started_host();
    PF_OutData out{};
    // The started host has already been through one set-up. Its definitions are dropped so that
    // the second run is counted alone.
    host->definitions.clear();
    ASSERT_EQ(host->params_setup(&out), PF_Err_NONE);
    // 52 parameters plus the input layer, which the host keeps as parameter 0 and which is not
    // among the definitions.
    EXPECT_EQ(out.num_params, 53);
    ASSERT_EQ(host->definitions.size(), 52u);
    for (size_t i = 0; i < host->definitions.size(); ++i) {
        // Ids count from 0 while parameter indices count from 1, so id 0 belongs to parameter 1.
        EXPECT_EQ(host->definitions[i].id, int32_t(i));
        EXPECT_EQ(host->definitions[i].flags, uint32_t(PF_ParamFlag_SUPERVISE));
    }
    EXPECT_EQ(std::string(host->definitions[0].name), "Enabled 0");
    // Two entries because set-up has run twice and only the definitions were cleared in between.
    // The registered events below number two for the same reason.
    EXPECT_EQ(host->options_button_names, (std::vector<std::string>{"Open GUI", "Open GUI"}));
    ASSERT_EQ(host->registered_ui.size(), 2u);
    EXPECT_EQ(host->registered_ui[0].events, 7u);

    const PF_ParamDef& radius = definition(*host, "Radius 0");
    EXPECT_EQ(radius.param_type, PF_Param_FLOAT_SLIDER);
    EXPECT_EQ(radius.u.float_slider.precision, 1);
    EXPECT_EQ(radius.u.float_slider.valid_min, 1.0f);
    EXPECT_EQ(radius.u.float_slider.slider_max, 256.0f);
    EXPECT_EQ(radius.u.float_slider.value, 73.0);
    EXPECT_EQ(radius.u.float_slider.default_value, 73.0f);
    EXPECT_EQ(radius.u.float_slider.curve_tolerance, 0.05f);
    EXPECT_EQ(definition(*host, "Protect Skin Tones").u.float_slider.precision, 1); // 0..100

    const PF_ParamDef& fall_off = definition(*host, "Fall Off 0");
    EXPECT_EQ(fall_off.param_type, PF_Param_POPUP);
    EXPECT_EQ(fall_off.u.popup.choice_count, 3);
    // Popup values count from 1, so 1 is "Smooth" and 3 is "Strong"; 0 would name no choice.
    EXPECT_EQ(fall_off.u.popup.default_value, 1);
    EXPECT_EQ(fall_off.u.popup.value, 1);
    EXPECT_STREQ(fall_off.u.popup.names, "Smooth|Steep|Strong");

    // These parameters exist for the host, and so keep their values, but have no control in the
    // effect's panel. "Enabled 0" below is the contrast, a checkbox that is shown.
    for (const char* hidden : {"Mask 0", "Mask 5", "Global Bypass"}) {
        const PF_ParamDef& d = definition(*host, hidden);
        EXPECT_EQ(d.param_type, PF_Param_CHECKBOX) << hidden;
        EXPECT_STREQ(d.u.checkbox.label, "On");
        EXPECT_EQ(d.ui_flags, uint32_t(PF_PUI_NO_ECW_UI)) << hidden;
    }
    EXPECT_EQ(definition(*host, "Enabled 0").ui_flags, 0u);

    const PF_ParamDef& source = definition(*host, "Source Color 0");
    EXPECT_EQ(source.param_type, PF_Param_COLOR);
    const PF_Pixel8 grey{255, 127, 127, 127};
    // Compares all four bytes at once, so alpha has to match too.
    EXPECT_EQ(std::memcmp(&source.u.color.default_value, &grey, 4), 0);
    EXPECT_EQ(std::memcmp(&source.u.color.value, &grey, 4), 0);
    aex_test::expect_balanced(*host);
}

TEST(aex_parameter_mapping, premiere_gets_no_options_button_and_no_custom_events)
{
    auto host = aex_test::started_host(PF_APPL_ID_PREMIERE);
    // The definitions are the same 52 as elsewhere; what this host does without is the button and
    // the event registration.
    EXPECT_EQ(host->definitions.size(), 52u);
    EXPECT_TRUE(host->options_button_names.empty());
    EXPECT_TRUE(host->registered_ui.empty());
    aex_test::expect_balanced(*host);
}

TEST(aex_parameter_mapping, failures_while_defining)
{
    // The host is started by hand because started_host would run the parameter set-up before the
    // faults could be put in place.
    ae_host::simulated_host host(VEXORA_AEX_MODULE);
    ASSERT_TRUE(host.load());
    host.global_setup();
    // The host refuses the fifth parameter: its error, nothing further added, no count.
    host.faults.add_param_fails_at = 4;
    host.faults.add_param_error = 7;
    PF_OutData out{};
    EXPECT_EQ(host.params_setup(&out), 7);
    // The failing position counts from 0, so 4 lets parameters 0 to 3 through and refuses the
    // fifth.
    EXPECT_EQ(host.definitions.size(), 4u);
    EXPECT_EQ(out.num_params, 0);
    // Without the Effect UI suite the user is told and the set-up goes on.
    host.faults.add_param_fails_at = -1;
    // Removes the four definitions left by the refused attempt.
    host.definitions.clear();
    host.missing_suites.insert({kPFEffectUISuite, 1});
    EXPECT_EQ(host.params_setup(&out), PF_Err_NONE);
    EXPECT_EQ(out.num_params, 53);
    // The flag asks the host to show return_msg. The missing suite is thus reported as a message
    // while the command itself returns no error.
    EXPECT_EQ(out.out_flags, uint32_t(PF_OutFlag_DISPLAY_ERROR_MESSAGE));
    EXPECT_STREQ(out.return_msg, "Couldn't load Effect UI suite.");
    aex_test::expect_balanced(host);
}

TEST(aex_parameter_mapping, host_values_reach_the_component_by_kind)
{
    auto host = aex_test::started_host();
    auto target = host->new_instance();
    // One parameter of each kind (popup, colour, checkbox, slider), each on a different point so
    // that the values cannot be confused.
    target->param("Fall Off 0").u.popup.value = 2;
    target->param("Source Color 1").u.color.value = {255, 128, 0, 255};
    target->param("Enabled 2").u.checkbox.value = 0;
    target->param("Radius 3").u.float_slider.value = 100.25;
    // Writing a definition alone does not tell the component; each parameter is announced with its
    // own command.
    for (const char* name : {"Fall Off 0", "Source Color 1", "Enabled 2", "Radius 3"})
        EXPECT_EQ(host->user_changed(*target, target->index_of(name)), PF_Err_NONE);
    const std::vector<uint8_t> block = flattened(*host, *target);
    EXPECT_EQ(state_value(block, "Fall Off 0")->value.integral, 2);
    const ov1::color4f c = state_value(block, "Source Color 1")->value.color;
    EXPECT_EQ(c.a, 1.0f);
    // The byte becomes a float by division by 255, and alpha is carried along in the same way.
    EXPECT_EQ(c.r, 128.0f / 255.0f);
    EXPECT_EQ(c.g, 0.0f);
    EXPECT_EQ(c.b, 1.0f);
    EXPECT_EQ(state_value(block, "Enabled 2")->value.boolean, 0);
    // 100.25 is exact in float, so narrowing from the host's double loses nothing and equality can
    // be demanded.
    EXPECT_EQ(state_value(block, "Radius 3")->value.continuous, 100.25f);

    // A name the host gives without its terminator is read within its field, and matches nothing.
    const int radius_index = target->index_of("Radius 3");
    PF_ParamDef& radius = target->params[size_t(radius_index)];
    // Fills the whole field and leaves no closing zero, so a reader that looks for one would run
    // on into the next member.
    std::memset(radius.name, 'x', sizeof radius.name);
    radius.u.float_slider.value = 5;
    EXPECT_EQ(host->user_changed(*target, radius_index), PF_Err_NONE);
    // The announced 5 does not arrive and the earlier value stays. The flattened block is a
    // temporary, but it lives until the end of this statement, so the pointer into it is still
    // good.
    EXPECT_EQ(state_value(flattened(*host, *target), "Radius 3")->value.continuous, 100.25f);
    aex_test::expect_balanced(*host);
}

// The component answers a new source colour by moving the target that equalled it: the same command writes the
// target back to the host's definition, and to its stream only when the colour is not exactly the byte values.
TEST(aex_parameter_mapping, the_plugins_own_changes_go_back_to_the_host_in_the_same_command)
{
    // The write-back to the definition must be the same in both hosts, although they differ in the
    // other services they offer.
    for (const bool premiere : {false, true}) {
        auto host = aex_test::started_host(premiere ? PF_APPL_ID_PREMIERE : PF_APPL_ID_AFTER_EFFECTS);
        auto target = host->new_instance();
        const int source = target->index_of("Source Color 0"), follower = target->index_of("Target Color 0");
        // Only the source is changed here; the target is left at its default, so any change found
        // in it comes from the component.
        target->params[size_t(source)].u.color.value = {255, 200, 100, 50};
        EXPECT_EQ(host->user_changed(*target, source), PF_Err_NONE);
        const PF_ParamDef& moved = target->params[size_t(follower)];
        const PF_Pixel8 expected{255, 200, 100, 50};
        EXPECT_EQ(std::memcmp(&moved.u.color.value, &expected, 4), 0);
        // The flag tells the host that the plug-in altered this value; without it the host has no
        // sign that it should take the new one.
        EXPECT_EQ(moved.change_flags, uint32_t(PF_ChangeFlag_CHANGED_VALUE));
        EXPECT_EQ(target->params[size_t(source)].change_flags, 0u); // the host's own change
        EXPECT_TRUE(host->stream_writes.empty()); // 200/255 etc. are the target's floats exactly
        aex_test::expect_balanced(*host);
    }
}

TEST(aex_parameter_mapping, stream_writes_and_their_faults)
{
    auto host = aex_test::started_host();
    auto target = host->new_instance();
    // An automatic radius follows the distance to the nearest other active point: switching it on changes the
    // radius, which goes to its stream as a double.
    const int automatic = target->index_of("Auto Radius 0");
    // 0 is the input layer, so a usable index has to be greater.
    ASSERT_GT(automatic, 0);
    target->params[size_t(automatic)].u.checkbox.value = 1;
    target->param("Source Color 0").u.color.value = {255, 250, 10, 10};
    host->user_changed(*target, target->index_of("Source Color 0"));
    target->param("Source Color 1").u.color.value = {255, 10, 10, 250};
    host->user_changed(*target, target->index_of("Source Color 1"));
    // Drops what the two colour changes may have written, so the list that follows belongs to the
    // switch alone.
    host->stream_writes.clear();
    host->user_changed(*target, automatic);
    // An empty list would let the loop below pass without checking anything.
    ASSERT_FALSE(host->stream_writes.empty());
    for (const ae_host::stream_write& w : host->stream_writes) {
        const PF_ParamDef& d = target->params[size_t(w.parameter)];
        ASSERT_EQ(d.param_type, PF_Param_FLOAT_SLIDER) << d.name;
        // Stream and definition must hold the same number, or the host would have two values for
        // one parameter.
        EXPECT_EQ(w.value.val.one_d, d.u.float_slider.value) << d.name;
        EXPECT_EQ(d.change_flags, uint32_t(PF_ChangeFlag_CHANGED_VALUE));
    }
    aex_test::expect_balanced(*host);

    // A stream the host cannot give: nothing set on it, nothing disposed, the definition still updated.
    host->faults.stream_by_index_fails = true;
    host->stream_writes.clear();
    // The automatic radius is switched off, the point moved and the radius switched on again, each
    // with its own command, so the failing lookup is met with several changes to write back.
    target->params[size_t(automatic)].u.checkbox.value = 0;
    host->user_changed(*target, automatic);
    target->param("Source Color 0").u.color.value = {255, 10, 250, 10};
    host->user_changed(*target, target->index_of("Source Color 0"));
    target->params[size_t(automatic)].u.checkbox.value = 1;
    host->user_changed(*target, automatic);
    EXPECT_TRUE(host->stream_writes.empty());
    // Disposing of a stream that was never handed out would upset this balance, as would leaving
    // something acquired on the way to the failure.
    aex_test::expect_balanced(*host);
    // Cleared so that the next part fails for the missing suite alone.
    host->faults.stream_by_index_fails = false;

    // Without the stream suite the command fails with 516 and gives everything back.
    host->missing_suites.insert({kAEGPStreamSuite, 9});
    target->params[size_t(automatic)].u.checkbox.value = 0;
    EXPECT_EQ(host->user_changed(*target, automatic), PF_Err_BAD_CALLBACK_PARAM);
    aex_test::expect_balanced(*host);
}

TEST(aex_parameter_mapping, update_ui_shows_the_controls_by_the_parameters_state)
{
    {
        // The inner block ends this host's life before the one for Premiere is started below.
        auto host = aex_test::started_host();
        auto target = host->new_instance();
        PF_OutData out{};
        EXPECT_EQ(host->send(PF_Cmd_UPDATE_PARAMS_UI, target.get(), nullptr, nullptr, &out), PF_Err_NONE);
        EXPECT_EQ(out.out_flags, uint32_t(PF_OutFlag_REFRESH_UI));
        ASSERT_EQ(host->stream_flags.size(), 52u);
        for (size_t i = 0; i < 52; ++i) {
            // Stream 0 belongs to the input layer, so entry i is parameter i + 1.
            EXPECT_EQ(host->stream_flags[i].parameter, int(i + 1));
            EXPECT_EQ(host->stream_flags[i].flag, AEGP_DynStreamFlag_HIDDEN);
            // Showing or hiding a control must not become a step in the user's undo history.
            EXPECT_FALSE(host->stream_flags[i].undoable);
            // The flag is written even where it is false, so a control hidden earlier would be
            // shown again.
            EXPECT_FALSE(host->stream_flags[i].set); // every parameter is enabled
        }
        // After Effects is served through stream flags and Premiere through UI updates. Each half
        // of the test checks that the other route stays unused.
        EXPECT_TRUE(host->ui_updates.empty());
        // An effect reference the host cannot give: its error, and no stream touched.
        host->stream_flags.clear();
        host->faults.effect_for_effect_fails = true;
        EXPECT_EQ(host->send(PF_Cmd_UPDATE_PARAMS_UI, target.get()), PF_Err_BAD_CALLBACK_PARAM);
        EXPECT_TRUE(host->stream_flags.empty());
        aex_test::expect_balanced(*host);
    }
    auto host = aex_test::started_host(PF_APPL_ID_PREMIERE);
    auto target = host->new_instance();
    // The invisible bit is set beforehand so that its removal can be seen, together with another
    // bit that must survive.
    target->params[5].ui_flags = PF_PUI_INVISIBLE | PF_PUI_NO_ECW_UI;
    EXPECT_EQ(host->send(PF_Cmd_UPDATE_PARAMS_UI, target.get()), PF_Err_NONE);
    ASSERT_EQ(host->ui_updates.size(), 52u);
    // Updates start at parameter 1, so entry 4 is parameter 5.
    EXPECT_EQ(host->ui_updates[4].parameter, 5);
    EXPECT_EQ(host->ui_updates[4].ui_flags, uint32_t(PF_PUI_NO_ECW_UI));
    // The new flags must be in the instance's own definition as well as in the update sent to the
    // host, or a later update would start from the old ones.
    EXPECT_EQ(target->params[5].ui_flags, uint32_t(PF_PUI_NO_ECW_UI));
    EXPECT_TRUE(host->stream_flags.empty());
    aex_test::expect_balanced(*host);
}
