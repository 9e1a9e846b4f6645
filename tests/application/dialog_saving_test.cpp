/*
 * Builds a dialog_saving on a plain owner and checks what construction alone gives, without a call
 * to show(). Flags, sizes and label are read from the widgets, while the ground colour and the
 * drawn text are checked in a rendered image.
 */
#include "dialog_saving.h"

#include <QLabel>

#include <gtest/gtest.h>

TEST(dialog_saving, a_fixed_tool_window_without_buttons_that_shows_itself)
{
    QWidget owner;
    dialog_saving dialog(&owner);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.size(), QSize(285, 70));
    EXPECT_EQ(dialog.minimumSize(), QSize(285, 70));
    EXPECT_EQ(dialog.maximumSize(), QSize(285, 70));
    EXPECT_EQ(dialog.windowTitle(), "Saving...");
    // Qt::Tool shares bits with other window types, so the masked type is compared whole.
    EXPECT_EQ(dialog.windowFlags() & Qt::WindowType_Mask, Qt::Tool);
    EXPECT_TRUE(dialog.windowFlags() & Qt::WindowTitleHint);
    EXPECT_TRUE(dialog.windowFlags() & Qt::CustomizeWindowHint);
    EXPECT_FALSE(dialog.windowFlags() & (Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint));
    const QList<QLabel*> labels = dialog.findChildren<QLabel*>();
    ASSERT_EQ(labels.size(), 1);
    EXPECT_EQ(labels[0]->text(), "Saving... please wait...");
    EXPECT_EQ(labels[0]->alignment(), Qt::AlignCenter);

    // The text sits inside the margins (10 left and right, 10 above, 15 below), on the dark ground.
    EXPECT_EQ(labels[0]->mapTo(&dialog, QPoint(0, 0)), QPoint(10, 10));
    // What the margins leave: 285 - 10 - 10 = 265 wide and 70 - 10 - 15 = 45 high.
    EXPECT_EQ(labels[0]->size(), QSize(265, 45));
    const QImage shot = dialog.grab().toImage();
    EXPECT_EQ(QColor(shot.pixel(1, 1)), QColor(47, 47, 47));
    int text_pixels = 0;
    for (int y = 10; y < 55; ++y)
        for (int x = 10; x < 275; ++x)
            text_pixels += QColor(shot.pixel(x, y)) != QColor(47, 47, 47);
    EXPECT_GT(text_pixels, 50) << "the line of text is drawn";
}
