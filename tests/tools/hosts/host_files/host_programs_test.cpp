// What both simulated host programs do with the files a user names: a picture rendered with a preset as ffmpeg
// renders it with the look's .cube, the other kind of module refused, files that are not regular never waited on.
#include "host_program_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

// Each is the start of a command line: program, command, module. Tests append their options to a
// copy, so both hosts go through the same cases and differ only in these three words.
const std::vector<std::string> ae_run = {VEXORA_AE_HOST, "run", VEXORA_AEX_MODULE};
const std::vector<std::string> ps_run = {VEXORA_PS_HOST, "run", VEXORA_8BF_MODULE};

TEST(host_programs, render_a_picture_with_a_preset_as_ffmpeg_applies_the_looks_cube)
{
    // Both hosts run at both depths, four renders in all; the trace names the host and depth,
    // since the comparison itself sits in the shared fixture.
    for (const auto& host : {ae_run, ps_run})
        for (const int depth : {8, 16}) {
            SCOPED_TRACE(host[0] + " " + std::to_string(depth));
            host_test::expect_rendered_as_ffmpeg_renders(host, depth);
        }
}

TEST(host_programs, refuse_the_other_kind_of_module_with_their_own_exit_code)
{
    // The expected text is compared whole, newline included, so a host that printed anything more
    // before or after the refusal would fail.
    const std::string filter = "load: " + std::string(VEXORA_8BF_MODULE) +
                               " is a filter module ('8BFM'), not an effect module ('eFKT'): run it with ps_host\n";
    const std::string effect = "load: " + std::string(VEXORA_AEX_MODULE) +
                               " is an effect module ('eFKT'), not a filter module ('8BFM'): run it with ae_host\n";
    const struct {
        std::vector<std::string> argv;
        std::string output;
    } cases[] = {
        {{VEXORA_AE_HOST, "about", VEXORA_8BF_MODULE}, filter},
        {{VEXORA_AE_HOST, "run", VEXORA_8BF_MODULE}, filter},
        {{VEXORA_AE_HOST, "dialog", VEXORA_8BF_MODULE}, filter},
        {{VEXORA_PS_HOST, "about", VEXORA_AEX_MODULE}, effect},
        {{VEXORA_PS_HOST, "run", VEXORA_AEX_MODULE, "--dialog"}, effect},
    };
    // Exit code 3 is kept for a module of the wrong kind; the other refusals tested here end with
    // 1. The window backend is set to none for every case because two of them ask for a dialog.
    for (const auto& c : cases) {
        std::string output;
        EXPECT_EQ(vexora_test::run_program(host_test::with_environment({"VEXORA_WINDOW_BACKEND=none"}, c.argv), &output),
                  3)
            << c.argv[1] << " " << c.argv[2];
        EXPECT_EQ(output, c.output);
    }
    // A file that is no module at all is a failure of its own.
    std::string output;
    // A plain text file has no kind to report, so it gets the general code 1. Only the start of
    // the message is looked for; the reason after the path is left open.
    EXPECT_EQ(vexora_test::run_program({VEXORA_PS_HOST, "about", "/etc/hostname"}, &output), 1);
    EXPECT_NE(output.find("load: /etc/hostname"), std::string::npos) << output;
}

TEST(host_programs, refuse_named_files_that_are_not_regular_without_waiting_on_them)
{
    const std::string dir = vexora_test::make_temp_dir("named");
    // Opening a FIFO for reading normally blocks until a writer comes, and none does here, so a
    // host that simply opened it would hang. /dev/zero never ends; reaching it through a link
    // shows that the type of the target counts.
    ASSERT_EQ(mkfifo((dir + "/fifo").c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", dir + "/zero");
    const struct {
        const char* option;
        const char* file;
        const char* says;
    } cases[] = {
        {"--image", "fifo", "image: "},
        {"--image", "zero", "image: "},
        {"--preset", "fifo", "preset: "},
        {"--preset", "zero", "preset: "},
    };
    for (const auto& host : {ae_run, ps_run})
        for (const auto& c : cases) {
            std::vector<std::string> argv = host;
            argv.insert(argv.end(), {c.option, dir + "/" + c.file});
            std::string output;
            EXPECT_EQ(vexora_test::run_program(argv, &output), 1) << host[0] << " " << c.option << " " << c.file;
            // The message joins the option's prefix, the path as given and the reason, for example
            // "image: ", then the directory and "/fifo", then ": not a regular file".
            EXPECT_NE(output.find(c.says + dir + "/" + c.file + ": not a regular file\n"), std::string::npos)
                << output;
        }
}

} // namespace
