/*
 * Runs the preset manager against real files in a temporary data folder and compares text,
 * parameter values and state blobs. A typical test gives one effect a look, writes it as a preset,
 * perhaps edits the text, and reads it into a second effect whose values show what arrived.
 * Reading goes in stages the tests tell apart: file-level checks that leave the effect alone,
 * parameter blocks applied after a reset to defaults, then the state blob. The presets folder is
 * remembered across managers, so the fixture has it forgotten around each test.
 */
#include "vexora/preset_manager.h"

#include "plugin-framework/vexora/vexora_fixture.h"
#include "support/test_environment.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cstring>
#include <filesystem>
#include <limits>
#include <sys/stat.h>

namespace {

using vexora_test::read_file;
using vexora_test::write_file;
using ov1::preset_manager;
using vexora_test::effect;
namespace fs = std::filesystem;

// Each test starts from a fresh application-data folder, computed anew.
class presets : public ::testing::Test {
protected:
    // The variable has to point at the new folder before the next folder lookup. Forgetting the
    // remembered path then makes that lookup read the variable again instead of answering with an
    // earlier test's folder.
    void SetUp() override
    {
        // The temporary folder starts without the presets subfolder. The fixture only works out
        // the expected path in `folder`; creating it is left to the manager under test.
        data = vexora_test::make_temp_dir("data");
        data_home.emplace("XDG_DATA_HOME", data);
        preset_manager::forget_presets_folder();
        folder = data + "/Orvane/Plugin Presets/Vexora";
    }
    // The remembered path lies in this test's temporary folder, so it must not survive into
    // whatever test runs next in the same process. The environment override is still in place
    // here, since members are destroyed after TearDown.
    void TearDown() override { preset_manager::forget_presets_folder(); }

