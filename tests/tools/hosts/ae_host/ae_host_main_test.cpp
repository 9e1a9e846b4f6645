// The effect host program as a user runs it: the editor in a real window on a picture of the user's, the project
// written only where asked, and the usage it prints for a command line it cannot take.
#include "host_program_fixture.h"
#include "simulated_host.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

// The preview is sampled at x = 617, y = 461. In the tightly packed RGB shot that pixel starts at
// byte (461 · 1728 + 617) · 3 = 2391675, so the offset is right only while the window is exactly
// this wide.
constexpr int editor_width = 1728, editor_height = 923, preview_x = (1728 - 494) / 2, preview_y = 923 / 2;

// The same picture and preset go through the host twice, first by `run` and then by `dialog`, so
// any difference between the two written files comes from the editor session.
TEST(ae_host_program, the_dialog_shows_the_picture_and_writes_what_it_left)
{
    const std::string dir = vexora_test::make_temp_dir("dialog");
    const host_test::exported_look look = host_test::export_look(dir);
    host_test::plain_picture(dir + "/in.png", 320, 240, 180, 60, 120);
    // The frame rendered with the preset without the dialog, for comparison.
    std::string output;
    ASSERT_EQ(vexora_test::run_program({VEXORA_AE_HOST, "run", VEXORA_AEX_MODULE, "--image", dir + "/in.png",
                                        "--preset", look.preset, "--output", dir + "/run.png"},
                                       &output),
              0)
        << output;

    // Returns only after the window was closed and the program ended, so out.png can be read
    // straight away.
    const host_test::dialog_result r =
        host_test::run_dialog({VEXORA_AE_HOST, "dialog", VEXORA_AEX_MODULE, "--image", dir + "/in.png", "--preset",
                               look.preset, "--output", dir + "/out.png"});
    // The width stays 0 when no stable shot of a window was taken, and the shot is then empty.
    // Stopping here keeps the pixel lookup below from reading an empty buffer.
    ASSERT_EQ(r.width, editor_width) << "no editor was shown\n" << r.output;
    ASSERT_EQ(r.height, editor_height);
    EXPECT_EQ(r.exit_code, 0) << r.output;
    EXPECT_NE(r.output.find("dialog closed: 0, render again\n"), std::string::npos) << r.output;

    // Closed untouched, the editor leaves the preset's look: the frame as the run rendered it.
    const std::vector<uint16_t> written = host_test::ffmpeg_read(dir + "/out.png", 8);
    // Compared sample by sample without tolerance: opening and closing the editor must not change
    // the look even by one step.
    EXPECT_EQ(written, host_test::ffmpeg_read(dir + "/run.png", 8));
    // 230400 samples, three per pixel. This also makes sure that the first pixel, used twice
    // below, exists.
    ASSERT_EQ(written.size(), 320u * 240u * 3u);
    // If the preset had no effect, both files would equal the input and the comparison above would
    // pass without proving anything.
    EXPECT_NE(std::vector<uint16_t>(written.begin(), written.begin() + 3), (std::vector<uint16_t>{180, 60, 120}));

    // The preview showed it through the view's colour transform.
    const uint8_t* shown = r.rgb.data() + (size_t(preview_y) * editor_width + preview_x) * 3;
    // The picture has one colour, so the first written pixel stands for the one seen in the
    // preview. Its 8-bit value is scaled to 0 to 1, put through view_of and scaled back, with 2
    // steps allowed for rounding on the way.
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(shown[c], std::lround(ae_host::simulated_host::view_of(written[size_t(c)] / 255.0f) * 255), 2)
            << "channel " << c;
}

// Both runs start inside the same fresh directory by `env -C`, so a file written under a relative
// name would appear there.
TEST(ae_host_program, run_writes_a_project_only_where_asked)
{
    const std::string dir = vexora_test::make_temp_dir("cwd");
    std::string output;
    ASSERT_EQ(vexora_test::run_program({"env", "-C", dir, VEXORA_AE_HOST, "run", VEXORA_AEX_MODULE}, &output), 0)
        << output;
    EXPECT_NE(output.find("same frames after reload: yes\n"), std::string::npos) << output;
    // Has to be checked before the second run, which puts a file into this directory.
    EXPECT_TRUE(fs::is_empty(dir));

    ASSERT_EQ(vexora_test::run_program(
                  {"env", "-C", dir, VEXORA_AE_HOST, "run", VEXORA_AEX_MODULE, "--project", "kept.bin"}, &output),
              0)
        << output;
    // The directory was empty a moment ago, so its first entry comes from this run. The relative
    // name was resolved against the working directory.
    EXPECT_EQ(fs::directory_iterator(dir)->path().filename(), "kept.bin");
    std::vector<std::vector<uint8_t>> blocks;
    std::string error;
    // Read back with the host's own loader, which shows that the file is a complete project and
    // not merely present.
    EXPECT_TRUE(ae_host::simulated_host::load_project(dir + "/kept.bin", blocks, &error)) << error;
    EXPECT_EQ(blocks.size(), 1u);
}

TEST(ae_host_program, a_command_line_it_cannot_take_gets_the_usage)
{
    // Compared as a whole with the standard error text, so a changed word, space or line break in
    // the program's usage needs the same change here.
    const std::string usage =
        "usage: ae_host about MODULE\n"
        "       ae_host run MODULE [--premiere | --other-host] [--threads N] [--project FILE]\n"
        "                   [--image FILE] [--preset FILE.json] [--output FILE]\n"
        "       ae_host dialog MODULE [--premiere | --other-host] [--threads N]\n"
        "                   [--image FILE] [--preset FILE.json] [--output FILE]\n"
        "MODULE is an effect module (Vexora.aex).\n"
        "  --premiere          play Premiere Pro (else After Effects); --other-host: a host of neither kind\n"
        "  --threads N         render each frame on N threads (1 when not given)\n"
        "  --project FILE      save the project to FILE and load it back from there (else it stays in\n"
        "                      memory)\n"
        "  --image FILE        the frame: a PNG, TIFF or JPEG picture of 8 or 16 bits per channel (else a\n"
        "                      built-in 64 x 48 gradient, at 8 and at 16 bits)\n"
        "  --preset FILE.json  a preset saved in the plug-in's editor, to render with (else the built-in\n"
        "                      look)\n"
        "  --output FILE       write the frame as last rendered: .png, .tif or .jpg, at the frame's depth\n"
        "Exit codes: 0 done, 1 failed, 2 usage, 3 not an effect module.\n";
    // In turn: no command, no module, an unknown command, an option `about` does not take,
    // --project outside `run` (twice), an option without its value and an unknown option. The
    // module "m" is only a name, yet the expected code is 2 and not 3: the command line is judged
    // before the module.
    const std::vector<std::string> bad[] = {
        {},
        {"about"},
        {"show", "m"},
        {"about", "m", "--image", "a.png"},
        {"about", "m", "--project", "p.bin"},
        {"dialog", "m", "--project", "p.bin"},
        {"run", "m", "--threads"},
        {"run", "m", "--16"},
    };
    for (const auto& arguments : bad) {
        std::vector<std::string> argv = {VEXORA_AE_HOST};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        std::string output, errors;
        // EXPECT lets the remaining command lines run after a failure. Standard error is captured
        // apart from standard output, which must stay empty.
        EXPECT_EQ(vexora_test::run_program(argv, &output, {}, &errors), 2) << ::testing::PrintToString(arguments);
        EXPECT_EQ(errors, usage);
        EXPECT_EQ(output, "");
    }
}

} // namespace
