#include "ov/device_configuration.h"

#include "support/test_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>

#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>

namespace {

// The switch changes settings for the rest of the process, so each case runs in a process of its own.
void expect_in_child(const std::function<bool()>& check)
{
    std::cerr.flush();
    std::_Exit(check() ? 0 : 1);
}

bool uses_native_settings()
{
    return QSettings::defaultFormat() == QSettings::NativeFormat && QSettings().format() == QSettings::NativeFormat;
}

} // namespace

TEST(device_configuration, shared_file_becomes_the_settings)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    QCoreApplication::setOrganizationName("Orvane");
    QCoreApplication::setApplicationName("Vexora");
    const QString shared = QString::fromStdString(vexora_test::make_temp_dir("public"));

    // No variable, or no file under it: settings stay where they were.
    EXPECT_EXIT(expect_in_child([] {
                    unsetenv("PUBLIC");
                    ov::use_device_global_configuration();
                    return uses_native_settings();
                }),
                ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(expect_in_child([&] {
                    qputenv("PUBLIC", shared.toUtf8());
                    ov::use_device_global_configuration();
                    return uses_native_settings();
                }),
                ::testing::ExitedWithCode(0), "");

    const QString file = shared + "/Orvane/Vexora.ini";
    QDir().mkpath(shared + "/Orvane");
    {
        QFile ini(file);
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[General]\nlang=de\n");
    }
    // Both scopes point at the folder named by the variable itself, not at the organisation folder.
    EXPECT_EXIT(expect_in_child([&] {
                    qputenv("PUBLIC", shared.toUtf8());
                    ov::use_device_global_configuration();
                    QSettings settings;
                    QSettings system(QSettings::IniFormat, QSettings::SystemScope, "Orvane", "Vexora");
                    return QSettings::defaultFormat() == QSettings::IniFormat && settings.fileName() == file &&
                           settings.value("lang").toString() == "de" && system.fileName() == file;
                }),
                ::testing::ExitedWithCode(0), "Using device global configuration from '/[^']*/public0/Orvane/Vexora\\.ini'");
}
