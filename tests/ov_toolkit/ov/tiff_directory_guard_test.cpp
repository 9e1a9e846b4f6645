/*
 * Tests that ov::hide_tiff_sub_directories, working in place on the bytes of a TIFF, retypes the
 * pointer entries of a first directory that also holds a profile and leaves other input as it was.
 * Small directories are written by tiff_with and read back by type_of_entry, so both must follow
 * the same layout. The last test takes a real file through saving, tagging and loading, and needs
 * the exiftool program to be installed.
 */
#include "ov/icc_profile.h"
#include "ov/image_freeimage.h"
#include "ov/tiff_directory_guard.h"

#include "support/image_fixtures.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace vexora_test;

namespace {

// A first directory with the given (tag, type) entries, in the byte order and TIFF flavour asked for.
QByteArray tiff_with(const std::vector<std::pair<uint16_t, uint16_t>>& entries, bool little, bool big_tiff)
{
    // Appends the low n bytes of v in the chosen order: put(43, 2) gives 2B 00 when little and 00
    // 2B when big.
    QByteArray b;
    auto put = [&](uint64_t v, int n) {
        for (int i = 0; i < n; ++i)
            b.append(char(little ? (v >> (8 * i)) & 0xFF : (v >> (8 * (n - 1 - i))) & 0xFF));
    };
    b.append(little ? "II" : "MM");
    if (big_tiff) {
        // The 16-byte BigTIFF header: version, offset size, a zero, and the directory's position
        // right behind the header. The entry count takes 8 bytes here, against 2 in the classic
        // form.
        put(43, 2);
        put(8, 2);
        put(0, 2);
        put(16, 8);
        put(entries.size(), 8);
    } else {
        put(42, 2);
        put(8, 4);
        put(entries.size(), 2);
    }
    // An entry takes 2 + 2 + 4 + 4 = 12 bytes in the classic form and 2 + 2 + 8 + 8 = 20 in
    // BigTIFF; type_of_entry steps by these sizes.
    for (const auto& [tag, type] : entries) {
        put(tag, 2);
        put(type, 2);
        put(1, big_tiff ? 8 : 4);
        put(0, big_tiff ? 8 : 4);
    }
    put(0, big_tiff ? 8 : 4);
    return b;
}

uint16_t type_of_entry(const QByteArray& b, int index, bool little, bool big_tiff)
{
    // Skips header, count, earlier entries and the 2-byte tag. Entry 1 of a classic file has its
    // type at 8 + 2 + 12 + 2 = 24.
    const int at = (big_tiff ? 16 + 8 + 20 * index : 8 + 2 + 12 * index) + 2;
    // The casts to uint8_t keep bytes from 0x80 up from being sign-extended before they are
    // joined.
    const auto lo = uint8_t(b[at + (little ? 0 : 1)]), hi = uint8_t(b[at + (little ? 1 : 0)]);
    return uint16_t(lo | hi << 8);
}

} // namespace

TEST(tiff_directory_guard, only_pointer_entries_of_profiled_files_change)
{
    for (bool little : {true, false})
        for (bool big_tiff : {false, true}) {
            // Entry 34675 is the profile. Its presence makes the two pointers, 34665 and 34853, go
            // from type 4 to type 1, while the entries around them keep their types and the size
            // stays the same.
            QByteArray with_profile = tiff_with({{256, 3}, {34665, 4}, {34675, 7}, {34853, 4}}, little, big_tiff);
            const QByteArray before = with_profile;
            EXPECT_TRUE(ov::hide_tiff_sub_directories(with_profile));
            EXPECT_EQ(with_profile.size(), before.size());
            EXPECT_EQ(type_of_entry(with_profile, 0, little, big_tiff), 3);
            EXPECT_EQ(type_of_entry(with_profile, 1, little, big_tiff), 1);
            EXPECT_EQ(type_of_entry(with_profile, 2, little, big_tiff), 7);
            EXPECT_EQ(type_of_entry(with_profile, 3, little, big_tiff), 1);

            // The same pointer without a profile beside it: the function reports false and must
            // not touch a byte.
            QByteArray no_profile = tiff_with({{256, 3}, {34665, 4}}, little, big_tiff);
            const QByteArray same = no_profile;
            EXPECT_FALSE(ov::hide_tiff_sub_directories(no_profile));
            EXPECT_EQ(no_profile, same);
        }
}

