/*
 * Tests the shared helper object for text in two languages, folders, message boxes, monitor sizes
 * and the DPI scale. The folder tests work on the real file system below temporary folders and
 * swap environment variables for the length of a scope. The display tests install a headless
 * window system, or none, set up its answers, call the helpers and read back the result. That
 * window system is shared by the whole process, so each of these tests resets it at its end.
 */
#include "framework/utils.h"

#include "vstgui/headless_window_system.h"

#include "support/test_environment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace {

using vexora_test::scoped_env;

TEST(localize, picks_the_section_of_the_language)
{
    struct text {
        std::string bilingual;
        std::string english;
        std::string german;
    };
    // A group opens with a brace, a two-byte tag and a colon, and runs to the matching brace. Text
    // outside groups stays, including the spaces on both sides of a dropped group, which is why "c
    // e" has two. Tags are case-sensitive, so {EN: counts as some other language and vanishes.
    // When the outer brace is never matched, nothing is taken apart, not even the complete group
    // inside.
    const text table[] = {
        {"{en:Boost Skin Tones}{de:Haut\xc3\xb6ne Verst\xc3\xa4rken}", "Boost Skin Tones", "Haut\xc3\xb6ne Verst\xc3\xa4rken"},
        {"no groups at all", "no groups at all", "no groups at all"},
        {"a {en:b} c {de:d} e", "a b c  e", "a  c d e"},
        {"{en:only English}", "only English", ""},
        {"x{fr:Bonjour}y", "xy", "xy"},               // another tag vanishes in both
        {"{x} and {abc:d}", "{x} and {abc:d}", "{x} and {abc:d}"}, // no colon three bytes on: plain text
        {"{en}", "{en}", "{en}"},                      // too short to open a group
        {"{en:unclosed {de:x} tail", "{en:unclosed {de:x} tail", "{en:unclosed {de:x} tail"},
        {"{en:a {de:b} c}{de:d}", "a {de:b} c", "d"},  // nested groups are copied verbatim
        {"{en:{}}", "{}", ""},
        {"}{en:a}{", "}a{", "}{"},
        {"{EN:upper}", "", ""},
        {"", "", ""},
    };
    for (const text& t : table) {
        SCOPED_TRACE(t.bilingual);
        EXPECT_EQ(ov1::iutils::localize(0, t.bilingual), t.english);
        // Language 1 is German; any other number tried here, even a negative one, falls back to
        // English.
        EXPECT_EQ(ov1::iutils::localize(2, t.bilingual), t.english);
        EXPECT_EQ(ov1::iutils::localize(-1, t.bilingual), t.english);
        EXPECT_EQ(ov1::iutils::localize(1, t.bilingual), t.german);
        EXPECT_EQ(ov1::utils().localize(1, t.bilingual), t.german);
    }
}

TEST(utils, one_object_and_one_separator)
{
    EXPECT_EQ(&ov1::utils(), &ov1::utils());
    // The address is compared as well as the text, because the method hands out a reference to one
    // lasting string, not to a fresh copy.
    const std::string& separator = ov1::utils().path_separator();
    EXPECT_EQ(separator, "/");
    EXPECT_EQ(&ov1::utils().path_separator(), &separator);
}

TEST(utils, create_directory_is_true_only_when_it_made_the_folder)
{
    const std::string dir = vexora_test::make_temp_dir("mkdir");
    ov1::iutils& u = ov1::utils();
    EXPECT_TRUE(u.create_directory(dir + "/new"));
    EXPECT_TRUE(std::filesystem::is_directory(dir + "/new"));
    // An existing folder also answers false, so a caller cannot take false to mean that the folder
    // is absent.
    EXPECT_FALSE(u.create_directory(dir + "/new"));
    // Just the last level is created: with its parent missing the call fails, and the parent is
    // not made on the way.
    EXPECT_FALSE(u.create_directory(dir + "/missing/child"));
    EXPECT_FALSE(std::filesystem::exists(dir + "/missing"));
    EXPECT_FALSE(u.create_directory(""));
}

