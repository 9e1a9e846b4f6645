/*
 * Drives real fader widgets and checks what a caller can see: the position, the callbacks and the
 * pixels of a grab. A position moved with setValue() is reported from the next paint, so the tests
 * move a fader, force a paint and look at what a recording callback collected; some variants
 * report a moment after the paint, and their tests wait for it. Drawing is checked with strips
 * whose frames each have their own colour, so one probed pixel tells which frame was drawn. A
 * paint that settles an earlier move has to come before the calls under test, or its report would
 * be counted with theirs.
 */
#include "ov/fader.h"

#include "support/test_support.h"

#include <QApplication>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include "support/widget_events.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Forces a paint, the way the faders report their value.
void paint(QWidget& w)
{
    // grab() renders the widget through its paint event before it returns, even when the widget
    // was never shown; the picture itself is not needed.
    w.grab();
}

// For frames 0 to 120 both channels stay within 0 to 255 and no two frames share a colour: frame
// 60 is (60, 195, 7). The constant blue keeps every frame apart from the black around it.
QRgb frame_colour(int f)
{
    return qRgb(f, 255 - f, 7);
}

// A strip in which every frame's source rectangle is filled with its own colour.
QImage test_strip(QSize size, QRect first, int pitch, bool across)
{
    QImage strip(size, QImage::Format_ARGB32);
    strip.fill(Qt::black);
    QPainter p(&strip);
    // Both ends are included, so a strip has 121 frames. At a pitch of 32 the last one starts 3840
    // pixels after the first, which is why the small strip is 121 · 32 = 3872 high.
    for (int f = 0; f <= 120; ++f)
        p.fillRect(first.translated(across ? pitch * f : 0, across ? 0 : pitch * f), QColor(frame_colour(f)));
    return strip;
}

TEST(fader, set_value)
{
    struct row {
        const char* name;
        double min, max, start;
        bool logarithmic;
        float value;
        bool notify;
        int position;
        std::vector<float> reported;
    };
    // A logarithmic fader's position is 100000 · log10(value), so 100 sits at 200000. It ignores
    // values outside its range, and 100.4 as well, which rounds to the 100 it already has. A
    // linear fader clamps instead (150 becomes 100) and drops the fraction (50.7 becomes 50).
    const row rows[] = {
        {"log", 10, 1000, 10, true, 100, true, 200000, {100}},
        {"log, same rounded value", 10, 1000, 100, true, 100.4f, true, 200000, {}},
        {"log, below range", 10, 1000, 100, true, 9.9f, true, 200000, {}},
        {"log, above range", 10, 1000, 100, true, 1001, true, 200000, {}},
        {"linear clamped", 0, 100, 50, false, 150, true, 100, {100}},
        {"linear, same integer", 0, 100, 50, false, 50.7f, true, 50, {}},
        {"linear quiet", 0, 100, 60, false, 50.7f, false, 50, {}},
        {"linear below", -100, 100, 0, false, -300, true, -100, {-100}},
    };
    for (const row& r : rows) {
        ov::fader_medium f(r.min, r.max, r.start, r.logarithmic);
        std::vector<float> reported;
        // Painted before the callback is set, because a logarithmic fader reports at its first
        // paint and that report would end up in the row's list.
        paint(f);
        f.value_changed = [&](float v) { reported.push_back(v); };
        // With notify set, the report comes from this call itself: no paint follows it in those
        // rows.
        f.set_value(r.value, r.notify);
        EXPECT_EQ(f.value(), r.position) << r.name;
        EXPECT_EQ(reported, r.reported) << r.name;
        // A quiet change must not come out later either, so the next paint has to find nothing
        // left to report.
        if (!r.notify) {
            paint(f);
            EXPECT_TRUE(reported.empty()) << r.name;
        }
    }
    ov::fader_medium log(10, 1000, 10, true);
    EXPECT_EQ(log.minimum(), 100000);
    EXPECT_EQ(log.maximum(), 300000);
}