    // `data` is the root that stands in for the user's data home, `folder` the path the manager is
    // expected to derive from it.
    std::string data, folder;
    // Optional because the override can only be built once SetUp knows the temporary path. It
    // lives as long as the fixture object, so it covers the whole test body.
    std::optional<vexora_test::scoped_env> data_home;
};

// A look with every kind of parameter away from its default.
void give_a_look(effect& e)
{
    // The tests repeat several of these values literally, so a change here must be carried into
    // them: -37.25, 12.5, the 3 of Fall Off 5 and the target colour. -37.25 and 12.5 are exact in
    // binary, so six decimals lose nothing of them.
    e.set_bool("Enabled 1", false);
    e.set_bool("Mask 2", true);
    // The source colour goes first because the target follows it until it gets a value of its own.
    // The colour test below relies on this when a refused target block leaves the source's 0.8 in
    // place.
    e.set_color("Source Color 0", {1, 0.8f, 0.55f, 0.4f});
    e.set_color("Target Color 0", {0.5f, 0.9f, 0.4f, 0.3f});
    e.set_bool("Auto Radius 3", true);
    e.typed<ov1::cparameter_continuous_v1>("Radius 4").set(12.5f, true);
    e.typed<ov1::cparameter_integral_v1>("Fall Off 5").set(3, true);
    e.typed<ov1::cparameter_continuous_v1>("Global Contrast").set(-37.25f, true);
    e.set_bool("Global Chroma x8", true);
    e.typed<ov1::cparameter_continuous_v1>("Skin Tone Hue").set(61, true);
}

std::string value_text(effect& e, const std::string& name)
{
    // Comparing the display text lets one helper serve boolean, colour, integral and continuous
    // parameters alike. A failed conversion is reported with the parameter's name, but the test
    // goes on with whatever text there is.
    const parameter_value v = e.parameter(name)->get_value();
    std::string text;
    EXPECT_TRUE(e.parameter(name)->value_to_text(v, text, 8)) << name;
    return text;
}

// Replaces the first occurrence of `from` (which must be there) by `to`.
std::string edited(std::string text, const std::string& from, const std::string& to)
{
    // A missing `from` is reported and the text comes back unedited, so the caller's own checks
    // still run. Since only the first match changes, a caller must pass enough context to hit the
    // right block, such as the type line together with the value.
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

// The text without its state blob and LUT: the blocks alone decide the values.
std::string without_state(const std::string& text)
{
    // The cut starts at the comma after the parameters array, so adding the closing brace leaves
    // valid JSON with no dangling comma. The marker must be present: without it the whole text
    // would come back with a second brace.
    const size_t at = text.find(",\r\n\t\"plugin_state_size\"");
    return text.substr(0, at) + "\r\n}";
}

} // namespace

TEST_F(presets, the_default_preset_text_byte_for_byte)
{
    effect e;
    preset_manager presets(e.component);
    // Asking for the folder also creates it, which the next check confirms. Other tests call this
    // first when they need the directory to exist before placing files in it.
    EXPECT_EQ(presets.presets_folder(), folder);
    EXPECT_TRUE(fs::is_directory(folder));
    ASSERT_EQ(presets.preset_write("default", false), 0);
    const std::string text = read_file(folder + "/default.json");

    // The layout is pinned down to tabs and CRLF line ends, so the strings here cannot be
    // reformatted freely.
    const std::string head = "{\r\n\t\"plugin_name\":\"Vexora\",\r\n\t\"plugin_version\":\"3.1.0\",\r\n"
                             "\t\"parameter_count\":52,\r\n\t\"parameters\":[\r\n";
    EXPECT_EQ(text.substr(0, head.size()), head);
    // Builds the expected text of one parameter block. The id is the hash of the name, and `last`
    // drops the comma that otherwise separates a block from the next.
    const auto block = [](const std::string& name, const std::string& type, const std::string& value, bool last) {
        return "\t{\r\n\t\t\"param_name\":\"" + name + "\",\r\n\t\t\"param_id\":" + std::to_string(hash_id(name)) +
               ",\r\n\t\t\"param_type\":\"" + type + "\",\r\n\t\t\"param_value\":" + value + "\r\n\t}" +
               (last ? "" : ",") + "\r\n";
    };
    // Comparing right behind the head, instead of searching, proves that Enabled 0 is the first
    // block.
    EXPECT_EQ(text.substr(head.size(), block("Enabled 0", "boolean", "true", false).size()),
              block("Enabled 0", "boolean", "true", false));
    // The size follows from the layout that the widened-ranges test also uses: 8 bytes in front
    // and 48 for each of 52 parameters, 8 + 48 * 52 = 2504.
    const std::string state_start = "\t],\r\n\t\"plugin_state_size\":2504,\r\n"
                                    "\t\"plugin_state\":[115,49,118,99,52,0,0,0,2,0,0,0,";
    // These blocks are searched for anywhere in the text, one or more for each parameter type. The
    // last one is joined to the start of the state, which proves that Skin Tone Hue ends the array
    // and that the state follows at once.
    for (const std::string& b :
         {block("Source Color 3", "color", "[1.000000, 0.498039, 0.498039, 0.498039]", false),
          block("Radius 5", "continuous", "73.000000", false), block("Fall Off 2", "integral", "1", false),
          block("Global Contrast", "continuous", "0.000000", false), block("Mask 4", "boolean", "false", false),
          block("Skin Tone Hue", "continuous", "0.000000", true) + state_start})
        EXPECT_NE(text.find(b), std::string::npos) << b;
    // Each LUT node is written as three numbers, and the last of them runs fastest: the second
    // node differs from the first only there, by one step of 1/16 = 0.0625 on an edge of 17 nodes.
    const std::string tail = ",\r\n\t\"lut_edge_length\":17,\r\n\t\"lut_points\":[0.000000,0.000000,0.000000,"
                             "0.000000,0.000000,0.062500,";
    EXPECT_NE(text.find(tail), std::string::npos);
    const std::string end = "1.000000,1.000000,1.000000]\r\n}";
    EXPECT_EQ(text.substr(text.size() - end.size()), end);
    EXPECT_EQ(text.find('\n'), text.find("\r\n") + 1);
    // The hash covers every byte, so a change to the layout, a default value or the LUT needs a
    // new number here. The narrower checks above come first and show where the text differs.
    EXPECT_EQ(hash_id(text), 303999297u) << "the whole text, pinned";
}

TEST_F(presets, an_outside_json_reader_counts_what_we_wrote)
{
    effect e;
    give_a_look(e);
    e.render_begin();
    preset_manager presets(e.component);
    ASSERT_EQ(presets.preset_write("look", false), 0);
    std::string counts;
    // jq has to be installed, or the test fails here. Being an independent parser, it catches
    // output that only the manager's own reader would accept.
    ASSERT_EQ(vexora_test::run_program({"jq", "-c",
                                        "[.plugin_name, .parameter_count, (.parameters | length), .plugin_state_size, "
                                        "(.plugin_state | length), .lut_edge_length, (.lut_points | length), "
                                        "(.parameters[2].param_value | length), .parameters[45].param_value]",
                                        folder + "/look.json"},
                                       &counts),
              0);
    // The LUT count is 17 * 17 * 17 nodes times three numbers = 14739. Parameter 2 is a colour,
    // hence four components, and parameter 45 is Global Contrast.
    EXPECT_EQ(counts, "[\"Vexora\",52,52,2504,2504,17,14739,4,-37.25]\n");
}

TEST_F(presets, a_written_preset_reads_back_the_same_look)
{
    // The state outlives the block below while the effect that made it does not, so the later read
    // can draw on nothing but the file.
    std::vector<uint8_t> state;
    {
        effect e;
        give_a_look(e);
        state = e.component->get_state();
        // The three writes show the three answers of a write: 0 for written, 2 for a name that is
        // taken when overwriting is not allowed, and 0 again once it is. The answer 1, for a
        // refused or failed write, is met in later tests.
        ASSERT_EQ(preset_manager(e.component).preset_write("look", false), 0);
        EXPECT_EQ(preset_manager(e.component).preset_write("look", false), 2) << "exists";
        EXPECT_EQ(preset_manager(e.component).preset_write("look", true), 0);
    }
    effect fresh;
    ASSERT_TRUE(preset_manager(fresh.component).preset_read(folder + "/look.json"));
    // Comparing the whole blob covers what the display texts would round away.
    EXPECT_EQ(fresh.component->get_state(), state);
    EXPECT_EQ(value_text(fresh, "Global Contrast"), "-37.25");
}

TEST_F(presets, blocks_alone_set_the_values_and_a_missing_state_fails)
{
    effect e;
    give_a_look(e);
    preset_manager(e.component).preset_write("look", false);
    write_file(folder + "/blocks.json", without_state(read_file(folder + "/look.json")));
    effect fresh;
    fresh.set_bool("Global Contrast x8", true); // reset by the read
    // False does not mean that nothing changed. The blocks are applied before the missing state is
    // noticed, so the values compared below have already arrived.
    EXPECT_FALSE(preset_manager(fresh.component).preset_read(folder + "/blocks.json"));
    for (const char* name : {"Enabled 1", "Mask 2", "Auto Radius 3", "Radius 4", "Fall Off 5", "Global Contrast",
                             "Global Contrast x8", "Global Chroma x8", "Skin Tone Hue", "Target Color 0"})
        EXPECT_EQ(value_text(fresh, name), value_text(e, name)) << name;
    // The blocks hold six decimals; only the state blob gives back every bit.
    EXPECT_NE(fresh.component->get_state(), e.component->get_state());
}

TEST_F(presets, listing_takes_names_before_the_first_json)
{
    effect e;
    preset_manager presets(e.component);
    // The stale entry shows that listing replaces what the vector held instead of adding to it.
    std::vector<std::string> names = {"stale"};
    ASSERT_TRUE(presets.preset_list(names));
    EXPECT_TRUE(names.empty());
    // `look.json` and `look.json.bak` both list as "look", and `a.json.json` as "a". `LOOK.JSON`
    // and `notes.txt` hold no lower-case ".json" and are left out, as is the directory made below
    // despite its name.
    for (const char* file : {"look.json", "look.json.bak", "LOOK.JSON", "notes.txt", "a.json.json"})
        write_file(folder + "/" + file, "{}");
    fs::create_directory(folder + "/folder.json");
    ASSERT_TRUE(presets.preset_list(names));
    // Directory order is unspecified, so the names are sorted before they are compared.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"a", "look", "look"}));

    // Deleting works on the exact file `look.json`, although the backup is listed under the same
    // name and must stay.
    presets.preset_delete("look");
    EXPECT_FALSE(fs::exists(folder + "/look.json"));
    presets.preset_delete("look"); // already gone: nothing
    EXPECT_TRUE(fs::exists(folder + "/look.json.bak"));

    // A name holding ".json" would be listed as another name: it is not written.
    for (const char* name : {"look.json", "a.json.b", ".json"})
        EXPECT_EQ(presets.preset_write(name, true), 1) << name;
    EXPECT_FALSE(fs::exists(folder + "/a.json.b.json"));
    EXPECT_EQ(presets.preset_write("look.JSON", false), 0) << "another letter case is listed whole";
    ASSERT_TRUE(presets.preset_list(names));
    EXPECT_EQ(std::count(names.begin(), names.end(), "look.JSON"), 1);
    // What is left is "look" from the backup file, "a" from `a.json.json`, and "look.JSON".
    EXPECT_EQ(names.size(), 3u);
}

TEST_F(presets, no_data_folder_means_no_presets)
{
    effect e;
    preset_manager presets(e.component);
    {
        // HOME goes as well, because the XDG convention falls back to a folder below it when
        // XDG_DATA_HOME is not set.
        vexora_test::scoped_env no_data("XDG_DATA_HOME", std::nullopt), no_home("HOME", std::nullopt);
        EXPECT_EQ(presets.presets_folder(), "");
        EXPECT_EQ(presets.preset_write("look", false), 1);
        // A failed listing still empties the vector, so a caller never shows names from an earlier
        // call.
        std::vector<std::string> names{"x"};
        EXPECT_FALSE(presets.preset_list(names));
        EXPECT_TRUE(names.empty());
    }
    // Nothing was kept meanwhile: the folder is made once there is one.
    EXPECT_EQ(presets.presets_folder(), folder);

    // Forgetting comes first so that the orphan has to work out the folder itself instead of
    // meeting the path found just above. Its weak pointer is empty, so there is no component to
    // take the names in the path from.
    preset_manager::forget_presets_folder();
    preset_manager orphan{std::weak_ptr<ov1::icomponent_v1>()};
    EXPECT_EQ(orphan.presets_folder(), "") << "the component names the folder";
    EXPECT_EQ(orphan.preset_write("look", false), 1);
    EXPECT_FALSE(orphan.preset_read(folder + "/look.json"));
    // The orphan's failed attempt is not remembered either: a manager with a live component still
    // finds the folder.
    EXPECT_EQ(presets.presets_folder(), folder);
}

// A name is typed by the user and becomes part of a path: only plain file names inside the folder.
TEST_F(presets, names_that_would_leave_the_folder_are_refused)
{
    effect e;
    preset_manager presets(e.component);
    // Creates the folder and with it the parent directory that the victim file below is placed in.
    presets.presets_folder();
    // This is exactly where "../victim" with ".json" added would land if it were joined to the
    // folder.
    const std::string outside = data + "/Orvane/Plugin Presets/victim.json";
    write_file(outside, "keep");
    // The explicit length 5 keeps the zero byte and the x behind it; built from the literal alone,
    // the string would end at "nul" and be an ordinary name.
    const std::vector<std::string> refused = {"",         ".",          "..",         "../victim",
                                              "a/b",      "..\\victim", "new\nline",  "tab\there",
                                              std::string("nul\0x", 5), "\x7f"};
    for (const std::string& name : refused) {
        // Overwriting is allowed, so an answer of 1 comes from the name itself and not from a file
        // already there. Deleting gives no answer, so its refusal shows only in the victim's
        // content afterwards.
        EXPECT_EQ(presets.preset_write(name, true), 1) << name;
        presets.preset_delete(name);
    }
    EXPECT_EQ(read_file(outside), "keep");
    std::vector<std::string> names;
    ASSERT_TRUE(presets.preset_list(names));
    EXPECT_TRUE(names.empty());
    EXPECT_EQ(presets.preset_write("..a b.c", false), 0) << "dots and blanks inside a name are fine";
}

// Whatever stands in the folder under a preset's name is replaced by the new file, never opened or written through;
// what cannot be replaced is reported.
TEST_F(presets, a_write_replaces_what_stands_there_and_reports_what_it_cannot)
{
    effect e;
    preset_manager presets(e.component);
    presets.presets_folder();
    const std::string elsewhere = vexora_test::make_temp_dir("elsewhere") + "/kept.json";
    write_file(elsewhere, "someone else's");
    // Each entry exposes a different way of writing through it. The first link would change a
    // foreign file, `/dev/full` fails every write with a full-disk error, and the dangling link
    // would create its target. Opening the FIFO for writing would block, as nobody reads it.
    fs::create_symlink(elsewhere, folder + "/linked.json");
    fs::create_symlink("/dev/full", folder + "/full.json");
    fs::create_symlink(folder + "/gone", folder + "/dangling.json");
    ASSERT_EQ(mkfifo((folder + "/fifo.json").c_str(), 0600), 0);
    for (const char* name : {"linked", "full", "dangling", "fifo"}) {
        // The dangling link must count as taken too, so the check has to look at the entry itself:
        // following the link would find nothing there.
        EXPECT_EQ(presets.preset_write(name, false), 2) << name;
        EXPECT_EQ(presets.preset_write(name, true), 0) << name;
        // `symlink_status` does not follow links, so this holds only if the entry itself has
        // become a regular file.
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(folder + "/" + name + ".json"))) << name;
        effect reader;
        EXPECT_TRUE(preset_manager(reader.component).preset_read(folder + "/" + name + ".json")) << name;
    }
    EXPECT_EQ(read_file(elsewhere), "someone else's");

    // A directory cannot be replaced by a file, so the write answers 1 even with overwriting
    // allowed. It must also leave nothing inside the directory.
    fs::create_directory(folder + "/dir.json");
    EXPECT_EQ(presets.preset_write("dir", true), 1);
    EXPECT_TRUE(fs::is_empty(folder + "/dir.json"));
}