TEST(utils, list_directory_sorts_folders_from_files)
{
    const std::string dir = vexora_test::make_temp_dir("list");
    ov1::iutils& u = ov1::utils();
    // The stale entries show that a listing replaces what the lists held and does not append to
    // it.
    std::vector<std::string> folders = {"stale"};
    std::vector<std::string> files = {"stale"};
    ASSERT_TRUE(u.list_directory(dir, &folders, &files, false));
    // The file system returns entries in no particular order, so they are sorted before each
    // comparison.
    std::sort(folders.begin(), folders.end());
    EXPECT_EQ(folders, (std::vector<std::string>{".", ".."}));
    EXPECT_TRUE(files.empty());

    std::filesystem::create_directory(dir + "/sub");
    std::ofstream(dir + "/a.json") << "{}";
    std::ofstream(dir + "/.hidden") << "";
    // Links are followed to decide the kind, so a link to a folder lists as a folder. The dangling
    // one below has nothing to follow and lands among the files.
    std::filesystem::create_directory_symlink(dir + "/sub", dir + "/linked");
    std::filesystem::create_symlink(dir + "/nowhere", dir + "/dangling");
    // The last argument puts the directory and a separator in front of every name, including the
    // two dot entries.
    ASSERT_TRUE(u.list_directory(dir, &folders, &files, true));
    std::sort(folders.begin(), folders.end());
    std::sort(files.begin(), files.end());
    EXPECT_EQ(folders, (std::vector<std::string>{dir + "/.", dir + "/..", dir + "/linked", dir + "/sub"}));
    EXPECT_EQ(files, (std::vector<std::string>{dir + "/.hidden", dir + "/a.json", dir + "/dangling"}));

    // One list is enough; the other kind is dropped.
    files.clear();
    ASSERT_TRUE(u.list_directory(dir, nullptr, &files, false));
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{".hidden", "a.json", "dangling"}));

    // A missing folder or a file empties the given lists; no path or no list leaves them alone.
    EXPECT_FALSE(u.list_directory(dir + "/missing", &folders, &files, false));
    EXPECT_TRUE(folders.empty());
    EXPECT_TRUE(files.empty());
    EXPECT_FALSE(u.list_directory(dir + "/a.json", nullptr, &files, false));
    // Filled again because the failed calls above emptied it; only then can untouched be told from
    // emptied.
    files = {"kept"};
    EXPECT_FALSE(u.list_directory("", &folders, &files, false));
    EXPECT_FALSE(u.list_directory(dir, nullptr, nullptr, false));
    EXPECT_EQ(files, std::vector<std::string>{"kept"});
}

TEST(utils, app_data_is_the_makers_folder_in_the_users_data)
{
    const std::string dir = vexora_test::make_temp_dir("appdata");
    ov1::iutils& u = ov1::utils();
    {
        // The trailing slash must not be doubled in the result.
        scoped_env data("XDG_DATA_HOME", dir + "/data/");
        scoped_env home("HOME", dir + "/home");
        EXPECT_EQ(u.get_app_data_folder(), dir + "/data/Orvane");
        EXPECT_TRUE(std::filesystem::is_directory(dir + "/data/Orvane"));
        struct stat info;
        ASSERT_EQ(stat((dir + "/data").c_str(), &info), 0);
        // The mask drops the file type bits and leaves the permissions: everything for the owner,
        // nothing for group or others.
        EXPECT_EQ(info.st_mode & 0777, 0700u) << "a data folder we make is the user's alone";
        EXPECT_EQ(u.get_app_data_folder(), dir + "/data/Orvane") << "an existing folder is fine";
    }
    // An unset variable and a relative path are treated alike: both fall back to .local/share
    // below HOME, whose missing levels are created too.
    for (const std::optional<std::string>& data : {std::optional<std::string>(), std::optional<std::string>("rel")}) {
        scoped_env data_variable("XDG_DATA_HOME", data);
        scoped_env home("HOME", dir + "/home");
        EXPECT_EQ(u.get_app_data_folder(), dir + "/home/.local/share/Orvane");
        EXPECT_TRUE(std::filesystem::is_directory(dir + "/home/.local/share/Orvane"));
    }
    {
        // With neither variable set there is no base folder, and the empty string reports that.
        scoped_env data("XDG_DATA_HOME", std::nullopt);
        scoped_env home("HOME", std::nullopt);
        EXPECT_EQ(u.get_app_data_folder(), "");
    }
    {
        std::ofstream(dir + "/file") << "";
        // The path leads through a regular file, so the folder cannot be created and the answer is
        // empty instead of an unusable path.
        scoped_env data("XDG_DATA_HOME", dir + "/file/data");
        EXPECT_EQ(u.get_app_data_folder(), "");
    }
}

TEST(utils, without_a_display_questions_answer_no)
{
    window_system::install(nullptr);
    ov1::iutils& u = ov1::utils();
    vexora_test::capture_stream errors(std::cerr);
    // An empty last text makes the box a notice, which counts as accepted. With a text it is a
    // question, and one nobody can see must not be taken as agreement. Either way the title and
    // text go to the error stream.
    EXPECT_TRUE(u.message_box(nullptr, "Warning", "Something happened", ""));
    EXPECT_FALSE(u.message_box(nullptr, "Warning", "Overwrite?", "Cancel"));
    EXPECT_EQ(errors.text(), "Warning: Something happened\nWarning: Overwrite?\n");
    // Starting from 5 proves that the call writes zeros and does not merely leave the arguments
    // alone.
    int32_t width = 5;
    int32_t height = 5;
    u.get_monitor_size(nullptr, width, height);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, 0);
    EXPECT_EQ(u.get_dpi_scale(), 1.0);
    window_system::reset();
}

