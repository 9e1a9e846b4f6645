/*
 * Checks how the shell helpers hand an address to the desktop and choose the application data
 * folder. The opening tests put a recording or slow xdg-open in place, or a PATH without one, call
 * the helper, and then ask whether any child process remains. The folder test sets two environment
 * variables row by row and compares the returned path.
 */
#include "windows/shell.h"

#include "support/test_environment.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <thread>

namespace {

// True when this process has no child left, running or waiting to be reaped.
bool no_children_left()
{
    int status;
    // With WNOHANG, waitpid gives 0 while a child still runs and a pid when it reaps one, so only
    // -1 with ECHILD means none is left.
    return waitpid(-1, &status, WNOHANG) < 0 && errno == ECHILD;
}

TEST(windows_shell, the_address_reaches_xdg_open_whole_as_one_argument)
{
    vexora_test::fake_xdg_open opener;
    const std::string awkward = "https://www.orvane.example/a b?q=\"x\";rm -rf ~ $(id) `id` 'y'&z=|*\t\xc3\xa9";
    windows_shell::open_with_desktop("https://www.orvane.example/products/index.php?id=10&buy=1");
    windows_shell::open_with_desktop(awkward);
    // The expected record holds just the two addresses before this one, so an empty address must
    // start nothing.
    windows_shell::open_with_desktop("");
    EXPECT_EQ(opener.recorded(), (std::vector<std::vector<std::string>>{
                                     {"https://www.orvane.example/products/index.php?id=10&buy=1"}, {awkward}}));
    EXPECT_TRUE(no_children_left());
}

TEST(windows_shell, without_xdg_open_nothing_happens)
{
    vexora_test::scoped_env path("PATH", vexora_test::make_temp_dir("empty-path"));
    windows_shell::open_with_desktop("https://www.orvane.example/");
    EXPECT_TRUE(no_children_left());
}

TEST(windows_shell, a_handler_that_keeps_running_is_reaped_later)
{
    vexora_test::fake_xdg_open opener;
    const std::string script = std::filesystem::path(opener.calls()).parent_path() / "xdg-open";
    std::ofstream(script) << "#!/bin/sh\nsleep 2.5\n";
    const auto start = std::chrono::steady_clock::now();
    windows_shell::open_with_desktop("https://www.orvane.example/");
    // The script sleeps 2500 ms, so a call that waited for it to end could not come in under 2400.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2400)) << "the caller goes on";
    EXPECT_FALSE(no_children_left());
    // This pause is shorter than the script's sleep, so the final check also counts on the time
    // the first call took.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    windows_shell::open_with_desktop(""); // any later call reaps what has finished
    EXPECT_TRUE(no_children_left());
}

TEST(windows_shell, application_data_follows_the_environment)
{
    const std::string dir = vexora_test::make_temp_dir("shell-data");
    struct setting {
        std::optional<std::string> data, home;
        std::string expected;
    };
    const setting table[] = {
        {dir + "/xdg", dir + "/home", dir + "/xdg"},
        {dir + "/deep/er/xdg//", dir + "/home", dir + "/deep/er/xdg"},
        {std::string("relative"), dir + "/home", dir + "/home/.local/share"},
        {std::string(""), dir + "/home", dir + "/home/.local/share"},
        {std::nullopt, dir + "/home2", dir + "/home2/.local/share"},
        {std::nullopt, std::nullopt, ""},
        {std::nullopt, std::string(""), ""},
    };
    for (const setting& s : table) {
        vexora_test::scoped_env data("XDG_DATA_HOME", s.data);
        vexora_test::scoped_env home("HOME", s.home);
        EXPECT_EQ(windows_shell::application_data_folder(), s.expected);
        // Nothing in the test makes these folders, so the call has to create them, missing parents
        // included.
        if (!s.expected.empty()) {
            EXPECT_TRUE(std::filesystem::is_directory(s.expected));
        }
    }
}

} // namespace
