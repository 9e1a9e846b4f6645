#include "ov/icc_profile.h"
#include "ov/image_freeimage.h"

#include "support/image_fixtures.h"
#include "support/test_support.h"

#include <QFile>

#include <gtest/gtest.h>

#include <sstream>

using namespace vexora_test;

TEST(icc_profile, description_of_profiles)
{
    EXPECT_EQ(ov::icc_profile_description(nullptr), "");
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    EXPECT_EQ(ov::icc_profile_description(srgb), "sRGB built-in");
    cmsCloseProfile(srgb);

    // Text beyond Latin-1 survives the 32-bit wide characters of this platform.
    cmsHPROFILE profile = cmsCreate_sRGBProfile();
    cmsMLU* text = cmsMLUalloc(nullptr, 1);
    cmsMLUsetWide(text, "en", "US", L"Farbraum Ärger ☀");
    cmsWriteTag(profile, cmsSigProfileDescriptionTag, text);
    cmsMLUfree(text);
    EXPECT_EQ(ov::icc_profile_description(profile), QString::fromUtf8("Farbraum Ärger ☀"));
    cmsCloseProfile(profile);

    cmsHPROFILE bare = cmsCreateProfilePlaceholder(nullptr);
    EXPECT_EQ(ov::icc_profile_description(bare), "");
    cmsCloseProfile(bare);
}

// The compiled-in AdobeRGB (1998) profile: exiftool reads its description and Little CMS's calculator maps
// its primaries where the colour space puts them.
TEST(icc_profile, adobe_rgb_resource_is_a_valid_profile)
{
    cmsHPROFILE adobe = ov::load_adobe_rgb_profile();
    ASSERT_NE(adobe, nullptr);
    EXPECT_EQ(ov::icc_profile_description(adobe), "AdobeRGB (1998) compatible");
    EXPECT_EQ(cmsGetColorSpace(adobe), cmsSigRgbData);
    cmsCloseProfile(adobe);

    QFile file(":/data/icc/AdobeRGB1998.icc");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const std::string path = make_temp_dir() + "/adobe.icc";
    write_file(path, file.readAll().toStdString());
    std::string output;
    run_program({"/usr/bin/exiftool", "-s3", "-ICC_Profile:ProfileDescription", path}, &output);
    EXPECT_EQ(output, "AdobeRGB (1998) compatible\n");

    // Pure green of the wide space lies outside sRGB (red clipped below 0); white stays white; the xy of
    // the red primary is (0.64, 0.33).
    run_program({"/usr/bin/transicc", "-i", path, "-o", "*XYZ", "-t", "1", "-n"}, &output, "255 0 0\n255 255 255\n");
    double x1, y1, z1, x2, y2, z2;
    std::istringstream in(output);
    in >> x1 >> y1 >> z1 >> x2 >> y2 >> z2;
    EXPECT_NEAR(x2, 96.42, 0.1);
    EXPECT_NEAR(y2, 100.0, 0.1);
    EXPECT_NEAR(z2, 82.49, 0.1);
    // Chromatically adapted to D50 the red primary of AdobeRGB is x 0.6484, y 0.3309.
    EXPECT_NEAR(x1 / (x1 + y1 + z1), 0.6484, 0.002);
    EXPECT_NEAR(y1 / (x1 + y1 + z1), 0.3309, 0.002);
}

TEST(icc_profile, info_of_other_kinds)
{
    cmsHPROFILE adobe = ov::load_adobe_rgb_profile();
    ASSERT_NE(adobe, nullptr);
    EXPECT_EQ(ov::icc_profile_info(adobe, cmsInfoCopyright), "No copyright, use freely");
    EXPECT_EQ(ov::icc_profile_info(adobe, cmsInfoDescription), "AdobeRGB (1998) compatible");
    EXPECT_EQ(ov::icc_profile_info(adobe, cmsInfoManufacturer), "");
    EXPECT_EQ(ov::icc_profile_info(nullptr, cmsInfoCopyright), "");
    cmsCloseProfile(adobe);
}