TEST(fader, reports_position_changes_at_the_next_paint_once)
{
    ov::fader_medium f(0, 100, 10, false);
    std::vector<float> reported;
    f.value_changed = [&](float v) { reported.push_back(v); };
    paint(f);
    EXPECT_TRUE(reported.empty());
    // Moving the slider alone reports nothing; the first paint after it does, and the second finds
    // the value already reported.
    f.setValue(70);
    EXPECT_TRUE(reported.empty());
    paint(f);
    paint(f);
    EXPECT_EQ(reported, std::vector<float>{70});

    // A logarithmic fader's last value starts as its value, not its position: its first paint reports.
    ov::fader_small log(10, 1000, 100, true);
    std::vector<float> first;
    log.value_changed = [&](float v) { first.push_back(v); };
    paint(log);
    paint(log);
    // Stops here when nothing was reported, since first[0] below would read an empty vector.
    ASSERT_EQ(first.size(), 1u);
    EXPECT_FLOAT_EQ(first[0], 100);
}

TEST(fader, normal_reports_a_millisecond_later_unless_destroyed)
{
    auto f = std::make_unique<ov::fader_normal>(0, 100, 0, false, true);
    std::vector<float> reported;
    f->value_changed = [&](float v) { reported.push_back(v); };
    f->setValue(30);
    paint(*f);
    EXPECT_TRUE(reported.empty());
    // Moved again while the report of 30 is still pending: one report comes, and it carries 40.
    f->setValue(40);
    // A loaded machine may run the 1 ms timer much later; wait for it, not for a fixed time.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !reported.empty(); }, 5000));
    EXPECT_EQ(reported, std::vector<float>{40}); // the value when the timer fires
    f->setValue(50);
    paint(*f);
    // Destroyed with a report pending. The 20 ms wait runs the event loop well past the
    // millisecond, so a timer outliving the fader would add a second entry.
    f.reset();
    QTest::qWait(20);
    EXPECT_EQ(reported.size(), 1u);
}

TEST(fader, mouse_hooks_and_right_click_reset)
{
    ov::fader_medium f(0, 100, 25, false);
    f.setValue(80);
    paint(f);
    std::vector<std::string> calls;
    f.value_changed = [&](float v) { calls.push_back("changed " + std::to_string(int(v))); };
    f.on_press = [&](float v) { calls.push_back("press " + std::to_string(int(v))); };
    f.on_release = [&](float v) { calls.push_back("release " + std::to_string(int(v))); };
    f.on_left_release = [&](float v) { calls.push_back("left " + std::to_string(int(v))); };
    // Without on_right_click a right release puts the fader back to its starting value, 25.
    // value_changed runs both before and after on_release, and on_left_release stays out of it.
    QTest::mouseRelease(&f, Qt::RightButton, {}, QPoint(1, 1));
    EXPECT_EQ(calls, (std::vector<std::string>{"changed 25", "release 25", "changed 25"}));
    EXPECT_EQ(f.value(), 25);

    calls.clear();
    int right_clicks = 0;
    // Once this hook is set it replaces the reset: the fader stays at 60, and only the release and
    // the closing value_changed are seen.
    f.on_right_click = [&] { ++right_clicks; };
    f.setValue(60);
    // Reports the move to 60 now, so that the clear below drops it and the list holds just what
    // the click causes.
    paint(f);
    calls.clear();
    QTest::mouseRelease(&f, Qt::RightButton, {}, QPoint(1, 1));
    EXPECT_EQ(right_clicks, 1);
    EXPECT_EQ(f.value(), 60);
    EXPECT_EQ(calls, (std::vector<std::string>{"release 60", "changed 60"}));

    calls.clear();
    QTest::mouseRelease(&f, Qt::LeftButton, {}, QPoint(1, 1));
    // The left button's own hook comes before the general one, and value_changed closes the
    // sequence.
    EXPECT_EQ(calls, (std::vector<std::string>{"left 60", "release 60", "changed 60"}));
}

TEST(fader, wheel_and_keys_neither_move_it_nor_reach_the_parent)
{
    QScrollArea area;
    auto* content = new QWidget;
    // Far taller than the 200 pixel area, so the scroll bar has room to move and an event passed
    // on to the parent would show.
    content->setFixedSize(300, 3000);
    // No delete is needed: the content owns the fader and the scroll area takes over the content.
    auto* f = new ov::fader_medium(0, 100, 50, false);
    f->setParent(content);
    area.setWidget(content);
    area.resize(300, 200);
    area.show();
    vexora_test::send_wheel(f, QPoint(5, 5), -120);
    QTest::keyClick(f, Qt::Key_Right);
    QTest::keyClick(f, Qt::Key_PageDown);
    EXPECT_EQ(f->value(), 50);
    EXPECT_EQ(area.verticalScrollBar()->value(), 0);
}

