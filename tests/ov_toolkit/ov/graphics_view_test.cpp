/*
 * Drives the zoomable view, its navigation thumbnail and the image item with synthetic wheel,
 * mouse, key and drop events, then checks scale, scroll positions, hook calls and rendered pixels.
 * Nearly every view test builds a view_on_picture, which shows a real window, because painting and
 * coordinate mapping need a laid-out viewport. A picture whose colours encode position lets a
 * pixel read from the screen be traced back to its place in the image. Space and Shift are pressed
 * as key events, so the view finds them held just as in live use, and they must be released again
 * or they would leak into later steps. Hooks are plain callables that the tests fill with
 * recording lambdas, usually after the setup so that only the action under test is recorded.
 */
#include "ov/graphics_view.h"
#include "ov/view_widget.h"

#include "key_state/key_state.h"
#include "support/widget_events.h"

#include <gtest/gtest.h>

#include <QGraphicsScene>
#include <QMimeData>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <string>
#include <vector>

using namespace vexora_test;

namespace {

// Every pixel tells where it is: red is x, green is y (both modulo 256), blue 128.
QImage position_picture(int w, int h)
{
    // ARGB32 keeps the channels exactly, so colour comparisons need no tolerance. The encoding
    // repeats after 256 pixels: x = 300 gives red 44, the same as x = 44, so a test reading
    // colours has to stay inside one period or know which one it is in.
    QImage picture(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            picture.setPixel(x, y, qRgb(x & 255, y & 255, 128));
    return picture;
}

// The colour goes in with its alpha, so a test can pass qRgba to get a translucent or fully
// transparent picture; qRgb gives an opaque one.
QImage solid(int w, int h, QRgb color)
{
    QImage picture(w, h, QImage::Format_ARGB32);
    picture.fill(color);
    return picture;
}

// A shown 300×200 view on one scene item; the scene owns the item, the fixture the picture.
struct view_on_picture {
    explicit view_on_picture(QImage image, bool wheel_zoom = true, QSize size = QSize(300, 200))
        : picture(std::move(image)), view(&scene, wheel_zoom)
    {
        // The item gets the address of the fixture's picture, not a copy. Tests rely on this:
        // writing to v.picture later changes what the view shows.
        item = new ov::scene_image(&picture, nullptr);
        scene.addItem(item);
        // Without a frame the viewport starts at the view's own corner, so the positions sent to
        // the viewport and those read from the view agree.
        view.setFrameStyle(0);
        view.resize(size);
        view.show();
        // Grabs and mapping depend on the final layout, so the constructor waits for the window to
        // appear. EXPECT is used because ASSERT returns from the function, which a constructor
        // doesn't allow.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&view));
    }
    QWidget* port() { return view.viewport(); }
    QRgb pixel(QPoint at) { return port()->grab().toImage().pixel(at); }

    // The order of these members matters. Destruction runs backwards: the view goes first, then
    // the scene with the item, and last the picture the item points to. Initialisation needs the
    // same order, as the view takes the scene's address.
    QImage picture;
    QGraphicsScene scene;
    ov::graphics_view view;
    ov::scene_image* item;
};

// Holds Space through the real key filter for the lifetime of the object.
struct space_held {
    // The release sits in the destructor so that Space comes up even when an ASSERT leaves the
    // test early. The target must outlive this object, so it is declared after the view.
    explicit space_held(QWidget* target) : target(target) { QTest::keyPress(target, Qt::Key_Space); }
    ~space_held() { QTest::keyRelease(target, Qt::Key_Space); }
    QWidget* target;
};

} // namespace

// The expected factors follow 1 + delta / 600: 120 gives 1.2 and -480 gives 0.2. A result outside
// the usable range isn't cut to the nearest limit but replaced by a single notch: 6000 would give
// 11 and becomes 1.2, -600 would give 0 and becomes 0.8. Exactly 2.0, from 600, is still passed
// on.
TEST(graphics_view, space_wheel_reports_the_factor_and_never_zooms)
{
    view_on_picture v(position_picture(800, 600));
    std::vector<float> factors;
    v.view.on_space_wheel = [&](float f) { factors.push_back(f); };
    int zooms = 0;
    v.view.on_zoom_changed = [&](float) { ++zooms; };
    const int scroll_x = v.view.horizontalScrollBar()->value();
    {
        space_held space(&v.view);
        // Far beyond one notch the factor saturates at 1.2 / 0.8.
        for (int delta : {0, 120, -120, 6000, -600, -480, 600})
            send_wheel(v.port(), QPoint(100, 100), delta);
    }
    EXPECT_EQ(factors, (std::vector<float>{1.0f, 1.2f, 0.8f, 1.2f, 0.8f, float(1 - 480 / 600.0), 2.0f}));
    EXPECT_EQ(zooms, 0);
    EXPECT_EQ(v.view.transform(), QTransform());
    EXPECT_EQ(v.view.horizontalScrollBar()->value(), scroll_x);

    // Without the hook Space still keeps the view from zooming.
    v.view.on_space_wheel = nullptr;
    // The first hold ended with its block, so this is a fresh press. The hook is empty now, and
    // the transform must still stay at identity: Space alone blocks zooming, whether or not
    // somebody listens.
    space_held space(&v.view);
    send_wheel(v.port(), QPoint(100, 100), 120);
    EXPECT_EQ(v.view.transform(), QTransform());
}

TEST(graphics_view, wheel_zooms_about_the_mouse)
{
    for (const bool bars : {true, false}) {
        SCOPED_TRACE(bars ? "scroll bars shown" : "scroll bars off");
        view_on_picture v(position_picture(800, 600));
        // The centre's correction is made for the toolkit's 11-pixel scroll bars.
        ov::set_dark_scrollbars(&v.view);
        if (!bars) {
            v.view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            v.view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        }
        // Delivers the events that the style sheet and policy changes have queued, so the viewport
        // has its final width before it is measured: 289 with the vertical bar, 300 without.
        QCoreApplication::sendPostedEvents();
        ASSERT_EQ(v.port()->width(), 300 - (bars ? 11 : 0));
        // Starting in the middle of the scene leaves room to scroll in both directions. At an edge
        // the scroll bars would stop and the point under the mouse would have to drift.
        v.view.centerOn(400, 300);
        QSignalSpy signals_(&v.view, &ov::graphics_view::zoom_level_changed);
        std::vector<float> reported;
        v.view.on_zoom_changed = [&](float s) { reported.push_back(s); };
        for (const QPoint mouse : {QPoint(40, 30), QPoint(250, 170), QPoint(140, 90)}) {
            const QPointF before = v.view.mapToScene(mouse);
            send_wheel(v.port(), mouse, 120);
            const QPointF after = v.view.mapToScene(mouse);
            // The drift is measured in scene units, and multiplying by the scale turns it into
            // screen pixels. One pixel is allowed because scroll bars hold whole numbers, so the
            // correction can't be exact.
            EXPECT_LE(std::abs(after.x() - before.x()) * v.view.transform().m11(), 1.0) << mouse.x();
            EXPECT_LE(std::abs(after.y() - before.y()) * v.view.transform().m22(), 1.0) << mouse.y();
        }
        EXPECT_FLOAT_EQ(float(v.view.transform().m11()), 1.2f * 1.2f * 1.2f);
        EXPECT_EQ(reported.size(), 3u);
        EXPECT_EQ(signals_.count(), 0) << "steps inside the limits go through scale, not set_transform";
    }
}

TEST(graphics_view, wheel_delta_zero_reports_the_current_scale)
{
    view_on_picture v(position_picture(800, 600));
    v.view.set_transform(QTransform::fromScale(0.5, 0.5), false);
    std::vector<float> reported;
    v.view.on_zoom_changed = [&](float s) { reported.push_back(s); };
    send_wheel(v.port(), QPoint(50, 50), 0);
    EXPECT_EQ(reported, std::vector<float>{0.5f});
    EXPECT_EQ(v.view.transform().m11(), 0.5);
}

// The unclamped results are 9.0 × 1.2 = 10.8 and 0.011 × 0.8 = 0.0088, both just past a limit. The
// third case already sits at 10 and still has to announce the value once, so a listener hears
// about a step that changes nothing.
TEST(graphics_view, zoom_is_held_between_one_hundredth_and_ten)
{
    struct step {
        double start;
        int delta;
        double clamped;
    };
    for (const step s : {step{9.0, 120, 10.0}, step{0.011, -120, 0.01}, step{10.0, 6000, 10.0}}) {
        SCOPED_TRACE(s.start);
        view_on_picture v(position_picture(800, 600));
        v.view.set_transform(QTransform::fromScale(s.start, s.start), false);
        // The spy is attached after the starting scale is set; otherwise the signal from that call
        // would be counted too.
        QSignalSpy zoomed(&v.view, &ov::graphics_view::zoom_level_changed);
        float reported = 0;
        v.view.on_zoom_changed = [&](float z) { reported = z; };
        send_wheel(v.port(), QPoint(100, 100), s.delta);
        // Exact comparison is intended: the limit itself must be stored in both axes, not a
        // product that lands close to it.
        EXPECT_EQ(v.view.transform().m11(), s.clamped);
        EXPECT_EQ(v.view.transform().m22(), s.clamped);
        ASSERT_EQ(zoomed.count(), 1);
        EXPECT_EQ(zoomed[0][0].toDouble(), s.clamped);
        EXPECT_EQ(reported, float(s.clamped));
    }
}

// The signal depends on m11 alone. A pure translation leaves it at 1, so the first call is silent
// although the transform did change; scaling to 2 sends exactly one signal carrying the new value.
TEST(graphics_view, set_transform_signals_only_a_new_horizontal_scale)
{
    view_on_picture v(position_picture(800, 600));
    QSignalSpy zoomed(&v.view, &ov::graphics_view::zoom_level_changed);
    v.view.set_transform(QTransform::fromTranslate(5, 5), false);
    EXPECT_EQ(zoomed.count(), 0);
    v.view.set_transform(QTransform::fromScale(2, 2), true);
    ASSERT_EQ(zoomed.count(), 1);
    EXPECT_EQ(zoomed[0][0].toDouble(), 2.0);
}

TEST(graphics_view, wheel_off_ignores_the_wheel)
{
    view_on_picture v(position_picture(800, 600), false);
    int reported = 0;
    v.view.on_zoom_changed = [&](float) { ++reported; };
    // With zooming off the view could fall back to the usual wheel scrolling. Comparing the
    // vertical scroll bar shows that the event is swallowed instead of scrolling the picture.
    const int scroll_y = v.view.verticalScrollBar()->value();
    send_wheel(v.port(), QPoint(100, 100), -120);
    EXPECT_EQ(v.view.transform(), QTransform());
    EXPECT_EQ(v.view.verticalScrollBar()->value(), scroll_y);
    EXPECT_EQ(reported, 0);

    // Space still hands the step to its hook.
    float factor = 0;
    v.view.on_space_wheel = [&](float f) { factor = f; };
    space_held space(&v.view);
    send_wheel(v.port(), QPoint(100, 100), -120);
    EXPECT_EQ(factor, 0.8f);
}

// With Space held, a drag is handed to the hook in whole scene units with the sign reversed:
// moving right by one unit reports -1. Pixels that don't fill a unit aren't lost, because
// last_position advances only by the part that was reported, and the next move is measured from
// there.
TEST(graphics_view, space_drag_moves_whole_scene_units_and_carries_the_rest)
{
    view_on_picture v(position_picture(800, 600));
    v.view.setDragMode(QGraphicsView::ScrollHandDrag);
    v.view.set_transform(QTransform::fromScale(2, 2), false);
    v.view.centerOn(400, 300);
    const QPoint scroll(v.view.horizontalScrollBar()->value(), v.view.verticalScrollBar()->value());
    std::vector<QPoint> moved;
    v.view.on_space_drag = [&](int x, int y) { moved.emplace_back(x, y); };
    int activity = 0;
    v.view.on_mouse_activity = [&] { ++activity; };

    send_mouse(v.port(), QEvent::MouseButtonPress, QPoint(50, 50), Qt::LeftButton);
    // The press has already counted as activity. Clearing the counter lets the later check speak
    // for the Space moves alone.
    activity = 0;
    {
        space_held space(&v.view);
        // At scale 2 a 3-pixel move is one unit and one pixel left over, which the next pixel completes.
        send_mouse(v.port(), QEvent::MouseMove, QPoint(53, 50), Qt::NoButton, Qt::LeftButton);
        EXPECT_EQ(v.view.last_position, QPoint(52, 50));
        // From (52, 50) to (54, 45) is 2 pixels right and 5 up. At scale 2 that makes 1 unit and
        // -2 units, reported as (-1, 2), and last_position becomes (54, 46) with one vertical
        // pixel still owed.
        send_mouse(v.port(), QEvent::MouseMove, QPoint(54, 45), Qt::NoButton, Qt::LeftButton);
        // With Shift the motion is ten times finer: 20 pixels make one unit at scale 2.
        QTest::keyPress(&v.view, Qt::Key_Shift, Qt::ShiftModifier);
        // 21 pixels from x = 54 make one unit of 20 and leave 1, so x ends at 74. The owed
        // vertical pixel is far below a unit at this finer rate and stays owed, so y remains 46.
        send_mouse(v.port(), QEvent::MouseMove, QPoint(75, 45), Qt::NoButton, Qt::LeftButton);
        QTest::keyRelease(&v.view, Qt::Key_Shift);
    }
    EXPECT_EQ(moved, (std::vector<QPoint>{QPoint(-1, 0), QPoint(-1, 2), QPoint(-1, 0)}));
    EXPECT_EQ(v.view.last_position, QPoint(74, 46));
    EXPECT_EQ(activity, 0);
    EXPECT_EQ(QPoint(v.view.horizontalScrollBar()->value(), v.view.verticalScrollBar()->value()), scroll)
        << "no hand-drag scrolling while Space is held";

    // Without Space the same drag scrolls the view.
    send_mouse(v.port(), QEvent::MouseMove, QPoint(20, 20), Qt::NoButton, Qt::LeftButton);
    EXPECT_NE(QPoint(v.view.horizontalScrollBar()->value(), v.view.verticalScrollBar()->value()), scroll);
    EXPECT_EQ(activity, 1);
}

// The press comes before Space, so a hand drag is already under way when the key goes down. Even
// then, and with nobody taking the motion, the move mustn't scroll the view.
TEST(graphics_view, space_drag_without_hook_moves_nothing)
{
    view_on_picture v(position_picture(800, 600));
    v.view.setDragMode(QGraphicsView::ScrollHandDrag);
    v.view.centerOn(400, 300);
    const QPoint scroll(v.view.horizontalScrollBar()->value(), v.view.verticalScrollBar()->value());
    send_mouse(v.port(), QEvent::MouseButtonPress, QPoint(50, 50), Qt::LeftButton);
    space_held space(&v.view);
    send_mouse(v.port(), QEvent::MouseMove, QPoint(90, 80), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(QPoint(v.view.horizontalScrollBar()->value(), v.view.verticalScrollBar()->value()), scroll);
}

// The hook receives pass_on by reference, and clearing it keeps the move from the hand-drag code.
// The view's own bookkeeping goes on regardless: last_position still takes the new point, so later
// moves are measured correctly.
TEST(graphics_view, move_hook_can_stop_hand_drag_scrolling)
{
    view_on_picture v(position_picture(800, 600));
    v.view.setDragMode(QGraphicsView::ScrollHandDrag);
    v.view.centerOn(400, 300);
    const QPoint scroll(v.view.horizontalScrollBar()->value(), v.view.verticalScrollBar()->value());
    v.view.on_mouse_move = [](QMouseEvent*, bool& pass_on) { pass_on = false; };
    send_mouse(v.port(), QEvent::MouseButtonPress, QPoint(50, 50), Qt::LeftButton);
    send_mouse(v.port(), QEvent::MouseMove, QPoint(90, 80), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(QPoint(v.view.horizontalScrollBar()->value(), v.view.verticalScrollBar()->value()), scroll);
    EXPECT_EQ(v.view.last_position, QPoint(90, 80));
}

// The distance is the sum of both axes, not the straight line. (55, 54) is 5 + 4 = 9 and counts as
// a click; (55, 55) is 10 and doesn't, although the straight distance is only about 7. The other
// two cases test 9 and 10 along a single axis and in the negative direction.
TEST(graphics_view, click_needs_a_release_within_nine_pixels)
{
    struct release {
        QPoint at;
        bool click;
    };
    for (const release r : {release{QPoint(55, 54), true}, release{QPoint(55, 55), false},
                            release{QPoint(41, 50), true}, release{QPoint(50, 40), false}}) {
        view_on_picture v(position_picture(800, 600));
        int clicks = 0;
        v.view.on_click = [&](QMouseEvent*) { ++clicks; };
        send_mouse(v.port(), QEvent::MouseButtonPress, QPoint(50, 50), Qt::LeftButton);
        send_mouse(v.port(), QEvent::MouseButtonRelease, r.at, Qt::LeftButton, Qt::NoButton);
        EXPECT_EQ(clicks, r.click ? 1 : 0) << r.at.x() << "," << r.at.y();
    }
}

TEST(graphics_view, press_and_release_hooks_run_in_order_and_read_the_colour)
{
    view_on_picture v(position_picture(800, 600));
    std::vector<std::string> calls;
    v.view.on_right_button = [&](bool down) { calls.push_back(down ? "right down" : "right up"); };
    v.view.on_mouse_press = [&](QMouseEvent*) { calls.push_back("press"); };
    v.view.on_mouse_release = [&](QMouseEvent*) { calls.push_back("release"); };
    v.view.on_click = [&](QMouseEvent*) { calls.push_back("click"); };
    v.view.on_mouse_activity = [&] { calls.push_back("activity"); };

    // The view starts at the scene's top left corner at scale 1, so viewport and picture
    // coordinates coincide: (37, 21) reads as hex 25, 15, 80.
    send_mouse(v.port(), QEvent::MouseButtonPress, QPoint(37, 21), Qt::RightButton);
    EXPECT_EQ(v.view.color_under_mouse.argb(), 0xFF251580u) << "red 37, green 21, blue 128";
    EXPECT_EQ(v.view.press_position, QPoint(37, 21));
    send_mouse(v.port(), QEvent::MouseButtonRelease, QPoint(40, 22), Qt::RightButton, Qt::NoButton);
    EXPECT_EQ(v.view.color_under_mouse.argb(), 0xFF281680u);
    // The release is 3 + 1 = 4 pixels from the press, so a click follows. It comes after the
    // release hook and before the activity hook, and the button state is reported ahead of the
    // general press or release hook.
    EXPECT_EQ(calls, (std::vector<std::string>{"right down", "press", "activity", "right up", "release", "click",
                                               "activity"}));
}

TEST(graphics_view, colour_under_mouse_is_opaque_whatever_is_shown)
{
    view_on_picture v(solid(400, 300, qRgba(255, 0, 0, 255)));
    send_mouse(v.port(), QEvent::MouseButtonPress, QPoint(10, 10), Qt::LeftButton);
    EXPECT_EQ(v.view.color_under_mouse.argb(), 0xFFFF0000u);
    // The item points at this picture, so clearing it leaves only the background to be seen. Mode
    // 3 paints none of its own, so the colour read must be the style sheet's 10, 20, 30 with full
    // alpha, not the transparent pixel of the image.
    v.picture.fill(qRgba(0, 0, 0, 0));
    v.view.setStyleSheet("QGraphicsView{background:rgb(10,20,30);}");
    v.view.background_mode = 3;
    send_mouse(v.port(), QEvent::MouseMove, QPoint(12, 10), Qt::NoButton);
    EXPECT_EQ(v.view.color_under_mouse.argb(), 0xFF0A141Eu);
}

// A press seeds the history with its position, which is why (10, 10) is still the oldest entry
// after two moves. The patch is 5×5 pixels centred on the cursor: around (30, 14) it covers x 28
// to 32 and y 12 to 16. A new press clears the oldest entry, so points from an earlier stroke
// don't carry over.
TEST(graphics_view, moves_keep_a_cursor_history_and_a_patch)
{
    view_on_picture v(position_picture(800, 600));
    send_mouse(v.port(), QEvent::MouseButtonPress, QPoint(10, 10), Qt::LeftButton);
    send_mouse(v.port(), QEvent::MouseMove, QPoint(20, 12), Qt::NoButton, Qt::LeftButton);
    send_mouse(v.port(), QEvent::MouseMove, QPoint(30, 14), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(v.view.cursor_now, QPoint(30, 14));
    EXPECT_EQ(v.view.cursor_prev, QPoint(20, 12));
    EXPECT_EQ(v.view.cursor_prev2, QPoint(10, 10));
    const QImage patch = v.view.magnifier_patch.toImage();
    ASSERT_EQ(patch.size(), QSize(5, 5));
    EXPECT_EQ(patch.pixel(0, 0), qRgb(28, 12, 128));
    EXPECT_EQ(patch.pixel(4, 4), qRgb(32, 16, 128));
    send_mouse(v.port(), QEvent::MouseButtonPress, QPoint(31, 14), Qt::LeftButton);
    EXPECT_EQ(v.view.cursor_prev2, QPoint());
}

TEST(graphics_view, magnifier_box_ring_patch_and_grid)
{
    view_on_picture v(solid(800, 600, qRgb(0, 200, 0)));
    // A 2×1 patch: red then black. Its average red is 255 / 2, truncated.
    QImage patch(2, 1, QImage::Format_ARGB32);
    patch.setPixel(0, 0, qRgb(255, 0, 0));
    patch.setPixel(1, 0, qRgb(0, 0, 0));
    v.view.get_magnifier_pixmap = [&] { return QPixmap::fromImage(patch); };
    v.view.show_magnifier = true;

    struct place {
        QPoint cursor;
        QPoint box;
    };
    const int w = v.view.width();
    const int h = v.view.height();
    // The box normally sits 10 pixels right of and below the cursor. Once the cursor is within 109
    // pixels of an edge, it moves to 90 pixels before the cursor instead. The second place
    // triggers this on both axes: with a 300×200 view, the cursor at (191, 91) puts the box at
    // (101, 1). The third is one pixel short of the switch, so it keeps the normal offset.
    for (const place p : {place{QPoint(40, 30), QPoint(50, 40)},
                          place{QPoint(w - 109, h - 109), QPoint(w - 199, h - 199)},
                          place{QPoint(w - 110, 10), QPoint(w - 100, 20)}}) {
        SCOPED_TRACE(p.cursor.x());
        // Setting the cursor directly and grabbing avoids a mouse event, so only the drawing code
        // is being tested here.
        v.view.cursor_now = p.cursor;
        const QImage shot = v.port()->grab().toImage();
        const int bx = p.box.x();
        const int by = p.box.y();
        EXPECT_EQ(v.view.magnifier_color, QColor(127, 0, 0));
        EXPECT_EQ(shot.pixel(bx + 1, by + 37), qRgb(0, 0, 0)) << "the black box";
        EXPECT_EQ(shot.pixel(bx + 5, by + 37), qRgb(127, 0, 0)) << "the ring";
        // The patch is drawn 10 pixels inside the box as 5×5 cells of 11 pixels, 55 in total. The
        // 2×1 source is stretched over that, so the colours change about halfway, between the
        // samples at 15 and 50. Grid lines take the last pixel of a cell: 20 is 10 + 11 - 1, and
        // the next is 31.
        EXPECT_EQ(shot.pixel(bx + 15, by + 15), qRgb(255, 0, 0)) << "the patch's left half";
        EXPECT_EQ(shot.pixel(bx + 50, by + 15), qRgb(0, 0, 0)) << "the patch's right half";
        EXPECT_EQ(shot.pixel(bx + 19, by + 15), qRgb(255, 0, 0));
        EXPECT_EQ(shot.pixel(bx + 20, by + 15), qRgb(0, 0, 0)) << "a grid line";
        EXPECT_EQ(shot.pixel(bx + 15, by + 31), qRgb(0, 0, 0)) << "a grid line";
        EXPECT_EQ(shot.pixel(bx + 76, by + 37), qRgb(0, 200, 0)) << "outside the box";
        EXPECT_EQ(shot.pixel(bx - 2, by + 37), qRgb(0, 200, 0)) << "outside the box";
    }

    // A cursor outside the view draws no box.
    v.view.cursor_now = QPoint(-5, 30);
    const QImage outside = v.port()->grab().toImage();
    EXPECT_EQ(outside.pixel(5, 41), qRgb(0, 200, 0));
}

TEST(graphics_view, magnifier_follows_the_mouse_on_screen)
{
    view_on_picture v(solid(800, 600, qRgb(0, 200, 0)));
    v.view.get_magnifier_pixmap = [] {
        QPixmap red(5, 5);
        red.fill(QColor(255, 0, 0));
        return red;
    };
    v.view.show_magnifier = true;
    QScreen* screen = v.view.screen();
    // Reads the screen itself. A widget grab repaints everything and would hide a region that the
    // view forgot to update, such as the remains of the old box. Events are processed first so
    // that pending repaints have reached the window.
    auto on_screen = [&](QPoint at) {
        QCoreApplication::processEvents();
        return screen->grabWindow(v.view.window()->winId()).toImage().pixel(v.port()->mapTo(v.view.window(), at));
    };
    send_mouse(v.port(), QEvent::MouseMove, QPoint(20, 20), Qt::NoButton);
    // The point is 5 pixels inside the box, which is on the ring. The ring takes the patch's
    // average colour, and for a plain red patch that is red.
    EXPECT_EQ(on_screen(QPoint(20 + 10 + 5, 20 + 10 + 5)), qRgb(255, 0, 0));
    send_mouse(v.port(), QEvent::MouseMove, QPoint(150, 90), Qt::NoButton);
    EXPECT_EQ(on_screen(QPoint(150 + 10 + 5, 90 + 10 + 5)), qRgb(255, 0, 0));
    EXPECT_EQ(on_screen(QPoint(20 + 10 + 5, 20 + 10 + 5)), qRgb(0, 200, 0)) << "the old box is gone";
    // Leaving the view erases it.
    QCursor::setPos(v.view.mapToGlobal(QPoint(-20, -20)));
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&v.view, &leave);
    EXPECT_EQ(on_screen(QPoint(150 + 10 + 5, 90 + 10 + 5)), qRgb(0, 200, 0));
}

TEST(graphics_view, magnifier_shows_its_own_grab_without_a_source)
{
    view_on_picture v(position_picture(800, 600));
    v.view.show_magnifier = true;
    send_mouse(v.port(), QEvent::MouseMove, QPoint(30, 20), Qt::NoButton);
    const QImage shot = v.port()->grab().toImage();
    // Cell (1, 2) of the 5×5 patch is the picture's pixel (29, 20), 11 screen pixels a cell.
    EXPECT_EQ(shot.pixel(40 + 10 + 11 + 5, 30 + 10 + 22 + 5), qRgb(29, 20, 128));
    // The ring colour is the mean of the 5×5 pixels: x runs from 28 to 32 and y from 18 to 22,
    // giving 30 and 20, the colour of the centre pixel.
    EXPECT_EQ(v.view.magnifier_color, QColor(30, 20, 128));
}

TEST(graphics_view, background_lies_under_the_content_only)
{
    QImage transparent(100, 80, QImage::Format_ARGB32);
    transparent.fill(Qt::transparent);
    view_on_picture v(transparent);
    v.view.setStyleSheet("QGraphicsView{background:rgb(64,64,64);}");
    QImage checker(2, 2, QImage::Format_ARGB32);
    checker.fill(qRgb(200, 0, 0));
    checker.setPixel(1, 0, qRgb(0, 0, 200));
    checker.setPixel(0, 1, qRgb(0, 0, 200));
    v.view.background_texture = checker;
    // The content sits in the middle of the larger viewport.
    const QRect content = v.view.mapFromScene(QRectF(0, 0, 100, 80)).boundingRect();
    struct mode {
        uint8_t value;
        QRgb even, odd;
    };
    for (const mode m : {mode{0, qRgb(200, 0, 0), qRgb(0, 0, 200)}, mode{1, qRgb(255, 255, 255), qRgb(255, 255, 255)},
                         mode{2, qRgb(0, 0, 0), qRgb(0, 0, 0)}, mode{7, qRgb(64, 64, 64), qRgb(64, 64, 64)}}) {
        SCOPED_TRACE(int(m.value));
        v.view.background_mode = m.value;
        const QImage shot = v.port()->grab().toImage();
        const QPoint inside = content.center();
        const QPoint neighbour = inside + QPoint(1, 0);
        EXPECT_EQ(shot.pixel(inside), (inside.x() + inside.y()) % 2 == 0 ? m.even : m.odd);
        EXPECT_EQ(shot.pixel(neighbour), (neighbour.x() + neighbour.y()) % 2 == 0 ? m.even : m.odd);
        EXPECT_EQ(shot.pixel(content.topLeft() + QPoint(1, 1)) != qRgb(64, 64, 64), m.value != 7);
        EXPECT_EQ(shot.pixel(content.topLeft() - QPoint(1, 1)), qRgb(64, 64, 64));
        EXPECT_EQ(shot.pixel(content.bottomRight() + QPoint(1, 1)), qRgb(64, 64, 64));
    }

    // The content rectangle hook replaces the items' bounds.
    v.view.background_mode = 1;
    // The hook's rectangle is in scene units. With 10×10, the point 5 pixels in is still white,
    // while the one 20 pixels in, though over the item, falls back to the style sheet colour.
    v.view.get_content_rect = [] { return QRectF(0, 0, 10, 10); };
    const QImage shot = v.port()->grab().toImage();
    EXPECT_EQ(shot.pixel(content.topLeft() + QPoint(5, 5)), qRgb(255, 255, 255));
    EXPECT_EQ(shot.pixel(content.topLeft() + QPoint(20, 20)), qRgb(64, 64, 64));
}

TEST(graphics_view, overlay_and_paint_hooks_layer_around_the_scene)
{
    // The item covers the left half of the view and is transparent in its top rows.
    QImage picture = solid(150, 200, qRgb(0, 0, 255));
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 150; ++x)
            picture.setPixel(x, y, qRgba(0, 0, 0, 0));
    view_on_picture v(picture);
    v.view.background_mode = 7;
    v.view.setStyleSheet("QGraphicsView{background:rgb(64,64,64);}");
    // A scene the size of the view gives the item a fixed place in the left half. Otherwise the
    // scene would shrink to the item and be centred.
    v.view.setSceneRect(0, 0, 300, 200);
    v.view.centerOn(150, 100);
    QImage overlay = solid(300, 200, qRgb(0, 255, 0));
    v.view.overlay_image = &overlay;
    // The two hooks paint where they can be told apart: a red strip in the top 5 rows, which must
    // vanish under the overlay, and a yellow square at the bottom left, which must cover the item.
    // From bottom to top the order is paint_before, overlay, items, paint_after.
    v.view.paint_before = [](QPainter& p) { p.fillRect(0, 0, 300, 5, QColor(255, 0, 0)); };
    v.view.paint_after = [](QPainter& p) { p.fillRect(0, 190, 10, 10, QColor(255, 255, 0)); };
    const QImage shot = v.port()->grab().toImage();
    const QPoint item_origin = v.view.mapFromScene(QPointF(0, 0));
    EXPECT_EQ(shot.pixel(item_origin + QPoint(5, 10)), qRgb(0, 255, 0)) << "overlay under the transparent rows";
    EXPECT_EQ(shot.pixel(item_origin + QPoint(5, 2)), qRgb(0, 255, 0)) << "the overlay covers paint_before";
    EXPECT_EQ(shot.pixel(item_origin + QPoint(5, 50)), qRgb(0, 0, 255)) << "items over the overlay";
    EXPECT_EQ(shot.pixel(item_origin + QPoint(5, 195)), qRgb(255, 255, 0)) << "paint_after over the items";
}

TEST(graphics_view, drops_go_to_the_hook_when_set)
{
    view_on_picture v(position_picture(100, 100));
    QMimeData data;
    data.setText("x");
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // The events start out refused, so an accepted flag afterwards can only come from the
    // handlers. Enter and move both have to accept, because a real drag delivers no drop to a
    // widget that refused it.
    enter.setAccepted(false);
    int dropped = 0;
    v.view.on_drop = [&](QDropEvent*) { ++dropped; };
    QCoreApplication::sendEvent(v.port(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDragMoveEvent move(QPoint(12, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    move.setAccepted(false);
    QCoreApplication::sendEvent(v.port(), &move);
    EXPECT_TRUE(move.isAccepted()) << "a scene without drop targets would refuse the drop";
    QDropEvent drop(QPointF(12, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(v.port(), &drop);
    EXPECT_EQ(dropped, 1);
}

// A missing picture gives a 1×1 rectangle, while an existing but empty one gives 0×0. The scale
// and offset affect only the drawing, and painted_rect already holds the picture's size before the
// first paint.
TEST(scene_image, bounds_and_painting)
{
    ov::scene_image none(nullptr, nullptr);
    EXPECT_EQ(none.boundingRect(), QRectF(0, 0, 1, 1));
    QImage empty;
    ov::scene_image blank(&empty, nullptr);
    EXPECT_EQ(blank.boundingRect(), QRectF(0, 0, 0, 0));

    QImage picture = solid(4, 2, qRgb(255, 0, 0));
    QImage background = solid(1, 1, qRgb(0, 0, 255));
    ov::scene_image item(&picture, &background);
    EXPECT_EQ(item.boundingRect(), QRectF(0, 0, 4, 2));
    EXPECT_EQ(item.painted_rect, QRectF(0, 0, 4, 2));
    item.scale = 0.5f;
    item.offset_x = 1;
    QImage canvas = solid(8, 4, qRgb(0, 0, 0));
    {
        QPainter painter(&canvas);
        item.paint(&painter, nullptr, nullptr);
    }
    // The background is stretched over the image's rectangle; the image drawn at its offset and scale.
    EXPECT_EQ(canvas.pixel(0, 0), qRgb(0, 0, 255));
    // Half of 4×2 is 2×1, moved right by 1, so only (1, 0) and (2, 0) are red. The background
    // still fills the unscaled 4×2 area, and x = 4 lies outside it.
    EXPECT_EQ(canvas.pixel(1, 0), qRgb(255, 0, 0));
    EXPECT_EQ(canvas.pixel(2, 0), qRgb(255, 0, 0));
    EXPECT_EQ(canvas.pixel(3, 0), qRgb(0, 0, 255));
    EXPECT_EQ(canvas.pixel(1, 1), qRgb(0, 0, 255));
    EXPECT_EQ(canvas.pixel(4, 0), qRgb(0, 0, 0));

    QImage larger = solid(6, 3, qRgb(0, 255, 0));
    // The assignment replaces the contents behind the item's pointer without telling the item.
    // Painting has to notice the new size and bring painted_rect up to 6×3.
    picture = larger;
    {
        QPainter painter(&canvas);
        item.paint(&painter, nullptr, nullptr);
    }
    EXPECT_EQ(item.painted_rect, QRectF(0, 0, 6, 3));
}

// A transparent picture is not drawn at all; one that was transparent at the last paint and has been written to
// since is drawn again, whichever way it was written.
TEST(scene_image, paints_a_picture_again_once_it_shows_something)
{
    QImage picture(3, 2, QImage::Format_ARGB32);
    picture.fill(0u);
    ov::scene_image item(&picture, nullptr);
    QImage canvas = solid(3, 2, qRgb(0, 0, 255));
    auto paint = [&] {
        QPainter painter(&canvas);
        item.paint(&painter, nullptr, nullptr);
    };
    // The first paint lets the item find the picture fully transparent. If it kept that finding
    // after the picture was written to, the red pixel below would never appear.
    paint();
    EXPECT_EQ(canvas.pixel(2, 1), qRgb(0, 0, 255));

    picture.setPixel(2, 1, qRgb(255, 0, 0));
    paint();
    EXPECT_EQ(canvas.pixel(2, 1), qRgb(255, 0, 0));

    picture.fill(0u);
    paint();
    // Writes straight into the pixel memory instead of using setPixel. Row 0, index 1 is the point
    // (1, 0), and in this format a pixel is one QRgb, which makes the cast valid.
    reinterpret_cast<QRgb*>(picture.scanLine(0))[1] = qRgb(0, 255, 0);
    paint();
    EXPECT_EQ(canvas.pixel(1, 0), qRgb(0, 255, 0));

    // Other composition modes see the transparent pixels: Source clears what lies under them.
    picture.fill(0u);
    paint();
    {
        QPainter painter(&canvas);
        // With the default mode, skipping a transparent picture leaves the canvas as it should be.
        // Source copies alpha as well, so skipping would leave the old opaque pixel where alpha 0
        // is expected.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        item.paint(&painter, nullptr, nullptr);
    }
    EXPECT_EQ(qAlpha(canvas.pixel(0, 0)), 0);
}

// The thumbnail fits the scene into 240×150. For 480×100 the width decides, factor 0.5, giving
// 240×50; for 100×1000 the height decides, factor 0.15, giving 15×150. An empty scene has no
// aspect, so the full size stays. The size is read only after a grab, when the thumbnail has been
// painted.
TEST(graphics_view_navigation, thumbnail_follows_the_scene_aspect)
{
    struct scene_size {
        QSize picture;
        QSize thumbnail;
    };
    for (const scene_size s : {scene_size{QSize(480, 100), QSize(240, 50)}, scene_size{QSize(100, 1000), QSize(15, 150)},
                               scene_size{QSize(0, 0), QSize(240, 150)}}) {
        SCOPED_TRACE(s.picture.height());
        view_on_picture v(s.picture.isEmpty() ? QImage() : solid(s.picture.width(), s.picture.height(), 0xFF000000u));
        ov::graphics_view_navigation thumbnail(&v.view, false);
        EXPECT_EQ(v.view.navigation, &thumbnail);
        thumbnail.show();
        thumbnail.grab();
        EXPECT_EQ(thumbnail.size(), s.thumbnail);
    }
}

// The thumbnail registers itself in the view when constructed and must withdraw in its destructor.
// The final grab makes the view paint once more, which would reach a dead object if the pointer
// were left behind.
TEST(graphics_view_navigation, a_destroyed_thumbnail_is_no_longer_repainted)
{
    view_on_picture v(position_picture(100, 100));
    {
        ov::graphics_view_navigation thumbnail(&v.view, true);
        ASSERT_EQ(v.view.navigation, &thumbnail);
    }
    EXPECT_EQ(v.view.navigation, nullptr);
    v.port()->grab();
}

TEST(graphics_view_navigation, press_and_drag_recentre_the_main_view)
{
    view_on_picture v(position_picture(800, 600));
    ov::graphics_view_navigation thumbnail(&v.view, true);
    EXPECT_EQ(thumbnail.size(), QSize(240, 150));
    thumbnail.fitInView(QRectF(0, 0, 800, 600), Qt::KeepAspectRatio);
    thumbnail.show();
    auto centre = [&] { return v.view.mapToScene(v.view.viewport()->rect().center()); };

    const QPoint at = thumbnail.mapFromScene(QPointF(600, 400));
    send_mouse(thumbnail.viewport(), QEvent::MouseButtonPress, at, Qt::LeftButton);
    // 600 scene units on at most 150 pixels make one thumbnail pixel worth about 4 units. Rounding
    // the click to a whole pixel can therefore shift the centre by a few units on each axis, which
    // the 8 allows for. Both targets lie far enough from the scene's edges for the main view to
    // centre on them.
    EXPECT_LE((centre() - QPointF(600, 400)).manhattanLength(), 8);
    const QPoint to = thumbnail.mapFromScene(QPointF(300, 200));
    send_mouse(thumbnail.viewport(), QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    EXPECT_LE((centre() - QPointF(300, 200)).manhattanLength(), 8);
    // Hovering without a button leaves the main view where it is.
    send_mouse(thumbnail.viewport(), QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
    EXPECT_LE((centre() - QPointF(300, 200)).manhattanLength(), 8);
}

TEST(graphics_view_navigation, frames_the_visible_part)
{
    view_on_picture v(solid(800, 600, qRgb(0, 0, 255)));
    v.view.centerOn(400, 300);
    ov::graphics_view_navigation thumbnail(&v.view, true);
    thumbnail.set_style_sheet("border:none");
    thumbnail.fitInView(QRectF(0, 0, 800, 600), Qt::KeepAspectRatio);
    thumbnail.show();
    const QImage shot = thumbnail.viewport()->grab().toImage();
    // Repeats the rectangle that the thumbnail frames, in the main view's coordinates: it starts
    // at 2 and stops short of the right and lower edges. Mapping it to the scene and then to the
    // thumbnail finds where the frame's pixels must be.
    const QRectF seen = v.view.mapToScene(QRect(QPoint(2, 2), QPoint(v.view.width() - 9, v.view.height() - 19)))
                            .boundingRect();
    const QRect frame = thumbnail.mapFromScene(seen).boundingRect();
    const int y = frame.center().y();
    // The dark frame (black at alpha 150 over blue) inside the light halo.
    EXPECT_EQ(shot.pixel(frame.left(), y), qRgb(0, 0, 105));
    EXPECT_EQ(qRed(shot.pixel(frame.left() - 2, y)), 150);
    EXPECT_EQ(shot.pixel(frame.center()), qRgb(0, 0, 255));
}

// The sheet is trimmed, closed with a semicolon only if it has none, and followed by the
// background colour. The two setters keep each other's part: a new colour leaves the border text,
// a new sheet keeps the last colour. Until one is set, the colour is opaque black.
TEST(graphics_view_navigation, style_sheet_ends_in_the_background_colour)
{
    view_on_picture v(position_picture(10, 10));
    ov::graphics_view_navigation thumbnail(&v.view, true);
    thumbnail.set_style_sheet("  border: 2px solid rgb(55,63,61)  ");
    EXPECT_EQ(thumbnail.styleSheet(), "border: 2px solid rgb(55,63,61);background-color: rgba(0, 0, 0, 255);");
    thumbnail.set_background_color(QColor(64, 65, 66, 200));
    EXPECT_EQ(thumbnail.styleSheet(), "border: 2px solid rgb(55,63,61);background-color: rgba(64, 65, 66, 200);");
    thumbnail.set_style_sheet("border:none;");
    EXPECT_EQ(thumbnail.styleSheet(), "border:none;background-color: rgba(64, 65, 66, 200);");
}

TEST(graphics_view, repaint_and_fit_ignores_the_aspect)
{
    view_on_picture v(position_picture(600, 100));
    // A 600×100 scene in a view of about 300×200 needs roughly 0.5 across and 2 down. Keeping the
    // aspect would use 0.5 for both and fill only about 50 pixels of the height, so the second
    // check would fail.
    ov::repaint_and_fit(&v.view);
    // fitInView keeps a margin of a few pixels.
    EXPECT_NEAR(v.view.transform().m11() * 600, v.view.viewport()->width(), 10);
    EXPECT_NEAR(v.view.transform().m22() * 100, v.view.viewport()->height(), 10);
}
