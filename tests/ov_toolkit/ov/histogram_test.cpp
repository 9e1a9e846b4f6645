/*
 * Checks the histogram's geometry for one fixed size, then renders the widget to an image twice,
 * without and with a paint hook, and compares single pixels and the painter state the hook
 * receives.
 */
#include "ov/histogram.h"

#include <QPainter>

#include <gtest/gtest.h>

namespace {

TEST(histogram, box_guides_and_hook_at_the_main_window_size)
{
    const QSize size(453, 70);
    // The box leaves 5 pixels at the left and bottom and 10 at the right. The centre guides follow
    // from it: 5 + 438 / 2 = 224 and 65 / 2 = 32.
    EXPECT_EQ(ov::histogram::box(size), QRect(5, 0, 438, 65));
    const ov::histogram::guides g = ov::histogram::guide_lines(size);
    EXPECT_EQ(g.y, 32);
    EXPECT_EQ(g.x[0], 224);
    EXPECT_EQ(g.x[1], 32);
    EXPECT_EQ(g.x[2], 407);

    ov::histogram h;
    h.setFixedSize(size);
    // Without a hook: the box fill with the guide lines over it.
    const QImage plain = h.grab().toImage();
    const QColor fill(36, 36, 36);
    EXPECT_EQ(QColor(plain.pixel(100, 50)), fill);
    for (int x : g.x)
        EXPECT_NE(QColor(plain.pixel(x, 50)), fill) << x;
    EXPECT_NE(QColor(plain.pixel(100, 32)), fill);
    EXPECT_EQ(QColor(plain.pixel(100, 40)), fill);

    QRect seen;
    QColor pen, brush;
    bool antialiased = false;
    // Copies the painter's state into locals, since the painter is only valid during the call.
    h.on_paint = [&](QPainter& p, QRect box) {
        seen = box;
        pen = p.pen().color();
        brush = p.brush().color();
        antialiased = p.testRenderHint(QPainter::Antialiasing);
        p.fillRect(box, Qt::red);
    };
    const QImage hooked = h.grab().toImage();
    EXPECT_EQ(seen, QRect(5, 0, 438, 65));
    EXPECT_EQ(pen, QColor(102, 102, 102, 128));
    EXPECT_EQ(brush, QColor(36, 36, 36, 255));
    EXPECT_TRUE(antialiased);
    EXPECT_EQ(QColor(hooked.pixel(224, 50)), QColor(Qt::red)); // nothing drawn after the hook
}

} // namespace
