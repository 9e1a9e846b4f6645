/*
 * Exercises a live view_widget through its public members: where buttons land, when a zoom is
 * reported, how an image is fitted, what the style sheet paints and where drops go. Most tests
 * show the widget before they measure it, since layout positions and viewport sizes are settled
 * only once the window is exposed. Reports are counted through signal spies and callback hooks
 * attached just before the step under test, so earlier activity does not count.
 */
#include "ov/view_widget.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <vector>

using namespace vexora_test;

namespace {

QImage solid(int w, int h, QRgb color)
{
    QImage picture(w, h, QImage::Format_ARGB32);
    picture.fill(color);
    return picture;
}

// The size is set before showing, so the first exposure already lays out at that size. A failed
// wait is recorded but does not stop the calling test.
void show(QWidget& widget, QSize size)
{
    widget.resize(size);
    widget.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&widget));
}

} // namespace

TEST(view_widget, add_button_without_a_row_says_so)
{
    ov::view_widget widget(nullptr, false);
    const int items = widget.layout->count();
    QPushButton button;
    capture_stream err(std::cerr);
    widget.add_button(&button, 1);
    EXPECT_EQ(err.text(), "This view_widget has buttons disabled... you can't do this.\n");
    EXPECT_EQ(widget.layout->count(), items);
    // A refused button gets no parent, so it still belongs to the caller.
    EXPECT_EQ(button.parentWidget(), nullptr);
    EXPECT_EQ(widget.left_part, nullptr);
}

TEST(view_widget, buttons_sit_left_centred_and_right_in_calling_order)
{
    ov::view_widget widget(nullptr, true);
    std::vector<QPushButton*> b;
    for (int i = 0; i < 6; ++i) {
        b.push_back(new QPushButton(QString::number(i)));
        // A fixed size makes the expected positions below plain sums of 23, 22, the margins and
        // the gaps.
        b.back()->setFixedSize(23, 22);
    }
    widget.add_button(b[0], 0);
    widget.add_button(b[1], 1);
    widget.add_button(b[2], 1);
    widget.add_button(b[3], 1);
    widget.add_button(b[4], 2);
    widget.add_button(b[5], 2);
    show(widget, QSize(600, 300));
    auto x = [&](int i) { return b[i]->mapTo(&widget, QPoint()).x(); };
    EXPECT_EQ(x(0), 14);
    EXPECT_LT(x(0) + 23, x(1));
    EXPECT_EQ(x(2), x(1) + 23 + 6);
    EXPECT_EQ(x(3), x(2) + 23 + 6);
    // The side groups differ in width, 23 on the left against 23 + 6 + 23 = 52 on the right, so
    // the middle group may sit off the exact centre; 40 pixels of tolerance allow for that.
    EXPECT_NEAR((x(1) + x(3) + 23) / 2, 300, 40) << "the middle group is centred";
    EXPECT_LT(x(3) + 23, x(4));
    EXPECT_EQ(x(5), x(4) + 23 + 6);
    EXPECT_EQ(x(5) + 23, 600 - 14);
    EXPECT_EQ(b[0]->mapTo(&widget, QPoint()).y(), 6);
    EXPECT_EQ(widget.view->mapTo(&widget, QPoint()).y(), 6 + 22 + 6);
}

TEST(view_widget, set_zoom_signals_only_a_new_scale)
{
    ov::view_widget widget(nullptr, false);
    QSignalSpy zoomed(widget.view, &ov::graphics_view::zoom_level_changed);
    // A new view already has scale 1, so this is no change.
    widget.set_zoom(1.0f);
    EXPECT_EQ(zoomed.count(), 0);
    widget.set_zoom(2.5f);
    ASSERT_EQ(zoomed.count(), 1);
    // 2.5 is exact in both float and double, so equality needs no tolerance.
    EXPECT_EQ(zoomed[0][0].toDouble(), 2.5);
    EXPECT_EQ(widget.get_zoom(), 2.5f);
    EXPECT_EQ(widget.view->transform().m22(), 2.5);
    widget.set_zoom(2.5f);
    EXPECT_EQ(zoomed.count(), 1);
}

