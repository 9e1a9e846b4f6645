/*
 * Drives the filter's entry point through a simulated host and compares the document, the registry
 * and the recorded descriptor before and after. Tests that call loaded_host load the built module,
 * which has its own globals, so they see it only through the host's side. Tests that hand
 * PluginMain to the host run the adapter in this process and can therefore read and set the ov1
 * globals and the headless display. Process-wide state outlives a test there, so those tests set
 * what they depend on first. The last test runs the same module through a separate host program.
 */
#include "direct_call.h"

#include "filter_resources.h"
#include "support/test_environment.h"
#include "framework/window.h"
#include "vstgui/headless_window_system.h"

#include <gtest/gtest.h>

namespace {

using ps_test::loaded_host;
using ps_test::pattern;

// Three routes to one look must give equal pixels: a played descriptor, the state saved by that
// run, and the descriptor recorded by the second run.
TEST(filter_entry, full_runs_on_every_kind_of_document)
{
    // The cases pair both document depths with no selection, an 8-bit one and a 16-bit one, so the
    // selection's depth also differs from the document's.
    const struct {
        int depth;
        bool alpha;
        int selection;
        bool dialog;
    } cases[] = {{8, false, 0, false}, {16, false, 0, true}, {8, true, 8, true}, {16, true, 16, false},
                 {8, false, 16, false}, {16, false, 8, true}};
    for (const auto& c : cases) {
        const std::string what = std::to_string(c.depth) + (c.alpha ? " alpha" : "") + " selection " +
                                 std::to_string(c.selection) + (c.dialog ? " dialog" : "");
        auto host = loaded_host();
        const ps_host::document before = pattern(40, 12, c.depth, c.alpha, c.selection);
        host->doc = before;
        ASSERT_EQ(host->play(ps_test::look()), 0) << what;
        const ps_host::document played = *host->doc;
        EXPECT_FALSE(played == before) << what;

        // From the saved state, with or without the editor: the same pixels, and Finish records the values.
        host->doc = before;
        // Without a descriptor the run can take its look only from the registry entry left by the
        // first run's Finish.
        host->set_scripting(std::nullopt);
        ASSERT_EQ(host->run(c.dialog), 0) << what;
        EXPECT_EQ(*host->doc, played) << what;
        ASSERT_TRUE(host->recorded.has_value());
        EXPECT_EQ(host->record_info, plugInDialogOptional);
        const ps_host::item* contrast = host->recorded->find(ps_test::key("Global Contrast"));
        ASSERT_NE(contrast, nullptr);
        // The value must come back exactly: 40 went in through look(), into the saved state and
        // out again into the recording.
        EXPECT_EQ(contrast->number, 40.0);

        // What Finish recorded plays back to the same pixels, also in a module loaded afresh.
        ASSERT_TRUE(host->unload());
        ASSERT_TRUE(host->load());
        // With the registry emptied, the recorded descriptor is the only source of the look. A
        // leftover saved state would give the same pixels and hide a playback that reads nothing.
        host->registry.clear();
        host->doc = before;
        ASSERT_EQ(host->play(*host->recorded), 0) << what;
        EXPECT_EQ(*host->doc, played) << what;
        ps_test::expect_balanced(*host, what);
    }
}

TEST(filter_entry, selectors_outside_a_run_change_nothing)
{
    // Continue is a known selector that has no work here; the other values lie outside the range
    // from About to Finish.
    for (const int16_t selector :
         {int16_t(filterSelectorContinue), int16_t(6), int16_t(9), int16_t(-1), int16_t(1000)}) {
        auto host = loaded_host();
        host->doc = pattern(8, 8, 8);
        const ps_host::document before = *host->doc;
        EXPECT_EQ(host->call(selector), 0) << selector;
        EXPECT_EQ(*host->doc, before);
        EXPECT_TRUE(host->registry.empty());
        // The data slot is filled even so: the globals are set up before the selector is looked
        // at.
        EXPECT_NE(host->data_slot(), 0);
    }
}

TEST(filter_entry, a_missing_ports_or_buffer_suite_fails_every_selector_but_about)
{
    for (const auto& missing : {std::pair<std::string, int32_t>{kPSBufferSuite, 2}, {kPSChannelPortsSuite, 3}}) {
        auto host = loaded_host();
        host->doc = pattern(8, 8, 8);
        host->missing_suites.insert(missing);
        // Relies on the selectors being consecutive numbers, from Parameters up to Finish.
        for (int16_t selector = filterSelectorParameters; selector <= filterSelectorFinish; ++selector)
            EXPECT_EQ(host->call(selector), ps_error_host_insufficient) << missing.first << " " << selector;
        // The globals keep the suite they could not get, for as long as the module is loaded.
        host->missing_suites.clear();
        // The suite is available again by now, yet Start still fails because the failed lookup is
        // remembered.
        EXPECT_EQ(host->call(filterSelectorStart), ps_error_host_insufficient);
        EXPECT_EQ(host->about(), 0) << "About leaves the result as the host set it";
        EXPECT_TRUE(host->registry.empty());
    }
}

TEST(filter_entry, without_a_parameters_handle_no_dialog_runs_and_start_fails)
{
    auto host = loaded_host();
    host->offer_descriptors = false;
    host->doc = pattern(1500, 2, 8);
    const ps_host::document before = *host->doc;
    // Makes the allocation of the parameters handle fail. Descriptors are switched off above so
    // that the handle's flag, not play information, would decide about the dialog.
    host->faults["newProc"] = {};
    EXPECT_EQ(host->call(filterSelectorParameters), ps_error_out_of_memory);
    EXPECT_EQ(host->call(filterSelectorStart), ps_error_out_of_memory);
    EXPECT_EQ(host->calls["ReadScaledPixels"], 0); // no preview read: no dialog
    EXPECT_EQ(*host->doc, before);
    // No value at all, which differs from a flag of 0: there is no handle to read it from.
    EXPECT_FALSE(host->parameters_byte().has_value());
}

TEST(filter_entry, dialog_follows_parameters_or_play_information)
{
    // A document wider than the preview: the dialog's preview read is a scaled one, Start's is not.
    const struct {
        // With descriptors the play information decides, even against the Parameters call:
        // DontDisplay with Parameters shows no dialog, Display without Parameters shows one.
        // Without descriptors the Parameters call alone decides.
        bool descriptors;
        int16_t play_info;
        bool parameters;
        bool dialog;
    } cases[] = {
        {false, 0, true, true},  {false, 0, false, false}, {true, plugInDialogDontDisplay, true, false},
        {true, plugInDialogSilent, true, false}, {true, plugInDialogDisplay, false, true},
        {true, plugInDialogDisplay, true, true},
    };
    for (const auto& c : cases) {
        auto host = loaded_host();
        host->offer_descriptors = c.descriptors;
        host->play_info = c.play_info;
        host->doc = pattern(1500, 2, 8);
        ASSERT_EQ(host->run(c.parameters), 0);
        // No window opens in a loaded module, so the scaled read for the preview is the sign that
        // the dialog was entered.
        EXPECT_EQ(host->calls["ReadScaledPixels"] > 0, c.dialog)
            << c.descriptors << " " << c.play_info << " " << c.parameters << " " << host->calls["ReadScaledPixels"];
        // The flag is 0 after the run in each case, so one request for the dialog does not carry
        // over to the next run.
        EXPECT_EQ(host->parameters_byte(), std::optional<uint8_t>(0));
    }
}

TEST(filter_entry, a_new_parameters_handle_starts_without_the_dialog)
{
    // New host memory is not zero: the module must not read the flag of a handle it just made.
    auto host = loaded_host();
    host->offer_descriptors = false;
    host->doc = pattern(1500, 2, 8);
    // Prepare comes without Parameters before it, so it has to make the handle itself and clear
    // the flag.
    ASSERT_EQ(host->call(filterSelectorPrepare), 0);
    EXPECT_EQ(host->parameters_byte(), std::optional<uint8_t>(0));
}

TEST(filter_entry, start_without_the_property_suite_ends_with_minus_one)
{
    auto host = loaded_host();
    host->doc = pattern(8, 8, 8);
    const ps_host::document before = *host->doc;
    host->missing_suites.insert({kPSPropertySuite, 1});
    // This suite is missed only when Start needs it, so the result is the general exception code
    // and not the host-insufficient one of the ports and buffer suites.
    EXPECT_EQ(host->run(false), ps_error_exception);
    EXPECT_EQ(*host->doc, before);
}

TEST(filter_entry, an_exception_in_a_selector_gives_minus_one_and_its_text)
{
    auto host = loaded_host();
    host->doc = pattern(8, 8, 8);
    const ps_host::document before = *host->doc;
    // The callback throws from inside the render, before pixels are written back. The exception
    // has to end at the entry point and become a result code, since it must not travel into the
    // host.
    host->on_progress = [] { throw std::runtime_error("the host's progress bar broke"); };
    testing::internal::CaptureStderr();
    EXPECT_EQ(host->play(ps_test::look()), ps_error_exception);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("the host's progress bar broke"), std::string::npos);
    EXPECT_EQ(*host->doc, before);
}