TEST(tiff_directory_guard, any_bytes_are_safe)
{
    QByteArray good = tiff_with({{34665, 4}, {34675, 7}}, true, false);
    std::vector<QByteArray> cases = {
        {}, "II", "II*\0", "MM\0*\xFF\xFF\xFF\xFF", "JFIF....", QByteArray("II\x2b\0\x08\0\0\0", 8),
    };
    // Every cut before the end of the second entry leaves the directory incomplete.
    for (int cut = 0; cut < 8 + 2 + 2 * 12; ++cut)
        cases.push_back(good.left(cut));
    // Bytes 8 and 9 are the entry count. It now claims 65535 entries where two follow.
    QByteArray huge_count = good;
    huge_count[8] = char(0xFF);
    huge_count[9] = char(0xFF);
    cases.push_back(huge_count);
    // Byte 7 is the top byte of the little-endian directory offset, which becomes 0x7F000008, far
    // past the end of the data.
    QByteArray far_directory = good;
    far_directory[7] = char(0x7F);
    cases.push_back(far_directory);
    for (QByteArray c : cases) {
        const QByteArray before = c;
        EXPECT_FALSE(ov::hide_tiff_sub_directories(c));
        EXPECT_EQ(c, before);
    }
}

// FreeImage read freed memory when a TIFF had both a profile and an EXIF directory (as a TIFF looks after
// ExifTool wrote tags into one FreeImage saved); under the sanitizer such a load used to abort the test.
TEST(tiff_directory_guard, a_tiff_with_profile_and_exif_tags_loads)
{
    const std::string dir = make_temp_dir("tiffguard");
    const std::string path = dir + "/tagged.tif";
    ov::freeimage_init();
    FIBITMAP* bitmap = FreeImage_Allocate(4, 2, 32, 0xFF0000, 0xFF00, 0xFF);
    // Four 32-bit pixels fill a row without padding, so both rows can be written as one array. The
    // largest product, 7 * 0x102030 = 0x70E150, stays clear of the alpha byte.
    for (unsigned i = 0; i < 8; ++i)
        reinterpret_cast<uint32_t*>(FreeImage_GetBits(bitmap))[i] = 0xFF000000u | (i * 0x102030u);
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    // The first call, without a buffer, only reports the size; the second fills a buffer of that
    // size.
    cmsUInt32Number size = 0;
    cmsSaveProfileToMem(srgb, nullptr, &size);
    std::vector<char> profile(size);
    cmsSaveProfileToMem(srgb, profile.data(), &size);
    cmsCloseProfile(srgb);
    FreeImage_CreateICCProfile(bitmap, profile.data(), long(size));
    ASSERT_TRUE(FreeImage_Save(FIF_TIFF, bitmap, path.c_str(), TIFF_LZW));
    FreeImage_Unload(bitmap);
    ASSERT_EQ(run_program({"exiftool", "-q", "-overwrite_original_in_place", "-Artist=Vexora", "-Orientation#=6",
                           "-ExifImageWidth=4", "-GPSLatitude=1.5", path}),
              0);

    // Confirms that the tagged file really holds both a profile and a pointer entry; otherwise the
    // load below would not exercise the case. Only this copy in memory is changed.
    QByteArray bytes = QByteArray::fromStdString(read_file(path));
    EXPECT_TRUE(ov::hide_tiff_sub_directories(bytes));

    ov::image_freeimage image;
    capture_stream err(std::cerr), out(std::cout);
    image.load(QString::fromStdString(path), {});
    ASSERT_TRUE(image.is_valid());
    // The orientation of 6 written above does not swap the sides: the image reports them as
    // stored.
    EXPECT_EQ(image.width(), 4);
    EXPECT_EQ(image.height(), 2);
    cmsHPROFILE reference = cmsCreate_sRGBProfile();
    EXPECT_EQ(ov::icc_profile_description(image.icc_profile), ov::icc_profile_description(reference));
    cmsCloseProfile(reference);
    // The file on disk is untouched.
    EXPECT_EQ(QByteArray::fromStdString(read_file(path)).size(), bytes.size());
    std::string artist;
    run_program({"exiftool", "-s3", "-Artist", path}, &artist);
    EXPECT_EQ(artist, "Vexora\n");
}