TEST(view_widget, update_view_fits_the_image_and_reports_the_scale)
{
    ov::view_widget widget(nullptr, false);
    show(widget, QSize(300, 200));
    std::vector<float> reported;
    // Hooked up after showing, so reports caused by the first layout are not in the list.
    widget.view->on_zoom_changed = [&](float z) { reported.push_back(z); };

    // The widget's own empty image: nothing to fit, an empty scene rectangle, still a report.
    widget.update_view(true);
    EXPECT_EQ(widget.view->sceneRect(), QRectF());
    EXPECT_EQ(reported, std::vector<float>{1.0f});

    QImage picture = solid(600, 300, qRgb(200, 0, 0));
    widget.set_image(&picture, true);
    EXPECT_EQ(widget.view->sceneRect(), QRectF(0, 0, 600, 300));
    const double fitted = widget.view->transform().m11();
    // Width is the tighter side: 300 / 600 is 0.5 while 200 / 300 is about 0.67. The fit leaves a
    // small border, hence the tolerance.
    EXPECT_NEAR(fitted * 600, widget.view->viewport()->width(), 6);
    EXPECT_EQ(widget.view->transform().m22(), fitted);
    ASSERT_EQ(reported.size(), 2u);
    EXPECT_EQ(reported[1], float(fitted));
    // The picture fills the fitted view's width.
    const QImage shot = widget.view->viewport()->grab().toImage();
    EXPECT_EQ(shot.pixel(10, shot.height() / 2), qRgb(200, 0, 0));

    // A null image pointer makes the update do nothing.
    widget.item->set_image(nullptr);
    widget.update_view(true);
    EXPECT_EQ(reported.size(), 2u);
}

TEST(view_widget, update_view_always_fits_the_thumbnail)
{
    ov::view_widget widget(nullptr, false);
    ov::graphics_view_navigation thumbnail(widget.view, true);
    show(widget, QSize(300, 200));
    QImage picture = solid(800, 500, qRgb(0, 0, 200));
    widget.set_image(&picture, false);
    // Without fitting, the main view stays at scale 1, yet the thumbnail still scales the 800
    // pixels to its own width.
    widget.update_view(false);
    EXPECT_EQ(widget.view->transform().m11(), 1.0);
    EXPECT_EQ(widget.view->sceneRect(), QRectF(0, 0, 800, 500));
    EXPECT_EQ(thumbnail.sceneRect(), QRectF(0, 0, 800, 500));
    EXPECT_NEAR(thumbnail.transform().m11() * 800, thumbnail.viewport()->width(), 6);
}

TEST(view_widget, background_grey_fills_the_viewport)
{
    ov::view_widget widget(nullptr, false);
    EXPECT_EQ(widget.styleSheet(), "#view{border:none;background:rgb(0,0,0);}");
    // The fraction is cut off, not rounded: 64.9 gives 64.
    widget.set_background(64.9f);
    EXPECT_EQ(widget.styleSheet(), "#view{border:none;background:rgb(64,64,64);}");
    show(widget, QSize(200, 100));
    EXPECT_EQ(widget.view->viewport()->grab().toImage().pixel(100, 50), qRgb(64, 64, 64));
}

TEST(view_widget, scroll_bars_are_dark_and_eleven_pixels_wide)
{
    ov::view_widget widget(nullptr, false);
    QImage picture = solid(2000, 1500, qRgb(255, 255, 255));
    // At scale 1 the picture exceeds the 300 by 200 window both ways, so both scroll bars appear.
    widget.set_image(&picture, false);
    widget.update_view(false);
    show(widget, QSize(300, 200));
    QScrollBar* bar = widget.view->verticalScrollBar();
    ASSERT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->width(), 11);
    EXPECT_EQ(widget.view->horizontalScrollBar()->height(), 11);
    // The groove below the handle, which starts at the top.
    const QImage shot = bar->grab().toImage();
    EXPECT_EQ(shot.pixel(5, shot.height() - 3), qRgb(47, 47, 47));
    EXPECT_EQ(shot.pixel(5, 10), qRgb(0, 0, 0));
}

TEST(view_widget, drops_go_to_the_hook)
{
    ov::view_widget widget(nullptr, false);
    widget.setAcceptDrops(true);
    QMimeData data;
    data.setText("x");
    QDragEnterEvent enter(QPoint(1, 1), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // Cleared first, so that acceptance can only come from the widget's handler.
    enter.setAccepted(false);
    QCoreApplication::sendEvent(&widget, &enter);
    EXPECT_TRUE(enter.isAccepted());
    int dropped = 0;
    widget.on_drop = [&](QDropEvent*) { ++dropped; };
    QDropEvent drop(QPointF(1, 1), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &drop);
    EXPECT_EQ(dropped, 1);
}