TEST(utils, the_dpi_scale_steps_up_to_2_then_down_to_quarters)
{
    struct case_ {
        double x_dpi, y_dpi;
        double scale;
    };
    // The ratio to 96 DPI goes up to the next of 1, 1.25, 1.5 and 2, so 168 / 96 = 1.75 becomes 2.
    // Beyond 2 it goes down to a quarter: 250 / 96 = 2.60 becomes 2.5. Anything below 1 counts as
    // 1. Neither axis decides alone: 96 x 144 gives 1.25, where the lower would give 1 and the
    // higher 1.5.
    const case_ cases[] = {{96, 96, 1},       {110, 110, 1.25}, {120, 120, 1.25}, {144, 144, 1.5},
                           {168, 168, 2},     {192, 192, 2},    {216, 216, 2.25}, {250, 250, 2.5},
                           {96, 144, 1.25},   {72, 72, 1},      {300, 300, 3},    {97, 96, 1.25}};
    auto& display = window_system::install_headless();
    for (const case_& c : cases) {
        display.set_dpi(c.x_dpi, c.y_dpi);
        EXPECT_EQ(ov1::utils().get_dpi_scale(), c.scale) << c.x_dpi << " x " << c.y_dpi;
    }
    // At 168 DPI an aware process would get 2, so the 1 below can only come from the awareness
    // setting.
    display.set_dpi(168, 168);
    display.set_dpi_aware(false);
    EXPECT_EQ(ov1::utils().get_dpi_scale(), 1.0) << "a process that is not DPI aware";
    EXPECT_EQ(ov1::dpi_scale_step(std::nan("")), 1.0);
    EXPECT_EQ(ov1::dpi_scale_step(-1), 1.0);
    // There is no tolerance around a step: a hair above 2 falls back to 2, while a hair above 1
    // already climbs to 1.25.
    EXPECT_EQ(ov1::dpi_scale_step(2.0000001), 2.0);
    EXPECT_EQ(ov1::dpi_scale_step(1.0000001), 1.25);
    window_system::reset();
}

TEST(utils, the_monitor_size_is_the_windows_monitor_or_the_primary_one)
{
    auto& display = window_system::install_headless();
    // Each rectangle is left, top, right, bottom. The second screen lies to the left of the
    // primary one, so its width is 0 - (-2560) = 2560.
    display.set_monitors({{0, 0, 1920, 1080}, {-2560, 0, 0, 1440}});
    window_system::window_spec spec;
    spec.client_width = 200;
    spec.client_height = 100;
    window_system::handle window = display.create_window(spec);
    display.place_window(window, -1000, 500);
    int32_t width = 0;
    int32_t height = 0;
    ov1::utils().get_monitor_size(nullptr, width, height);
    EXPECT_EQ(std::make_pair(width, height), std::make_pair(1920, 1080));
    ov1::utils().get_monitor_size(window, width, height);
    EXPECT_EQ(std::make_pair(width, height), std::make_pair(2560, 1440));
    display.place_window(window, 5000, 5000); // off every screen
    ov1::utils().get_monitor_size(window, width, height);
    EXPECT_EQ(std::make_pair(width, height), std::make_pair(1920, 1080));
    window_system::reset();
}

TEST(utils, message_boxes_show_their_own_texts_and_never_take_an_unasked_question_for_ok)
{
    auto& display = window_system::install_headless();
    ov1::iutils& u = ov1::utils();
    // A made-up handle that is only compared with the owner recorded for the box.
    window_system::handle owner = reinterpret_cast<window_system::handle>(0x42);
    EXPECT_TRUE(u.message_box(owner, "Vexora", "Error loading preset", ""));
    display.answer_message_box(false);
    EXPECT_FALSE(u.message_box(nullptr, "Vexora", "Preset exists already. Overwrite file?", "Cancel"));
    display.answer_message_box(true);
    EXPECT_TRUE(u.message_box(nullptr, "Vexora", "Soll das ausgew\xc3\xa4hlte Preset (a) gel\xc3\xb6scht werden?",
                              "Abbrechen"));
    ASSERT_EQ(display.boxes.size(), 3u);
    EXPECT_EQ(display.boxes[0].owner, owner);
    EXPECT_EQ(display.boxes[1].no_text, "Cancel");
    EXPECT_EQ(display.boxes[2].no_text, "Abbrechen") << "each question its own second text, whatever its length";
    EXPECT_EQ(display.boxes[2].text, "Soll das ausgew\xc3\xa4hlte Preset (a) gel\xc3\xb6scht werden?");

    // Text that is not UTF-8 cannot be shown: a question answers no, a notice yes, and no box appears.
    display.answer_message_box(true);
    EXPECT_FALSE(u.message_box(nullptr, "Vexora", "bad \xff byte", "Cancel"));
    // The second button's text is checked too: here a two-byte sequence breaks off after its first
    // byte.
    EXPECT_FALSE(u.message_box(nullptr, "Vexora", "Overwrite?", "Abbr\xc3"));
    EXPECT_FALSE(u.message_box(nullptr, "\xed\xa0\x80", "Overwrite?", "Cancel")) << "a surrogate";
    EXPECT_FALSE(u.message_box(nullptr, "Vexora", "\xc0\xaf", "Cancel")) << "an overlong form";
    EXPECT_TRUE(u.message_box(nullptr, "Vexora", "bad \xff byte", ""));
    EXPECT_EQ(display.boxes.size(), 3u);
    window_system::reset();
}

} // namespace
