// The filter host program as a user runs it: About, the editor in a real window on a picture of the user's, and
// the usage it prints for a command line it cannot take.
#include "host_program_fixture.h"

#include <gtest/gtest.h>

namespace {

using host_test::with_environment;

TEST(ps_host_program, about_shows_the_box_and_succeeds)
{
    std::string output, errors;
    EXPECT_EQ(vexora_test::run_program(
                  with_environment({"VEXORA_WINDOW_BACKEND=none"}, {VEXORA_PS_HOST, "about", VEXORA_8BF_MODULE}),
                  &output, {}, &errors),
              0);
    // Without a display the box's text goes to the standard error stream.
    EXPECT_EQ(errors, "Orvane - Vexora: Vexora v3.1.0.0\nHost name: ps\nHost version: v1.0.0.0\n");
    EXPECT_EQ(output, "");
}

// The preview's middle in the editor of a 1920 × 1080 screen (1728 × 923, the toolbar's column at the right).
constexpr int editor_width = 1728, editor_height = 923, preview_x = (1728 - 494) / 2, preview_y = 923 / 2;

TEST(ps_host_program, the_dialog_shows_the_picture_and_the_run_writes_what_it_left)
{
    const std::string dir = vexora_test::make_temp_dir("dialog");
    host_test::plain_picture(dir + "/in.png", 320, 240, 180, 60, 120);
    const host_test::dialog_result r = host_test::run_dialog(
        {VEXORA_PS_HOST, "run", VEXORA_8BF_MODULE, "--dialog", "--image", dir + "/in.png", "--output", dir + "/out.png"});
    ASSERT_EQ(r.width, editor_width) << "no editor was shown\n" << r.output;
    ASSERT_EQ(r.height, editor_height);
    EXPECT_EQ(r.exit_code, 0) << r.output;
    EXPECT_NE(r.output.find("run with the dialog: 0\n"), std::string::npos) << r.output;

    // The run wrote the picture through the look (more contrast): one colour, not the picture's.
    const std::vector<uint16_t> written = host_test::ffmpeg_read(dir + "/out.png", 8);
    ASSERT_EQ(written.size(), 320u * 240u * 3u);
    const uint16_t colour[3] = {written[0], written[1], written[2]};
    int other = 0;
    for (size_t i = 0; i < written.size(); ++i)
        other += written[i] != colour[i % 3];
    EXPECT_EQ(other, 0);
    EXPECT_NE(std::vector<uint16_t>(colour, colour + 3), (std::vector<uint16_t>{180, 60, 120}));

    // The editor's preview showed the same.
    const uint8_t* shown = r.rgb.data() + (size_t(preview_y) * editor_width + preview_x) * 3;
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(shown[c], colour[c], 2) << "channel " << c;
}

TEST(ps_host_program, a_command_line_it_cannot_take_gets_the_usage)
{
    const std::string usage =
        "usage: ps_host about MODULE\n"
        "       ps_host run MODULE [--16] [--alpha] [--selection 8|16] [--dialog]\n"
        "                   [--image FILE] [--preset FILE.json] [--output FILE]\n"
        "MODULE is a filter module (Vexora.8bf).\n"
        "  --16, --alpha       the built-in 64 x 48 document at 16 bits, with transparency\n"
        "  --selection 8|16    a selection of 8 or 16 bits over the document's left half\n"
        "  --dialog            open the plug-in's editor on the display; the run goes on when it is closed\n"
        "  --image FILE        the document: a PNG, TIFF or JPEG picture of 8 or 16 bits per channel, with\n"
        "                      transparency when it has it (in place of --16 and --alpha)\n"
        "  --preset FILE.json  a preset saved in the plug-in's editor, to run with (else the built-in look)\n"
        "  --output FILE       write the document as the run left it: .png, .tif or .jpg, at its depth\n"
        "Exit codes: 0 done, 1 failed, 2 usage, 3 not a filter module.\n";
    const std::vector<std::string> bad[] = {
        {},
        {"run"},
        {"show", "m"},
        {"about", "m", "--16"},
        {"run", "m", "--selection", "12"},
        {"run", "m", "--image"},
        {"run", "m", "--image", "a.png", "--16"},
        {"run", "m", "--alpha", "--image", "a.png"},
    };
    for (const auto& arguments : bad) {
        std::vector<std::string> argv = {VEXORA_PS_HOST};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        std::string output, errors;
        EXPECT_EQ(vexora_test::run_program(argv, &output, {}, &errors), 2) << ::testing::PrintToString(arguments);
        EXPECT_EQ(errors, usage);
        EXPECT_EQ(output, "");
    }
}

} // namespace
