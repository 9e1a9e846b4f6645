/*
 * Checks how images too large for memory are turned away: the message box, the guarded creation of
 * a QImage, the size check and the reading of files. Each box is answered by a responder that
 * records its contents, and the running count of boxes shows whether a step reported a problem or
 * stayed silent. A refused image comes back as a null image or an empty object, not as an
 * exception. File tests use JPEGs whose header claims a size, so no large file is needed.
 */
#include "ov/image_unified.h"
#include "ov/message_box.h"
#include "ov/out_of_memory.h"
#include "support/image_fixtures.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <QPushButton>

namespace {

struct box_record {
    int shown = 0;
    QString title, text;
    int icon = 0;
    int buttons = 0;
    int default_button = 0;
    // Starts as true, so the check for a box without a parent can pass only after a box has really
    // been recorded.
    bool has_parent = true;
};

// Answers boxes for as long as the object lives. The responder holds a pointer to this object, so
// it must stay in place, and the destructor removes the responder before the record is gone. A new
// box overwrites the texts of the last one; only the count adds up.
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
            // A box without a default button is recorded as 0, as there is no button to look up.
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
    // A new QImage has undefined contents, so each pixel is looked at to show that the memory was
    // cleared.
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
            EXPECT_EQ(image->pixel(x, y), 0u);
    // A size of 0 × 0 asks for an empty image, which is no failure and shows no box.
    EXPECT_TRUE(ov::make_qimage(QSize(0, 0), QImage::Format_ARGB32)->isNull());
    EXPECT_EQ(boxes.record.shown, 0);

    // Beyond what QImage will allocate: a null image and one box with the requested size.
    const auto huge = ov::make_qimage(QSize(2000000, 2000000), QImage::Format_ARGB32);
    EXPECT_TRUE(huge->isNull());
    EXPECT_EQ(boxes.record.shown, 1);
    // The space in front keeps a longer number that merely ends in the same digits from passing.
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
    // Without clearing, the pixels may hold anything, so only the size is checked.
    EXPECT_EQ(image->size(), QSize(7, 5));
    EXPECT_TRUE(ov::make_qimage(QSize(2000000, 2000000), QImage::Format_ARGB32, false)->isNull());
    EXPECT_EQ(boxes.record.shown, 1);
    EXPECT_TRUE(boxes.record.text.endsWith(" 2000000 2000000"));
}

TEST(out_of_memory, what_fits_in_memory)
{
    // The third value is the bytes per pixel; 0 leaves just the limit on the pixel count to
    // decide. 46340 × 46340 stays below 2147483647, while one more on each side would give
    // 2147488281. For 2147483647 × 2 the product itself no longer fits 32 bits, so it has to be
    // computed wider. Negative values are refused, not multiplied.
    struct row {
        int64_t width, height, bytes;
        bool fits;
    } rows[] = {
        {1000, 1000, 8, true},
        {0, 0, 4, true},
        {46340, 46340, 0, true},               // 2147395600 pixels: the most a count of 2^31 − 1 allows here
        {65500, 65500, 4, false},              // past 2^31 − 1 pixels, on any machine
        {2147483647, 2, 1, false},
        {1, 1, int64_t(1) << 62, false},       // more bytes than any machine has
        {-1, 10, 4, false},
        {10, 10, -4, false},
    };
    for (const row& r : rows)
        EXPECT_EQ(ov::image_fits_in_memory(r.width, r.height, r.bytes), r.fits)
            << r.width << " x " << r.height << " x " << r.bytes;
}

// Qt's readers would take gigabytes for a header that claims 65500 × 65500 pixels: the claimed size is refused
// with the box before decoding, on every road through Qt.
TEST(out_of_memory, qt_reader_refuses_a_claimed_size_it_cannot_hold)
{
    answer_boxes boxes;
    const QString dir = QString::fromStdString(vexora_test::make_temp_dir());
    vexora_test::write_file((dir + "/huge.jpg").toStdString(), vexora_test::jpeg_claiming(65500, 65500));
    // 65000 × 9000 are 585 million pixels, which the pixel count allows, but at 4 bytes each they
    // need 2340 million bytes, more than 2 GiB.
    vexora_test::write_file((dir + "/wide.jpg").toStdString(), vexora_test::jpeg_claiming(65000, 9000));
    vexora_test::write_file((dir + "/small.jpg").toStdString(), vexora_test::jpeg_claiming(8, 8));

    EXPECT_TRUE(ov::read_image_file(dir + "/huge.jpg").isNull());
    EXPECT_EQ(boxes.record.shown, 1);
    EXPECT_TRUE(boxes.record.text.endsWith(" 65500 65500"));
    // Within the pixel count but past what one QImage can hold (2 GiB).
    EXPECT_TRUE(ov::read_image_file(dir + "/wide.jpg").isNull());
    EXPECT_EQ(boxes.record.shown, 2);

    // Constructor and load function go through the same check, and each shows one box, which takes
    // the count from 2 to 4.
    const ov::image_simple<4> simple(dir + "/huge.jpg", false, {});
    EXPECT_EQ(simple.pixel_count, 0);
    ov::image_unified<ov::image_crossbreed> shown;
    EXPECT_FALSE(shown.load_with_exif(dir + "/huge.jpg", true, false, false));
    EXPECT_EQ(boxes.record.shown, 4);

    // A small claimed size is decoded as usual, so the refusals above come from the size and not
    // from the way the files were made.
    EXPECT_EQ(ov::read_image_file(dir + "/small.jpg").size(), QSize(8, 8));
    // A missing file also gives a null image, but it has nothing to do with memory and shows no
    // box.
    EXPECT_TRUE(ov::read_image_file(dir + "/none.jpg").isNull());
    EXPECT_EQ(boxes.record.shown, 4);
}
