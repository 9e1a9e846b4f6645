#include "main_window_fixture.h"

#include "ov/graphics_view.h"
#include "ov/view_widget.h"

#include <QTest>

namespace {

using vexora_test::main_window_fixture;
using color_pick = main_window_fixture;

// A press on the main view during a pick hands the mean of the 5 × 5 screen pixels under it to the receiver,
// in unmapped colours, and ends the pick.
TEST_F(color_pick, a_press_delivers_the_colour_under_it)
{
    MainWindow& w = *window;
    // A display table that would change every colour: the pick must not see it.
    w.display_lut = make_display_lut();
    ASSERT_NE(w.display_lut, nullptr);
    for (int64_t i = 0; i < display_lut_entries; ++i)
        w.display_lut[size_t(i)] = 0xFF000000u | uint32_t(0xFFFFFF - i);
    show_picture(vexora_test::flat_picture(600, 500, qRgb(200, 100, 50)));
    w.clear_cone();
    w.update_image();

    std::vector<ov::pixel_argb> received;
    w.start_color_pick([&](ov::pixel_argb c) { received.push_back(c); }, false);
    EXPECT_EQ(w.pick_mode, 1);
    ov::graphics_view* view = w.image_area->view_widget->view;
    EXPECT_TRUE(view->show_magnifier);
    EXPECT_EQ(view->dragMode(), QGraphicsView::NoDrag);
    EXPECT_EQ(w.cursor().shape(), Qt::BitmapCursor) << "the pipette";

    const QPoint centre = view->viewport()->rect().center();
    QTest::mouseMove(view->viewport(), centre);
    QTest::mousePress(view->viewport(), Qt::LeftButton, Qt::NoModifier, centre);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0], ov::pixel_argb(200, 100, 50, 255));
    EXPECT_EQ(w.pick_mode, 0);
    EXPECT_FALSE(view->show_magnifier);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::NoModifier, centre);
    EXPECT_EQ(view->dragMode(), QGraphicsView::ScrollHandDrag);
    EXPECT_NE(w.cursor().shape(), Qt::BitmapCursor);

    // Without a pick a press delivers nothing; a pick without receiver ends without delivering.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, centre);
    EXPECT_EQ(received.size(), 1u);
    w.start_color_pick(nullptr, true);
    EXPECT_TRUE(w.image_area->eye_button->isChecked());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, centre);
    EXPECT_EQ(w.pick_mode, 0);
    EXPECT_FALSE(w.image_area->eye_button->isChecked());
}

// At the window's corner the square holds fewer pixels; the mean is over those grabbed.
TEST_F(color_pick, the_mean_at_the_window_edge)
{
    MainWindow& w = *window;
    w.picked_color = ov::pixel_argb(1, 2, 3, 4);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(0, 0), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&w, &press);
    const QImage corner = w.grab(QRect(0, 0, 3, 3)).toImage().convertToFormat(QImage::Format_ARGB32);
    uint32_t r = 0, g = 0, b = 0;
    for (int y = 0; y < corner.height(); ++y)
        for (int x = 0; x < corner.width(); ++x) {
            r += uint32_t(qRed(corner.pixel(x, y)));
            g += uint32_t(qGreen(corner.pixel(x, y)));
            b += uint32_t(qBlue(corner.pixel(x, y)));
        }
    const uint32_t n = uint32_t(corner.width() * corner.height());
    EXPECT_EQ(w.picked_color, ov::pixel_argb(uint8_t(r / n), uint8_t(g / n), uint8_t(b / n), 255));
}

} // namespace
