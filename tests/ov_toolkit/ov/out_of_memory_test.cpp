#include "ov/message_box.h"
#include "ov/out_of_memory.h"

#include <gtest/gtest.h>

#include <QPushButton>

namespace {

struct box_record {
    int shown = 0;
    QString title, text;
    int icon = 0;
    int buttons = 0;
    int default_button = 0;
    bool has_parent = true;
};

class answer_boxes {
public:
    answer_boxes()
    {
        ov::message_box::responder = [this](ov::message_box& box) {
            ++record.shown;
            record.title = box.windowTitle();
            record.text = box.text();
            record.icon = box.icon();
            record.buttons = int(box.standardButtons());
            record.default_button = box.defaultButton() != nullptr ? int(box.standardButton(box.defaultButton())) : 0;
            record.has_parent = box.parentWidget() != nullptr;
            return int(QMessageBox::Ok);
        };
    }
    ~answer_boxes() { ov::message_box::responder = nullptr; }
    box_record record;
};

} // namespace

TEST(out_of_memory, box_names_the_size)
{
    answer_boxes boxes;
    ov::report_out_of_memory(QSize(30000, 20000));
    EXPECT_EQ(boxes.record.shown, 1);
    EXPECT_EQ(boxes.record.icon, QMessageBox::Critical);
    EXPECT_EQ(boxes.record.buttons, int(QMessageBox::Ok));
    EXPECT_EQ(boxes.record.default_button, int(QMessageBox::Ok));
    EXPECT_FALSE(boxes.record.has_parent);
    EXPECT_EQ(boxes.record.title, "Out Of Memory while creating an image.");
    EXPECT_EQ(boxes.record.text, "There seems to be not enough usable memory.\nYou can work with smaller images or use a "
                                 "64-bit version of this program to avoid this problem. 30000 20000");
}

TEST(out_of_memory, make_qimage_clears_every_pixel_or_reports)
{
    answer_boxes boxes;
    const auto image = ov::make_qimage(QSize(7, 5), QImage::Format_ARGB32);
    ASSERT_FALSE(image->isNull());
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
            EXPECT_EQ(image->pixel(x, y), 0u);
    EXPECT_TRUE(ov::make_qimage(QSize(0, 0), QImage::Format_ARGB32)->isNull());
    EXPECT_EQ(boxes.record.shown, 0);

    // Beyond what QImage will allocate: a null image and one box with the requested size.
    const auto huge = ov::make_qimage(QSize(2000000, 2000000), QImage::Format_ARGB32);
    EXPECT_TRUE(huge->isNull());
    EXPECT_EQ(boxes.record.shown, 1);
    EXPECT_TRUE(boxes.record.text.endsWith(" 2000000 2000000"));

    // One side of 0 is still a request: the box shows, unlike the image constructors' check.
    EXPECT_TRUE(ov::make_qimage(QSize(0, 5), QImage::Format_ARGB32)->isNull());
    EXPECT_EQ(boxes.record.shown, 2);
    EXPECT_TRUE(boxes.record.text.endsWith(" 0 5"));
}

TEST(out_of_memory, an_image_made_without_clearing_still_reports)
{
    answer_boxes boxes;
    const auto image = ov::make_qimage(QSize(7, 5), QImage::Format_ARGB32, false);
    ASSERT_FALSE(image->isNull());
    EXPECT_EQ(image->size(), QSize(7, 5));
    EXPECT_TRUE(ov::make_qimage(QSize(2000000, 2000000), QImage::Format_ARGB32, false)->isNull());
    EXPECT_EQ(boxes.record.shown, 1);
    EXPECT_TRUE(boxes.record.text.endsWith(" 2000000 2000000"));
}