TEST(filter_entry, about_before_any_run_shows_the_default_host_version)
{
    // Without a window backend the About box goes to standard error as caption, colon and text,
    // which makes it readable from outside the module.
    vexora_test::scoped_env none("VEXORA_WINDOW_BACKEND", std::string("none"));
    auto host = loaded_host();
    testing::internal::CaptureStderr();
    host->about();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Orvane - Vexora: Vexora v3.1.0.0\nHost name: ps\nHost version: v1.0.0.0\n");
    EXPECT_EQ(host->suites_held(true), 0);
}

TEST(filter_entry, about_has_no_owner_and_shows_the_version_start_read)
{
    auto& display = window_system::install_headless();
    ps_host::simulated_host host(PluginMain, PiPL.data(), PiPL.size());
    host.doc = pattern(8, 8, 8);
    // The version is a global of this process that an earlier run may have changed, so the default
    // is put back first.
    ov1::host_version = {1, 0, 0, 0};
    host.about();
    ASSERT_EQ(display.boxes.size(), 1u);
    EXPECT_EQ(display.boxes[0].caption, "Orvane - Vexora");
    EXPECT_EQ(display.boxes[0].text, "Vexora v3.1.0.0\nHost name: ps\nHost version: v1.0.0.0");
    EXPECT_EQ(display.boxes[0].owner, nullptr);
    EXPECT_TRUE(display.boxes[0].no_text.empty());

    // The high word is the major version and the two low bytes follow: 0x0017 is 23, 0x01 is 1 and
    // 0x02 is 2, shown as v23.1.2.0.
    host.version = 0x00170102;
    ASSERT_EQ(host.run(false), 0);
    // The run's record is gone once it returned: About must not reach for it.
    EXPECT_EQ(ov1::current_globals, nullptr);
    host.about();
    ASSERT_EQ(display.boxes.size(), 2u);
    EXPECT_EQ(display.boxes[1].text, "Vexora v3.1.0.0\nHost name: ps\nHost version: v23.1.2.0");
    EXPECT_EQ(display.boxes[1].owner, nullptr);
}