TEST(fader, strip_frames_at_minimum_middle_and_maximum)
{
    struct row {
        const char* name;
        std::function<ov::fader*()> make;
        QImage strip;
        QPoint probe;
    };
    const row rows[] = {
        {"small", [] { return new ov::fader_small(0, 240, 0, false); },
         test_strip({85, 3872}, {2, 10, 81, 12}, 32, false), {40, 6}},
        {"medium", [] { return new ov::fader_medium(0, 240, 0, false); },
         test_strip({201, 4840}, {8, 9, 185, 22}, 40, false), {90, 11}},
        {"normal", [] { return new ov::fader_normal(0, 240, 0, false, false); },
         test_strip({250, 4840}, {10, 9, 230, 22}, 40, false), {100, 11}},
        {"vertical", [] { return new ov::fader_normal_vertical(0, 240, 0, false, true); },
         test_strip({4840, 250}, {9, 10, 22, 230}, 40, true), {11, 100}},
    };
    for (const row& r : rows) {
        // Takes ownership of the widget the row's factory has just made.
        std::unique_ptr<ov::fader> f(r.make());
        f->image = r.strip;
        // The frame is the position's share of the range times 120, rounded down: 121 of 240 gives
        // 60.5 and so frame 60, the same as 120.
        for (auto [position, frame] : {std::pair{0, 0}, {120, 60}, {121, 60}, {240, 120}}) {
            f->setValue(position);
            EXPECT_EQ(f->frame(), frame) << r.name;
            const QImage shot = f->grab().toImage();
            EXPECT_EQ(shot.pixel(r.probe), frame_colour(frame)) << r.name << " at " << position;
        }
    }

    // An empty range uses frame 0.
    ov::fader_medium flat(5, 5, 5, false);
    flat.image = test_strip({201, 4840}, {8, 9, 185, 22}, 40, false);
    EXPECT_EQ(flat.frame(), 0);
    EXPECT_EQ(flat.grab().toImage().pixel(90, 11), frame_colour(0));
}

TEST(fader, disabled_pictures)
{
    ov::fader_small small(0, 120, 0, false);
    ASSERT_FALSE(small.image.isNull());
    ASSERT_FALSE(small.image_disabled.isNull());
    // Only the disabled picture is replaced, so finding frame 0's colour proves that this picture
    // is drawn and not the normal one.
    small.image_disabled = test_strip({85, 3872}, {2, 10, 81, 12}, 32, false);
    small.setEnabled(false);
    EXPECT_EQ(small.grab().toImage().pixel(40, 6), frame_colour(0));

    ov::fader_medium medium(0, 120, 0, false);
    medium.setEnabled(false);
    // With no picture the grab shows the bare background, whose colour depends on the palette and
    // has to be measured.
    medium.image = QImage();
    const QColor background = QColor::fromRgb(medium.grab().toImage().pixel(90, 11));
    medium.image = test_strip({201, 4840}, {8, 9, 185, 22}, 40, false);
    const QColor seen = QColor::fromRgb(medium.grab().toImage().pixel(90, 11));
    // Half opacity over the background.
    EXPECT_NEAR(seen.red(), background.red() / 2, 2);
    // Frame 0 is (0, 255, 7), so over a background of 240 half opacity gives a red of 120 and a
    // green of about 247. The tolerance covers rounding in the blend.
    EXPECT_NEAR(seen.green(), (background.green() + 255) / 2, 2);
}

// A window holds dozens of faders of a few strips: each strip is decoded once and its pixels shared, and a fader
// given a picture of its own leaves the others' as they were.
TEST(fader, faders_of_one_strip_share_its_pixels)
{
    ov::fader_small first(0, 120, 0, false), second(0, 1, 1, false);
    ASSERT_FALSE(first.image.isNull());
    // Compares addresses, not contents. constBits() is needed because bits() would detach the
    // image and give it pixels of its own.
    EXPECT_EQ(first.image.constBits(), second.image.constBits());
    EXPECT_EQ(first.image_disabled.constBits(), second.image_disabled.constBits());
    EXPECT_NE(first.image.constBits(), first.image_disabled.constBits());
    // A deep copy; a plain assignment would share the pixels and change along with them.
    const QImage before = second.image.copy();
    first.image = test_strip({85, 3872}, {2, 10, 81, 12}, 32, false);
    EXPECT_EQ(second.image, before);
    EXPECT_EQ(ov::fader_small(0, 1, 0, false).image.constBits(), second.image.constBits());
}

