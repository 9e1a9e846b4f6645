/*
 * Checks the table that maps each 24-bit RGB value to the colour sent to the screen. An entry's
 * index is the colour itself, and its value is an opaque ARGB pixel. Without a usable transform
 * the table must be the identity and a line must go to std::cerr; with one, it is compared with
 * transicc's output and with a single transform of the whole table. The stream captures are there
 * to check those lines.
 */
#include "display_lut.h"

#include "ov/image_freeimage.h"

#include "ov_toolkit/ov/stripe_test_support.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <QFile>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <vector>

namespace {

// Owns one transform and deletes it at the end of the scope, also when an ASSERT leaves the test
// early. Don't copy a holder: both would delete the same handle.
struct transform_holder {
    cmsHTRANSFORM handle = nullptr;
    ~transform_holder()
    {
        if (handle != nullptr)
            cmsDeleteTransform(handle);
    }
};

// An sRGB picture towards an AdobeRGB screen, 8-bit BGRA both ways; null when it cannot be made.
cmsHTRANSFORM srgb_to_adobe_rgb()
{
    cmsHPROFILE screen = ov::load_adobe_rgb_profile();
    if (screen == nullptr)
        return nullptr;
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    cmsHTRANSFORM transform = cmsCreateTransform(srgb, TYPE_BGRA_8, screen, TYPE_BGRA_8, INTENT_PERCEPTUAL, 0);
    // A finished transform no longer needs its profiles, so both can be closed before it is
    // returned.
    cmsCloseProfile(srgb);
    cmsCloseProfile(screen);
    return transform;
}

} // namespace

TEST(display_lut, without_a_transform_the_table_is_the_identity_and_says_so)
{
    std::vector<uint32_t> table(display_lut_entries, 0);
    vexora_test::capture_stream out(std::cout);
    vexora_test::capture_stream err(std::cerr);
    update_icc_lut(table.data(), nullptr);
    EXPECT_EQ(err.text(), "apply_icc_profile No icc_profile_transform\n");
    EXPECT_NE(out.text().find("update_icc_lut"), std::string::npos);
    // A step of 4099 changes the low and middle bytes at every sample while keeping the loop
    // short. Its last index is 16777207, so the final entry, 16777215, is checked separately.
    for (int64_t i = 0; i < display_lut_entries; i += 4099)
        ASSERT_EQ(table[size_t(i)], 0xFF000000u + uint32_t(i));
    EXPECT_EQ(table.back(), 0xFFFFFFFFu);
}

TEST(display_lut, a_transform_for_other_pixels_counts_as_none)
{
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    // This transform works on 8-byte pixels while a table entry has 4 bytes, so running it over
    // the table would go past the end. It has to be refused like a null handle.
    transform_holder sixteen{cmsCreateTransform(srgb, TYPE_RGBA_16, srgb, TYPE_RGBA_16, INTENT_PERCEPTUAL, 0)};
    cmsCloseProfile(srgb);
    std::vector<uint32_t> table(display_lut_entries, 0);
    vexora_test::capture_stream out(std::cout);
    vexora_test::capture_stream err(std::cerr);
    update_icc_lut(table.data(), sixteen.handle, "update_icc_lut_external");
    EXPECT_EQ(err.text(), "apply_icc_profile No icc_profile_transform\n");
    // The third argument is the name that shows up in the line on std::cout.
    EXPECT_NE(out.text().find("update_icc_lut_external"), std::string::npos);
    EXPECT_EQ(table[0x123456], 0xFF123456u);
}

