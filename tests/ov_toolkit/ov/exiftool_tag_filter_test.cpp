// The filter that decides which of a source file's tags are written into a saved file.
#include "ov/exiftool.h"
#include "ov/exiftool_tag_names.h"
#include "ov/misc.h"

#include "ov_toolkit/ov/exiftool_test_support.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The seventeen names here are missing from the name table, as the first test proves, yet the
// filter must drop each of them. Their removal therefore has to come from a rule of its own and
// not from the table lookup.
const char* const look_tags[] = {"LookAmount",
                                 "LookGroup",
                                 "LookName",
                                 "LookParametersCameraProfile",
                                 "LookParametersConvertToGrayscale",
                                 "LookParametersLookTable",
                                 "LookParametersProcessVersion",
                                 "LookParametersToneCurvePV2012",
                                 "LookParametersToneCurvePV2012Blue",
                                 "LookParametersToneCurvePV2012Green",
                                 "LookParametersToneCurvePV2012Red",
                                 "LookParametersVersion",
                                 "LookSupportsAmount",
                                 "LookSupportsMonochrome",
                                 "LookSupportsOutputReferred",
                                 "LookUuid",
                                 "OverrideLookVignette"};
// These names are also absent from the table and also have to go. They describe how the source
// file stores its pixels and thumbnail, which need not be true of the file they would be copied
// into.
const char* const layout_tags[] = {"SamplesPerPixel", "Compression",     "RowsPerStrip",      "BitsPerSample",
                                   "ThumbnailLength", "ThumbnailOffset", "PhotoshopThumbnail"};
// The spelling test below multiplies by this list's length, 17, so a name added here must change
// that number too.
const char* const pseudo_tags[] = {"Directory",       "FileName",        "TestName",          "HardLink",
                                   "SymLink",         "Geotag",          "Geosync",           "Geotime",
                                   "FilePermissions", "FileUserID",      "FileGroupID",       "ZoneIdentifier",
                                   "XAttrQuarantine", "MDItemFSCreationDate", "MDItemFSLabel", "MDItemFinderComment",
                                   "MDItemUserTags"};