// Strips decoded ahead, side by side, are the very pixels the faders then draw, equal to a decode of their own;
// a path named twice or kept already is decoded once.
TEST(fader, strips_decoded_ahead_are_the_faders_own)
{
    const QString medium = QStringLiteral(":/gui/fader/fader_medium_no_center_mark.png");
    const QString vertical = QStringLiteral(":/gui/fader/fader_normal_no_center_mark_vertical.png");
    ov::decode_strip_pictures({medium, vertical, medium, QStringLiteral(":/gui/fader/fader_small.png")});
    const ov::fader_medium first(0, 1, 0, false);
    const ov::fader_normal_vertical upright(0, 1, 0, false, false);
    // QImage compares contents here, against a fresh decode of the same file.
    EXPECT_EQ(first.image, QImage(medium));
    EXPECT_EQ(upright.image, QImage(vertical));
    ov::decode_strip_pictures({medium});
    // The second decode call must leave the kept pixels in place: a fader made after it still
    // points at those of the first.
    EXPECT_EQ(ov::fader_medium(0, 1, 0, false).image.constBits(), first.image.constBits());
    EXPECT_EQ(ov::fader_normal_vertical(0, 1, 0, false, false).image.constBits(), upright.image.constBits());
}

TEST(fader, sizes_of_the_variants)
{
    EXPECT_EQ(ov::fader_small(0, 1, 0, false).size(), QSize(81, 12));
    EXPECT_EQ(ov::fader_medium(0, 1, 0, false).size(), QSize(185, 22));
    EXPECT_EQ(ov::fader_normal(0, 1, 0, false, true).size(), QSize(230, 22));
    ov::fader_normal_vertical vertical(0, 1, 0, false, true);
    EXPECT_EQ(vertical.size(), QSize(22, 230));
    EXPECT_EQ(vertical.orientation(), Qt::Vertical);
    EXPECT_FALSE(vertical.image.isNull());
    EXPECT_FALSE(ov::fader_normal(0, 1, 0, false, false).image.isNull());

    EXPECT_EQ(ov::fader_normal_vertical_texts(0, 1, 0, false, true, "", "").size(), QSize(22, 230));
    // Each text that is not empty adds 20 to the height: 230, then 250, then 270 with both.
    EXPECT_EQ(ov::fader_normal_vertical_texts(0, 1, 0, false, true, "top", "").size(), QSize(22, 250));
    ov::fader_normal_vertical_texts both(0, 1, 0, false, true, "top", "bottom");
    EXPECT_EQ(both.size(), QSize(22, 270));
    both.show();
    // Read after show(), when Qt has applied any layout; the fader starts below the 20 pixels of
    // the top text.
    EXPECT_EQ(both.fader->geometry(), QRect(0, 20, 22, 230));
    both.hide();
}

TEST(fader, long_round_draws_its_knob_and_label)
{
    QImage knob(4, 4, QImage::Format_ARGB32);
    knob.fill(Qt::red);
    const QString path = QString::fromStdString(vexora_test::make_temp_dir("knob")) + "/knob.png";
    // The fader is given the path when it is built, so the picture has to be on disk by then.
    ASSERT_TRUE(knob.save(path));
    ov::fader_long_round f(0, 100, 50, false, path);
    f.setFixedSize(200, 45);
    f.label_format = "%1 %";
    f.label_low = 0, f.label_mid = 1, f.label_high = 10;
    f.label_decimals = 1;
    std::vector<float> reported;
    f.value_changed = [&](float v) { reported.push_back(v); };
    // The maximum puts the knob at the far right, where the 4 × 4 picture is drawn as a square of
    // 20; the probe at (190, 30) is its middle.
    f.setValue(100);
    const QImage shot = f.grab().toImage();
    // Knob square of side 45 − 20 − 5 = 20 at x = 1·(200 − 1 − 25 + 6) = 180, y = 20.
    EXPECT_EQ(QColor(shot.pixel(190, 30)), QColor(Qt::red));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !reported.empty(); }, 5000));
    EXPECT_EQ(reported, std::vector<float>{100});
}

} // namespace
