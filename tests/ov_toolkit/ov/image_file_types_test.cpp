/*
 * Pins the exact file-name patterns offered for raw and ordinary pictures, the save dialog's
 * filter string, and the suffix test that decides whether a name counts as raw. The lists are
 * compared whole and in order, so adding, dropping or moving a pattern means changing the
 * expectation here too.
 */
#include "ov/image_file_types.h"

#include <gtest/gtest.h>

TEST(image_file_types, lists_and_filters)
{
    const QStringList& raw = ov::raw_image_filters();
    EXPECT_EQ(raw, (QStringList{"*.3fr", "*.arw", "*.bay", "*.bmq", "*.cap", "*.cine", "*.cr2", "*.crw", "*.cs1",
                                "*.dc2", "*.dcr", "*.dng", "*.drf", "*.dsc", "*.erf", "*.fff", "*.hdr", "*.ia",
                                "*.iiq", "*.k25", "*.kc2", "*.kdc", "*.mdc", "*.mef", "*.mos", "*.mrw", "*.nef",
                                "*.nrw", "*.orf", "*.pef", "*.ptx", "*.pxn", "*.qtk", "*.raf", "*.raw", "*.rdc",
                                "*.rw2", "*.rwz", "*.sr2", "*.srf", "*.sti", "*.x3f"}));
    EXPECT_EQ(raw.size(), 42);
    // Two calls must yield the same object, so a caller may keep the reference instead of copying
    // the list.
    EXPECT_EQ(&raw, &ov::raw_image_filters());

    const QStringList& open = ov::open_image_filters();
    EXPECT_EQ(open, (QStringList{"*.png",  "*.jpg", "*.jpeg", "*.jif",  "*.jfif", "*.jfi",  "*.jpe",  "*.gif",
                                 "*.bmp",  "*.tif", "*.tiff", "*.psd",  "*.tga",  "*.targa", "*.jp2", "*.j2k",
                                 "*.j2c",  "*.ico", "*.hdr",  "*.cut",  "*.dds",  "*.exr",  "*.g3",   "*.iff",
                                 "*.lbm",  "*.jng", "*.jxr",  "*.wdp",  "*.hdp",  "*.koa",  "*.mng",  "*.pbm",
                                 "*.pcd",  "*.pcx", "*.pfm",  "*.pgm",  "*.pct",  "*.pict", "*.pic",  "*.ppm",
                                 "*.ras",  "*.sgi", "*.wap",  "*.wbmp", "*.wbm",  "*.webp", "*.xbm",  "*.xpm"}));
    EXPECT_EQ(open.size(), 48);
    EXPECT_EQ(&open, &ov::open_image_filters());

    // The flag governs only the PNG entry, which sits second when present; the other four keep
    // their order.
    EXPECT_EQ(ov::save_image_filters(true),
              "JPEG(*.jpg *.jpeg);;PNG(*.png);;TIFF(*.tif *.tiff);;Bitmap(*.bmp);;Tagra(*.tga *.tagra)");
    EXPECT_EQ(ov::save_image_filters(false), "JPEG(*.jpg *.jpeg);;TIFF(*.tif *.tiff);;Bitmap(*.bmp);;Tagra(*.tga *.tagra)");
}

TEST(image_file_types, raw_decision_by_suffix)
{
    struct name_case {
        const char* name;
        bool raw;
    };
    // Only the text after the last dot counts, in either case: "x.nef.jpg" is a jpg, "nef" has no
    // suffix, and the ".dng" of a folder does not make its png raw.
    for (const auto& c : {name_case{"/a/DSC_0001.NEF", true}, name_case{"x.nef.jpg", false}, name_case{"x.cr2", true},
                          name_case{"sky.hdr", true}, name_case{"Photo.Jpg", false}, name_case{"nef", false},
                          name_case{"/some.dng/picture.png", false}, name_case{"b.X3F", true}})
        EXPECT_EQ(ov::is_raw_file_name(c.name), c.raw) << c.name;
}
