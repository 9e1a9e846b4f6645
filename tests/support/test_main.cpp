// Each test process runs with its own HOME, XDG folders and registry root, so settings, presets and the
// registry store of one test never meet another's or the developer's own.
#include "support/test_support.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace vexora_test {
std::string temp_root;
}

// Sanitizer defaults live in the binary, so test discovery and a test run by hand behave like ctest.
extern "C" const char* __asan_default_options()
{
    return "fast_unwind_on_malloc=0:detect_stack_use_after_return=1:allocator_may_return_null=1";
}
extern "C" const char* __ubsan_default_options()
{
    return "print_stacktrace=1:halt_on_error=1";
}
// The offscreen platform plugin and fontconfig keep their objects until the process ends.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libqoffscreen.so\nleak:libfontconfig.so\n";
}

int main(int argc, char** argv)
{
    char pattern[] = "/tmp/vexora-test-XXXXXX";
    const char* root = mkdtemp(pattern);
    if (root == nullptr)
        return 2;
    vexora_test::temp_root = root;
    const std::string r = root;
    for (const char* sub : {"/home", "/config", "/data", "/cache", "/runtime", "/registry"})
        std::filesystem::create_directories(r + sub);
    std::filesystem::permissions(r + "/runtime", std::filesystem::perms::owner_all);
    setenv("HOME", (r + "/home").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (r + "/config").c_str(), 1);
    setenv("XDG_DATA_HOME", (r + "/data").c_str(), 1);
    setenv("XDG_CACHE_HOME", (r + "/cache").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (r + "/runtime").c_str(), 1);
    setenv("VEXORA_REGISTRY_ROOT", (r + "/registry").c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);

    int result;
    {
        QApplication app(argc, argv);
        ::testing::InitGoogleTest(&argc, argv);
        result = RUN_ALL_TESTS();
    }
    std::error_code ignored;
    std::filesystem::remove_all(r, ignored);
    return result;
}