// An sRGB picture on an AdobeRGB screen: the table holds what transicc makes of each colour, alpha untouched.
TEST(display_lut, entries_match_transicc_for_an_adobe_rgb_screen)
{
    const transform_holder to_screen{srgb_to_adobe_rgb()};
    ASSERT_NE(to_screen.handle, nullptr);

    std::vector<uint32_t> table(display_lut_entries, 0);
    {
        vexora_test::capture_stream out(std::cout);
        vexora_test::capture_stream err(std::cerr);
        update_icc_lut(table.data(), to_screen.handle);
        EXPECT_EQ(err.text(), "");
    }

    const std::string dir = vexora_test::make_temp_dir("display");
    QFile resource(":/data/icc/AdobeRGB1998.icc");
    ASSERT_TRUE(resource.open(QIODevice::ReadOnly));
    // transicc is a separate program and cannot read a Qt resource, so the profile is copied to
    // disk. The temporary stream closes at the end of this statement, which puts the whole file in
    // place before transicc starts.
    std::ofstream(dir + "/adobe.icc", std::ios::binary) << resource.readAll().toStdString();

    const uint32_t colours[] = {0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0x808080, 0xC8281E, 0x1EB43C,
                                0x4A5AE6, 0xF0C8A0, 0x102030, 0xFEFEFE};
    std::string input;
    // One line per colour in decimal, so 0xC8281E becomes "200 40 30". The results come back in
    // the same order and are read by a second loop over the same array.
    for (uint32_t c : colours)
        input += std::to_string(c >> 16) + " " + std::to_string(c >> 8 & 255) + " " + std::to_string(c & 255) + "\n";
    std::string output;
    // Intent 0 is perceptual, the same as in srgb_to_adobe_rgb(); another intent could give other
    // colours.
    ASSERT_EQ(vexora_test::run_program({"/usr/bin/transicc", "-i", "*sRGB", "-o", dir + "/adobe.icc", "-t", "0", "-s",
                                        "-n"},
                                       &output, input),
              0);
    std::istringstream expected(output);
    for (uint32_t c : colours) {
        double r, g, b;
        expected >> r >> g >> b;
        const uint32_t e = table[c];
        EXPECT_EQ(e >> 24, 0xFFu) << std::hex << c;
        // One step of difference is allowed for rounding to 8 bits.
        EXPECT_NEAR(double(e >> 16 & 255), r, 1.0) << std::hex << c;
        EXPECT_NEAR(double(e >> 8 & 255), g, 1.0) << std::hex << c;
        EXPECT_NEAR(double(e & 255), b, 1.0) << std::hex << c;
    }
    // Full sRGB red lies inside the AdobeRGB range, so its entry must change. This fails if the
    // table was left as the identity.
    EXPECT_NE(table[0xFF0000], 0xFFFF0000u);
}

// A screen profile of another colour space gives the loaded image no transform towards it: the table stays the
// identity and says why, as for a screen without profile.
TEST(display_lut, a_grey_screen_profile_leaves_the_colours_unmapped)
{
    ov::image_freeimage image(4, 4, ov::pixel_argb(0xFF102030u));
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    image.set_icc_profile(srgb);
    cmsCloseProfile(srgb);
    cmsToneCurve* gamma = cmsBuildGamma(nullptr, 2.2);
    cmsHPROFILE grey = cmsCreateGrayProfile(cmsD50_xyY(), gamma);
    cmsFreeToneCurve(gamma);
    std::vector<uint32_t> table(display_lut_entries, 0);
    {
        vexora_test::capture_stream out(std::cout);
        vexora_test::capture_stream err(std::cerr);
        image.set_target_profile(grey);
        update_icc_lut(table.data(), image.get_icc_profile_transform());
        // Searched for instead of compared whole, because set_target_profile() runs under the same
        // capture and may write lines of its own.
        EXPECT_NE(err.text().find("apply_icc_profile No icc_profile_transform\n"), std::string::npos);
    }
    cmsCloseProfile(grey);
    EXPECT_EQ(table[0xC8281E], 0xFFC8281Eu);
}

// The table is made in bands: whatever their number, the same bytes as one transform of the whole identity
// picture in place. The main window's tables are made only when a transform needs one, with those entries,
// and dropped again (with update_icc_lut's line) when none serves.
TEST(display_lut, bands_give_one_transform_of_the_identity_and_tables_come_and_go_with_transforms)
{
    const transform_holder to_screen{srgb_to_adobe_rgb()};
    ASSERT_NE(to_screen.handle, nullptr);
    std::vector<uint32_t> whole(display_lut_entries);
    // The reference: the identity is filled in first, then transformed in place as one picture of
    // display_lut_side rows, with 4 bytes per entry in the line stride. Little CMS leaves the
    // alpha byte alone without its copy-alpha flag, so the 0xFF from the identity stays.
    set_identity_display_lut(whole.data());
    cmsDoTransformLineStride(to_screen.handle, whole.data(), whole.data(), display_lut_side, display_lut_side,
                             display_lut_side * 4, display_lut_side * 4, 0, 0);

    vexora_test::capture_stream out(std::cout);
    std::vector<uint32_t> table(display_lut_entries);
    for (int count : vexora_test::stripe_counts()) {
        vexora_test::stripe_count_scope scope(count);
        // Zeroed for each count, so a band left out shows as zeros instead of passing on the
        // previous round's entries.
        std::fill(table.begin(), table.end(), 0u);
        update_icc_lut(table.data(), to_screen.handle);
        ASSERT_TRUE(table == whole) << count << " bands";
    }

    display_lut_table made;
    // Started only here, so the exact comparison below sees just the line from the first
    // update_display_lut() call.
    vexora_test::capture_stream err(std::cerr);
    update_display_lut(made, nullptr, "update_icc_lut");
    EXPECT_EQ(made, nullptr);
    EXPECT_EQ(err.text(), "apply_icc_profile No icc_profile_transform\n");
    update_display_lut(made, to_screen.handle, "update_icc_lut");
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(std::equal(whole.begin(), whole.end(), made.get()));
    update_display_lut(made, nullptr, "update_icc_lut");
    EXPECT_EQ(made, nullptr);
}