// A full disk, played by a file-size limit, partway through a preset: the old one stays whole and is still the
// one that loads; nothing is left beside it.
TEST_F(presets, a_write_that_fails_partway_leaves_the_old_preset_whole)
{
    effect e;
    give_a_look(e);
    preset_manager presets(e.component);
    ASSERT_EQ(presets.preset_write("look", false), 0);
    const std::string old_text = read_file(folder + "/look.json");
    // The effect now differs from the stored preset, so reading -37.25 at the end proves that the
    // old file was loaded and not a new one holding 12.
    e.typed<ov1::cparameter_continuous_v1>("Global Contrast").set(12, true);

    {
        // 8 KiB is far below what a preset needs: 14739 LUT numbers of about nine characters each
        // come to some 130 KB. The limit therefore strikes in the middle of the text, and it ends
        // with this block.
        const vexora_test::scoped_file_size_limit full(8 * 1024);
        EXPECT_EQ(presets.preset_write("look", true), 1);
    }
    EXPECT_EQ(read_file(folder + "/look.json"), old_text);
    std::vector<std::string> entries;
    // The directory is walked directly because `preset_list` would pass over a leftover temporary
    // file whose name lacks ".json".
    for (const auto& entry : fs::directory_iterator(folder))
        entries.push_back(entry.path().filename());
    EXPECT_EQ(entries, std::vector<std::string>{"look.json"});
    effect reader;
    ASSERT_TRUE(preset_manager(reader.component).preset_read(folder + "/look.json"));
    EXPECT_EQ(value_text(reader, "Global Contrast"), "-37.25");
}

