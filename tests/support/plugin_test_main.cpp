// The plug-in side's test main: no Qt anywhere in the process, as in a host that loads our modules. Like the
// program's tests, each process has its own HOME, XDG folders and registry root.
#include "support/test_environment.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (vexora_test::make_private_environment().empty())
        return 2;
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    vexora_test::remove_private_environment();
    return result;
}