TEST(ExiftoolTagFilter, TableHasItsNamesInByteOrder)
{
    const auto names = ov::exiftool_tag_names();
    // A fatal check, because front() and back() on an empty table would be undefined.
    ASSERT_EQ(names.size(), 9844u);
    EXPECT_EQ(names.front(), "A100DataOffset");
    EXPECT_EQ(names.back(), "iTunTool");
    std::string joined;
    int upper_first = 0;
    for (size_t i = 0; i < names.size(); ++i) {
        if (i > 0) {
            // Strictly less, so a repeated name fails as well as a misplaced one. The binary
            // searches further down give meaningful answers only on a table in this order.
            EXPECT_LT(names[i - 1], names[i]) << "at " << i;
        }
        // The allowed characters leave out ':' and '#', so the table holds bare tag names without
        // group prefix or number suffix. The cast matters because isalnum() is undefined for a
        // negative char.
        for (char c : names[i])
            ASSERT_TRUE(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-') << names[i];
        upper_first += std::isupper(static_cast<unsigned char>(names[i][0])) ? 1 : 0;
        // The line feed makes the borders between names part of the hash: "ab", "c" and "a", "bc"
        // would otherwise join to the same text. Of the 173031 bytes, 9844 are these line feeds.
        joined.append(names[i]).append("\n");
    }
    // Two of the 9844 names do not start with a capital. One is "iTunTool", which sorts last
    // because lower-case letters follow capitals in byte order.
    EXPECT_EQ(upper_first, 9842);
    EXPECT_EQ(joined.size(), 173031u);
    // Pins every byte of the table: a changed, dropped or swapped name changes the hash.
    EXPECT_EQ(ov::murmur3_32(joined.data(), joined.size(), 0), 0x2064c875u);

    // The braces compile only because both arrays have 17 entries and their addresses thus share
    // one type. The shorter layout_tags needs the separate loop below.
    for (const auto* list : {&look_tags, &pseudo_tags})
        for (const char* name : *list)
            EXPECT_FALSE(std::binary_search(names.begin(), names.end(), std::string_view(name))) << name;
    for (const char* name : layout_tags)
        EXPECT_FALSE(std::binary_search(names.begin(), names.end(), std::string_view(name))) << name;
}

TEST(ExiftoolTagFilter, RemovesEveryListedNameAndKeepsTheRest)
{
    exif_tag_map listed;
    // A string_view need not end in a NUL, so the length is passed along with the pointer.
    for (std::string_view name : ov::exiftool_tag_names())
        listed.insert(QString::fromUtf8(name.data(), static_cast<int>(name.size())), "x");
    for (const char* name : look_tags)
        listed.insert(name, "x");
    for (const char* name : layout_tags)
        listed.insert(name, "x");
    listed.insert("FileName", "a.jpg");
    listed.insert("Directory", "/tmp");
    EXPECT_TRUE(ov::exiftool::filter_tags_for_writing(listed, false).isEmpty());
    EXPECT_TRUE(ov::exiftool::filter_tags_for_writing({}, false).isEmpty());

    // Near misses that must stay. "ExifToolVersion#" survives while the plain "ExifToolVersion"
    // added below goes, so the table is matched on the whole key. "HardLinks" and
    // "FileNameAsDelivered" only begin with a refused name.
    const exif_tag_map survivors{{"Orientation", "Rotate 90 CW"},
                                 {"Orientation#", "6"},
                                 {"ExifImageWidth", "640"},
                                 {"ExifImageHeight", "480"},
                                 {"FileModifyDate", "2024:01:02 03:04:05+00:00"},
                                 {"FileCreateDate", "2024:01:02 03:04:05+00:00"},
                                 {"Artist", "Someone"},
                                 {"ExifToolVersion#", "12.57"},
                                 {"FileNameAsDelivered", "a.jpg"},
                                 {"HardLinks", "2"}};
    for (bool keep_file_name : {false, true}) {
        exif_tag_map input = survivors;
        for (const char* name : {"ExifToolVersion", "FileSize", "FileType", "MIMEType", "FileAccessDate", "LookName",
                                 "Compression"})
            input.insert(name, "x");
        // The filter returns a new map; this copy shows that the caller's own map is left as it
        // was.
        const exif_tag_map before = input;
        EXPECT_EQ(ov::exiftool::filter_tags_for_writing(input, keep_file_name), survivors);
        EXPECT_EQ(input, before);
    }
}

TEST(ExiftoolTagFilter, FileSystemPseudoTagsNeverPassInAnySpelling)
{
    // ExifTool takes these names without regard to case, after a group prefix and with "#": each spelling
    // would still link, move, rename, change permissions or read a file of the source file's choosing.
    exif_tag_map input{{"Artist", "a"}};
    for (const char* name : pseudo_tags) {
        const QString n = QString::fromLatin1(name);
        // For "HardLink" the keys are HardLink, hardlink, HARDLINK, HardLink#, System:HardLink,
        // XMP-evil:HardLink# and File:hardlink.
        for (const QString& key : {n, n.toLower(), n.toUpper(), n + "#", "System:" + n, "XMP-evil:" + n + "#",
                                   "File:" + n.toLower()})
            input.insert(key, "/tmp/x");
    }
    // One harmless tag plus seven spellings of 17 names makes 120 keys. Were two spellings equal,
    // the map would be smaller and the test would cover less than it seems to.
    ASSERT_EQ(input.size(), 1 + 7 * 17);
    // Even with keep_file_name set, no spelling of "FileName" in this list comes through.
    for (bool keep_file_name : {false, true})
        EXPECT_EQ(ov::exiftool::filter_tags_for_writing(input, keep_file_name), (exif_tag_map{{"Artist", "a"}}))
            << "keep_file_name " << keep_file_name;
}

// A source file's XMP property named "All" would be written as "-All=…" and fill every writable tag of the
// saved file with its value; every group and spelling of it is refused, names merely containing it are not.
TEST(ExiftoolTagFilter, TheNameOfEveryTagNeverPasses)
{
    // "AllDates" begins with the refused name and "Wall" ends in it once case is ignored, so
    // matching a prefix or suffix of the key would wrongly drop them.
    exif_tag_map input{{"Artist", "a"}, {"AllDates", "2020:01:01 00:00:00"}, {"XMP-x:Wall", "w"}};
    const exif_tag_map kept = input;
    // The keys cover zero, one and two group prefixes. In "IFD0:XMP-dc:All" only the part after
    // the last colon is the refused name.
    for (const char* key : {"All", "all", "ALL", "All#", "XMP:All", "XMP-evil:all#", "EXIF:ALL", "All:All",
                            "IFD0:XMP-dc:All", "File:All#"})
        input.insert(QString::fromLatin1(key), "Hacked");
    for (bool keep_file_name : {false, true})
        EXPECT_EQ(ov::exiftool::filter_tags_for_writing(input, keep_file_name), kept);
}

} // namespace