// A preset file is read only when it is a regular file of bounded size: a FIFO would hold the editor for ever,
// /dev/zero or a huge file would fill memory.
TEST_F(presets, files_that_are_not_small_regular_files_are_not_read)
{
    effect e;
    preset_manager presets(e.component);
    presets.presets_folder();
    ASSERT_EQ(mkfifo((folder + "/fifo.json").c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", folder + "/zero.json");
    // The file begins with a valid object and is then stretched to 1 GiB, so it is the size and
    // not the first bytes that must turn it away.
    write_file(folder + "/huge.json", "{\"plugin_name\":\"Vexora\"}");
    fs::resize_file(folder + "/huge.json", 1ull << 30); // sparse: nothing of it is ever written
    for (const char* name : {"fifo", "zero", "huge"}) {
        // 5 is neither the default 0 nor a value from a file, so finding it afterwards shows that
        // the read neither reset nor set anything. It is set again for each file to keep the cases
        // independent.
        e.typed<ov1::cparameter_continuous_v1>("Global Contrast").set(5, true);
        EXPECT_FALSE(presets.preset_read(folder + "/" + name + ".json")) << name;
        EXPECT_EQ(value_text(e, "Global Contrast"), "5") << name;
    }
    std::vector<std::string> names;
    ASSERT_TRUE(presets.preset_list(names));
    std::sort(names.begin(), names.end());
    // Listing does not apply the limits of reading: all three names appear although none of the
    // files can be loaded.
    EXPECT_EQ(names, (std::vector<std::string>{"fifo", "huge", "zero"}));
}

TEST_F(presets, numbers_ignore_the_locale_the_host_set)
{
    effect e;
    give_a_look(e);
    // `setlocale` returns a pointer to storage that later calls may overwrite, so the name is
    // copied before the locale changes.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr) << "the de_DE.UTF-8 locale is needed";
    // Both the C locale and the C++ global one are switched, because number formatting may depend
    // on either.
    const std::locale previous_global = std::locale::global(std::locale("de_DE.UTF-8"));
    // The answer is kept and checked only after both locales are restored. A failing ASSERT leaves
    // the function at once and would otherwise leave German number formatting to the tests that
    // follow.
    const uint8_t written = preset_manager(e.component).preset_write("de", false);
    std::locale::global(previous_global);
    std::setlocale(LC_ALL, previous.c_str());
    ASSERT_EQ(written, 0);
    // With the German decimal comma this would read -37,250000, which is not a JSON number.
    EXPECT_NE(read_file(folder + "/de.json").find("\"param_value\":-37.250000\r\n"), std::string::npos);
}

// Variations of one good file. Each names what the read answers and what Global Contrast (-37.25 in the file,
// 0 by default) and Radius 4 (12.5 in the file, 73 by default) hold afterwards.
TEST_F(presets, damaged_and_foreign_files)
{
    effect source;
    give_a_look(source);
    preset_manager(source.component).preset_write("good", false);
    const std::string good = read_file(folder + "/good.json");
    const std::string blocks = without_state(good);
    const std::string contrast_value = "\"param_value\":-37.250000";
    const std::string radius_value = "\"param_value\":12.500000";
    // Well-formed JSON in itself, so only its depth can be the reason to refuse it. A parser that
    // recursed once per bracket would risk running out of stack.
    const std::string deep =
        "{\"plugin_name\":\"Vexora\",\"x\":" + std::string(1000000, '[') + std::string(1000000, ']') + "}";

    // The numbers beyond int are chosen to look right when cut to 32 bits: 4294967348 is 2^32 + 52
    // and 4294967411 is 2^32 + 115. A block that is refused leaves the default, 0 for the
    // contrast, while a number outside the range is clamped, as 1000 becomes 256. With a 7 put in
    // front and a count of 53, count and array agree and the other blocks still land, so they are
    // not matched by position.
    struct variation {
        const char* what;
        std::string text;
        // What the read returns is separate from what it changed: damage confined to the state
        // gives false here while the blocks' values stay in the effect.
        bool result;
        const char* contrast; // value texts afterwards; "unchanged" = the values before the read
        const char* radius;
    } cases[] = {
        {"the good file", good, true, "-37.25", "12.5"},
        {"cut short", good.substr(0, good.size() / 2), false, "unchanged", "unchanged"},
        {"not JSON", "Vexora preset", false, "unchanged", "unchanged"},
        {"empty", "", false, "unchanged", "unchanged"},
        {"an array", "[1,2,3]", false, "unchanged", "unchanged"},
        {"nested a million deep", deep, false, "unchanged", "unchanged"},
        {"another plug-in", edited(good, "\"Vexora\"", "\"Other\""), false, "unchanged", "unchanged"},
        {"plugin name not a text", edited(good, "\"Vexora\"", "7"), true, "-37.25", "12.5"},
        {"count disagrees", edited(good, "\"parameter_count\":52", "\"parameter_count\":51"), false, "unchanged",
         "unchanged"},
        {"count a text", edited(good, "\"parameter_count\":52", "\"parameter_count\":\"52\""), false, "unchanged",
         "unchanged"},
        {"count beyond int", edited(good, "\"parameter_count\":52", "\"parameter_count\":4294967348"), false,
         "unchanged", "unchanged"},
        {"count zero", edited(good, "\"parameter_count\":52", "\"parameter_count\":0"), false, "unchanged",
         "unchanged"},
        {"parameters not an array", edited(good, "\"parameters\":[", "\"parameters\":{\"a\":[") , false, "unchanged",
         "unchanged"},
        {"state size disagrees", edited(good, "\"plugin_state_size\":2504", "\"plugin_state_size\":2503"), false,
         "-37.25", "12.5"},
        {"state size a text", edited(good, "\"plugin_state_size\":2504", "\"plugin_state_size\":\"2504\""), false,
         "-37.25", "12.5"},
        {"state byte 256", edited(good, "\"plugin_state\":[115,", "\"plugin_state\":[256,"), false, "-37.25", "12.5"},
        {"state byte -1", edited(good, "\"plugin_state\":[115,", "\"plugin_state\":[-1,"), false, "-37.25", "12.5"},
        {"state byte beyond int", edited(good, "\"plugin_state\":[115,", "\"plugin_state\":[4294967411,"), false,
         "-37.25", "12.5"},
        {"state byte a real", edited(good, "\"plugin_state\":[115,", "\"plugin_state\":[115.0,"), false, "-37.25",
         "12.5"},
        {"state byte a text", edited(good, "\"plugin_state\":[115,", "\"plugin_state\":[\"115\","), false, "-37.25",
         "12.5"},
        {"state the component refuses", edited(good, "\"plugin_state\":[115,", "\"plugin_state\":[116,"), false,
         "-37.25", "12.5"},
        // Without the state, the blocks decide.
        {"blocks alone", blocks, false, "-37.25", "12.5"},
        {"value a text", edited(blocks, contrast_value, "\"param_value\":\"-37.25\""), false, "0", "12.5"},
        {"value beyond float", edited(blocks, contrast_value, "\"param_value\":1e39"), false, "0", "12.5"},
        {"value a large integer", edited(blocks, contrast_value, "\"param_value\":-9223372036854775808"), false,
         "-100", "12.5"},
        {"value null", edited(blocks, contrast_value, "\"param_value\":null"), false, "0", "12.5"},
        {"value beyond the range", edited(blocks, radius_value, "\"param_value\":1000"), false, "-37.25", "256"},
        {"type integral for a continuous", edited(blocks, "\"continuous\",\r\n\t\t" + contrast_value,
                                                  "\"integral\",\r\n\t\t" + contrast_value),
         false, "0", "12.5"},
        {"id a text", edited(blocks, "\"param_id\":" + std::to_string(hash_id("Global Contrast")),
                             "\"param_id\":\"" + std::to_string(hash_id("Global Contrast")) + "\""),
         false, "0", "12.5"},
        {"id of another parameter", edited(blocks, "\"param_id\":" + std::to_string(hash_id("Global Contrast")),
                                           "\"param_id\":" + std::to_string(hash_id("Global Chroma"))),
         false, "0", "12.5"},
        {"name missing", edited(blocks, "\"param_name\":\"Global Contrast\",", ""), false, "0", "12.5"},
        {"name longer after a zero", edited(blocks, "\"param_name\":\"Global Contrast\"",
                                            "\"param_name\":\"Global Contrast\\u0000x\""),
         false, "0", "12.5"},
        {"type not a text", edited(blocks, "\"param_type\":\"continuous\",\r\n\t\t" + contrast_value,
                                   "\"param_type\":3,\r\n\t\t" + contrast_value),
         false, "0", "12.5"},
        {"a block that is no object",
         edited(edited(blocks, "\"parameter_count\":52", "\"parameter_count\":53"), "\"parameters\":[\r\n\t{",
                "\"parameters\":[\r\n\t7,{"),
         false, "-37.25", "12.5"},
    };
    for (const variation& v : cases) {
        effect e;
        // 5 and 99 differ from the defaults 0 and 73 and from the file's -37.25 and 12.5, so
        // "unchanged", "reset" and "loaded" each give a different text.
        e.typed<ov1::cparameter_continuous_v1>("Global Contrast").set(5, true);
        e.typed<ov1::cparameter_continuous_v1>("Radius 4").set(99, true);
        write_file(folder + "/case.json", v.text);
        EXPECT_EQ(preset_manager(e.component).preset_read(folder + "/case.json"), v.result) << v.what;
        const std::string contrast = std::strcmp(v.contrast, "unchanged") == 0 ? "5" : v.contrast;
        const std::string radius = std::strcmp(v.radius, "unchanged") == 0 ? "99" : v.radius;
        EXPECT_EQ(value_text(e, "Global Contrast"), contrast) << v.what;
        EXPECT_EQ(value_text(e, "Radius 4"), radius) << v.what;
    }
    effect e;
    EXPECT_FALSE(preset_manager(e.component).preset_read(folder + "/missing.json"));
}

TEST_F(presets, colour_and_integral_blocks_take_only_what_fits)
{
    effect source;
    give_a_look(source);
    preset_manager(source.component).preset_write("good", false);
    // The state is cut off because it is applied after the blocks and would hide what they did.
    const std::string blocks = without_state(read_file(folder + "/good.json"));
    // Alpha comes first in the file, so the second number, 0.9, is the red that `target_r` checks.
    const std::string colour = "[0.500000, 0.900000, 0.400000, 0.300000]";
    const std::string fall_off = "\"param_value\":3";
    // A block that does not fit leaves Target Color 0 as it is by then: following its source (0.8), set by the
    // block before it.
    const float followed = 0.8f;
    // A colour component beyond 1 refuses the whole block instead of being clamped as a continuous
    // value is, and the target keeps 0.8. A null component is different: it reads as 0 and the
    // colour is taken. For integrals, even 2.0 is refused because it is written as a real, which
    // leaves the default 1.
    struct variation {
        const char* what;
        std::string text;
        float target_r; // Target Color 0 afterwards (0.9 in the file)
        int fall_off;   // Fall Off 5 afterwards (3 in the file, 1 by default)
    } cases[] = {
        {"as written", blocks, 0.9f, 3},
        {"three components", edited(blocks, colour, "[0.5, 0.9, 0.4]"), followed, 3},
        {"a component that is a text", edited(blocks, colour, "[0.5, \"0.9\", 0.4, 0.3]"), followed, 3},
        {"a component beyond 1", edited(blocks, colour, "[0.5, 2, 0.4, 0.3]"), followed, 3},
        {"a component beyond float", edited(blocks, colour, "[0.5, 1e300, 0.4, 0.3]"), followed, 3},
        {"a component null", edited(blocks, colour, "[0.5, null, 0.4, 0.3]"), 0, 3},
        {"integral as a real", edited(blocks, fall_off, "\"param_value\":2.0"), 0.9f, 1},
        {"integral beyond int", edited(blocks, fall_off, "\"param_value\":2147483650"), 0.9f, 1},
        {"integral beyond the range", edited(blocks, fall_off, "\"param_value\":-7"), 0.9f, 1},
    };
    for (const variation& v : cases) {
        effect e;
        write_file(folder + "/case.json", v.text);
        // False in every case, the undamaged one included, since none of these texts carries a
        // state.
        EXPECT_FALSE(preset_manager(e.component).preset_read(folder + "/case.json")) << v.what;
        EXPECT_FLOAT_EQ(e.typed<ov1::cparameter_color_v1>("Target Color 0").get().r, v.target_r) << v.what;
        EXPECT_EQ(e.typed<ov1::cparameter_integral_v1>("Fall Off 5").get(), v.fall_off) << v.what;
    }
}

// A state in a preset may widen ranges even to ±inf. The file stays JSON (JSON has no infinity: such a block value
// is written as null), the state gives the values back exactly, and the look built from it stays in [0, 1].
TEST_F(presets, widened_ranges_in_a_preset_state_give_a_finite_lut)
{
    effect source;
    std::vector<uint8_t> state = source.component->get_state();
    // Of these indices only 44 is even and gets -1e38, a huge but finite value; the others get
    // infinity.
    for (int index : {43, 44, 45, 47, 49, 51, 5}) {
        parameter_value record;
        // Record n starts at 8 + 48 * n. For the last one, 51, that is 2456, and its 48 bytes end
        // exactly at 2504, the size of the state.
        uint8_t* entry = state.data() + 8 + 48 * index;
        // The record is copied out and back because the byte buffer promises no alignment for it;
        // the fields not touched here keep their bytes.
        std::memcpy(&record, entry, sizeof record);
        record.value.continuous = index % 2 ? std::numeric_limits<float>::infinity() : -1e38f;
        record.minimum.continuous = -std::numeric_limits<float>::infinity();
        record.maximum.continuous = std::numeric_limits<float>::infinity();
        std::memcpy(entry, &record, sizeof record);
    }
    ASSERT_TRUE(source.component->set_state(state, true));
    ASSERT_EQ(preset_manager(source.component).preset_write("wide", false), 0);
    std::string checked;
    // Both parameters have odd indices and so hold infinity, which the blocks can only express as
    // null.
    ASSERT_EQ(vexora_test::run_program({"jq", "-c", "[.parameters[43].param_value, .parameters[45].param_value]",
                                        folder + "/wide.json"},
                                       &checked),
              0);
    EXPECT_EQ(checked, "[null,null]\n");
    effect e;
    // The null blocks do not make the read fail. The state that follows brings the infinite values
    // back, as the byte comparison below shows.
    ASSERT_TRUE(preset_manager(e.component).preset_read(folder + "/wide.json"));
    EXPECT_EQ(e.component->get_state(), state);
    e.render_begin();
    // Written as comparisons that must hold, the check also catches NaN, for which each of them is
    // false.
    for (const ov1::color4f& c : e.lut())
        ASSERT_TRUE(c.r >= 0 && c.r <= 1 && c.g >= 0 && c.g <= 1 && c.b >= 0 && c.b <= 1);
}
