// The plug-in side's test main: no Qt anywhere in the process, as in a host that loads our modules. Like the
// program's tests, each process has its own HOME, XDG folders and registry root, and its windows live on the
// headless display, never on a real one.
#include "support/test_environment.h"

#include <gtest/gtest.h>

#include <cstdlib>

// Fontconfig (under the editor kit's text) keeps its objects until the process ends.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

int main(int argc, char** argv)
{
    if (vexora_test::make_private_environment().empty())
        return 2;
    setenv("VEXORA_WINDOW_BACKEND", "headless", 1);
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    vexora_test::remove_private_environment();
    return result;
}