TEST(filter_entry, prepare_records_this_module_s_instance)
{
    ps_host::simulated_host host(PluginMain, PiPL.data(), PiPL.size());
    host.doc = pattern(8, 8, 8);
    // Cleared first, so that a value left by an earlier test cannot pass for the one Prepare
    // stores.
    ov1::module_instance = nullptr;
    ASSERT_EQ(host.call(filterSelectorPrepare), 0);
    EXPECT_EQ(ov1::module_instance, ov1::this_module_base());
    EXPECT_NE(ov1::module_instance, nullptr);
}

TEST(filter_entry, a_cancelled_editor_leaves_the_document_untouched)
{
    ps_host::simulated_host host(PluginMain, PiPL.data(), PiPL.size());
    host.doc = pattern(16, 8, 8);
    const ps_host::document before = *host.doc;
    ASSERT_EQ(host.call(filterSelectorPrepare), 0);
    // What the editor's reset-and-close does before it closes its window.
    ov1::icomponent_v1* component = ov1::get_component();
    ASSERT_NE(component, nullptr);
    component->save_snapshot();
    component->restore_snapshot();
    // A look that would change the pixels: an untouched document then proves the cancel and not a
    // neutral look.
    host.set_scripting(ps_test::look());
    EXPECT_EQ(host.call(filterSelectorStart), ps_error_user_cancelled);
    EXPECT_EQ(*host.doc, before);
    // The request is used up: the next run writes.
    host.set_scripting(ps_test::look());
    EXPECT_EQ(host.call(filterSelectorStart), 0);
    EXPECT_FALSE(*host.doc == before);
}

// With the dialog the program needs a display: tests/tools/hosts/ps_host runs it on one.
TEST(filter_entry, the_host_program_runs_the_module_through_load_run_playback_and_reload)
{
    // The child process inherits this setting, so the program runs without a display.
    vexora_test::scoped_env none("VEXORA_WINDOW_BACKEND", std::string("none"));
    const std::vector<std::string> runs[] = {{}, {"--16", "--alpha", "--selection", "16"}};
    for (const auto& options : runs) {
        std::vector<std::string> argv = {VEXORA_PS_HOST, "run", VEXORA_8BF_MODULE};
        argv.insert(argv.end(), options.begin(), options.end());
        std::string output;
        EXPECT_EQ(vexora_test::run_program(argv, &output), 0) << output;
        // The newlines on both sides demand a line holding nothing but ok, so a longer message
        // containing the word does not count.
        EXPECT_NE(output.find("\nok\n"), std::string::npos) << output;
    }
}

} // namespace
