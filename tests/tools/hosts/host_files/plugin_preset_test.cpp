// The hosts' reader of the plug-ins' presets, on presets the plug-in wrote and on small variations of one.
#include "plugin_preset.h"

#include "look_fixture.h"
#include "support/test_environment.h"
#include "support/test_files.h"
#include "vexora/preset_manager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using vexora_test::read_file;
namespace fs = std::filesystem;

TEST(plugin_preset, gives_each_parameter_the_value_the_saved_state_holds_under_its_name)
{
    // This effect is a second one, as export_look() sets up its own. Both get the same look, so
    // their states must agree byte for byte, and this one gives the expected parameter names.
    vexora_test::effect e;
    host_test::set_look(e);
    const std::string file = host_test::export_look(vexora_test::make_temp_dir("look")).preset;
    host_files::plugin_preset preset;
    std::string error;
    ASSERT_TRUE(host_files::read_plugin_preset(file, preset, error)) << error;
    EXPECT_EQ(preset.state, e.component->get_state());
    // The values come in the order of the effect's parameters, one for each entry the state
    // counts; the loop relies on that order when it compares names by index.
    ASSERT_EQ(preset.values.size(), 52u);
    for (size_t i = 0; i < preset.values.size(); ++i)
        EXPECT_EQ(preset.values[i].name, e.component->get_parameter(int(i))->get_name()) << i;

    // A name that is not found is reported, and an empty value is returned so that the remaining
    // checks still run.
    const auto value = [&](const std::string& name) {
        for (const host_files::preset_value& v : preset.values)
            if (v.name == name)
                return v;
        ADD_FAILURE() << name;
        return host_files::preset_value{};
    };
    // The kind tells which member holds the value: 0 continuous, 1 integral with its minimum, 2
    // boolean, 3 colour.
    EXPECT_EQ(value("Global Contrast").kind, 0);
    EXPECT_EQ(value("Global Contrast").continuous, 25.0f);
    EXPECT_EQ(value("Radius 1").continuous, 150.5f);
    EXPECT_EQ(value("Fall Off 1").kind, 1);
    EXPECT_EQ(value("Fall Off 1").integral, 3);
    EXPECT_EQ(value("Fall Off 1").minimum, 1);
    EXPECT_EQ(value("Global Luminance x8").kind, 2);
    EXPECT_TRUE(value("Global Luminance x8").boolean);
    // set_look() leaves this switch alone, so it shows that an untouched parameter is read with
    // its default.
    EXPECT_FALSE(value("Global Chroma x8").boolean);
    EXPECT_EQ(value("Target Color 1").kind, 3);
    // The first number is the constant 1 that rgb() puts in front; red, green and blue follow. The
    // same divisions by 255 are made there, so exact comparison of the floats is right.
    EXPECT_EQ(value("Target Color 1").color, (std::array<float, 4>{1.0f, 40 / 255.0f, 40 / 255.0f, 220 / 255.0f}));
}

TEST(plugin_preset, refuses_a_file_without_a_whole_state)
{
    const std::string dir = vexora_test::make_temp_dir("variations");
    const std::string good = read_file(host_test::export_look(dir).preset);
    // The variations below are made by replacing these very pieces of text. Were one missing,
    // find() would give npos and replace() would throw, so a changed state format stops the test
    // here instead.
    ASSERT_NE(good.find("\"plugin_state\":[115,49,118,99,52,0,0,0,"), std::string::npos);
    ASSERT_NE(good.find("\"plugin_state_size\":2504"), std::string::npos);
    const auto replaced = [&](const std::string& from, const std::string& to) {
        std::string text = good;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    const std::string no_state = "not a plug-in preset (no whole \"plugin_state\")";
    // The first four bytes of the state mark its layout and the next four count its entries, low
    // byte first: 52. Changing 52 to 53 claims one entry too many, and 0,0,0,128 is 0x80000000,
    // negative as a signed number. 371 is 256 + 115, so a reader that cut it down to a byte would
    // take it for the correct 115.
    const struct {
        const char* what;
        std::string text;
        std::string error;
    } cases[] = {
        {"not JSON", good.substr(1), "not a plug-in preset (no JSON object)"},
        {"an array", "[" + good + "]", "not a plug-in preset (no JSON object)"},
        {"nested 40 deep", std::string(40, '[') + std::string(40, ']'), "not a plug-in preset (no JSON object)"},
        {"no state", replaced("\"plugin_state\"", "\"other_state\""), no_state},
        {"a size that differs", replaced("\"plugin_state_size\":2504", "\"plugin_state_size\":2505"), no_state},
        {"a byte above 255", replaced("\"plugin_state\":[115,", "\"plugin_state\":[371,"), no_state},
        {"another layout", replaced("\"plugin_state\":[115,", "\"plugin_state\":[116,"), no_state},
        {"more entries claimed than held", replaced("[115,49,118,99,52,", "[115,49,118,99,53,"), no_state},
        {"a negative count", replaced("[115,49,118,99,52,0,0,0,", "[115,49,118,99,0,0,0,128,"),
         no_state},
    };
    for (const auto& c : cases) {
        const std::string file = dir + "/variation.json";
        // The temporary stream is closed at the end of this statement, so the text is on disk
        // before the reader opens the file.
        std::ofstream(file, std::ios::binary | std::ios::trunc) << c.text;
        host_files::plugin_preset preset;
        std::string error;
        EXPECT_FALSE(host_files::read_plugin_preset(file, preset, error)) << c.what;
        EXPECT_EQ(error, file + ": " + c.error) << c.what;
    }

    // Files that are not regular, or too large, are never read.
    ASSERT_EQ(mkfifo((dir + "/fifo.json").c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", dir + "/zero.json");
    // truncate() needs an existing file, so an empty one is made first. It then grows to 16777217
    // bytes, one over the limit, without that much being written.
    std::ofstream(dir + "/large.json").close();
    ASSERT_EQ(truncate((dir + "/large.json").c_str(), off_t(ov1::preset_manager::largest_preset) + 1), 0);
    const struct {
        const char* file;
        std::string error;
    } unread[] = {
        {"fifo.json", "not a regular file"},
        {"zero.json", "not a regular file"},
        {"large.json", "larger than 16777216 bytes"},
        {"missing.json", "cannot be opened: No such file or directory"},
    };
    for (const auto& c : unread) {
        host_files::plugin_preset preset;
        std::string error;
        EXPECT_FALSE(host_files::read_plugin_preset(dir + "/" + c.file, preset, error)) << c.file;
        EXPECT_EQ(error, dir + "/" + c.file + ": " + c.error);
    }
}

} // namespace
