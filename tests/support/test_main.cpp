// Each test process runs with its own HOME, XDG folders and registry root, so settings, presets and the
// registry store of one test never meet another's or the developer's own.
#include "support/test_support.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdlib>

// The offscreen platform plugin and fontconfig keep their objects until the process ends; FreeImage's writers
// leave their row buffers behind when a write fails part way (the full-disk tests make them fail).
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libqoffscreen.so\nleak:libfontconfig.so\nleak:FreeImage_SaveToHandle\n";
}

int main(int argc, char** argv)
{
    if (vexora_test::make_private_environment().empty())
        return 2;
    setenv("QT_QPA_PLATFORM", "offscreen", 1);

    int result;
    {
        QApplication app(argc, argv);
        ::testing::InitGoogleTest(&argc, argv);
        result = RUN_ALL_TESTS();
    }
    vexora_test::remove_private_environment();
    return result;
}
