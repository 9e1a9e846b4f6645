#include "ov/image_file_types.h"

#include <gtest/gtest.h>

TEST(image_file_types, lists_and_filters)
{
    const QStringList& raw = ov::raw_image_filters();
    ASSERT_EQ(raw.size(), 42);
    EXPECT_EQ(raw.front(), "*.3fr");
    EXPECT_EQ(raw[16], "*.hdr");
    EXPECT_EQ(raw.back(), "*.x3f");
    EXPECT_EQ(&raw, &ov::raw_image_filters());
    for (const QString& pattern : raw)
        EXPECT_EQ(pattern, pattern.toLower());

    const QStringList& open = ov::open_image_filters();
    ASSERT_EQ(open.size(), 48);
    EXPECT_EQ(open.front(), "*.png");
    EXPECT_EQ(open[42], "*.wap");
    EXPECT_EQ(open.back(), "*.xpm");
    EXPECT_EQ(&open, &ov::open_image_filters());
    EXPECT_TRUE(open.contains("*.hdr"));
    EXPECT_FALSE(open.contains("*.nef"));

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
    for (const auto& c : {name_case{"/a/DSC_0001.NEF", true}, name_case{"x.nef.jpg", false}, name_case{"x.cr2", true},
                          name_case{"sky.hdr", true}, name_case{"Photo.Jpg", false}, name_case{"nef", false},
                          name_case{"/some.dng/picture.png", false}, name_case{"b.X3F", true}})
        EXPECT_EQ(ov::is_raw_file_name(c.name), c.raw) << c.name;
}
