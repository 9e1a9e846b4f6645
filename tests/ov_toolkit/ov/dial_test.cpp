/*
 * Drives ov::dial and ov::dial_text through values, mouse, wheel, painting and focus, and checks
 * what each passes to the other. A dial holds a float in current_value and an integer slider
 * position in thousandths; a change goes out through value_changed and into the bound field.
 * Painting also carries data back, taking a position that was moved directly into current_value.
 * In the other direction, the field hands its text to the dial when it loses the focus.
 */
#include "ov/dial.h"
#include "ov/fader.h"

#include <QApplication>
#include <QPainter>
#include <QTest>
#include <QVBoxLayout>

#include "support/widget_events.h"

#include <gtest/gtest.h>

namespace {

TEST(dial, set_value_moves_the_knob_and_writes_the_bound_field)
{
    ov::dial d(0, 1000, 1, nullptr);
    ov::dial_text field(0, 1000, "%1");
    d.bind_text(&field);
    EXPECT_EQ(field.dial, &d);
    // Binding applies the default, which the dial already holds: the field is written from the next change.
    EXPECT_EQ(field.text(), "");
    std::vector<float> reported;
    d.value_changed = [&](float v) { reported.push_back(v); };
    struct row {
        float value;
        int position;
        QString text;
    };
    // Positions are thousandths with the rest cut off, so 3.14159 gives 3141. The text has two
    // decimals below 10, one for 12.34 and none for 123.4. The size before rounding decides, which
    // is why 9.999 keeps two decimals and reads "10.00".
    const row rows[] = {{3.14159f, 3141, "3.14"}, {12.34f, 12340, "12.3"}, {123.4f, 123400, "123"}, {9.999f, 9999, "10.00"}};
    for (const row& r : rows) {
        d.set_value(r.value);
        EXPECT_EQ(d.value(), r.position);
        EXPECT_EQ(field.text(), r.text);
    }
    EXPECT_EQ(reported.size(), 4u);
    d.set_value(9.999f); // unchanged: nothing
    d.set_value(1001);   // outside the accepted interval: nothing
    EXPECT_EQ(reported.size(), 4u);

    ov::dial negative(-10, 10, 0, nullptr);
    ov::dial_text negative_field(-10, 10, "<%1>");
    negative.bind_text(&negative_field);
    negative.set_value(-1.234f);
    EXPECT_EQ(negative_field.text(), "<-1.23>");
    EXPECT_EQ(negative.value(), -1234);
}

TEST(dial, accepted_interval_and_right_click)
{
    // The range is 0 to 100 with default 5, but only 0 to 10 is accepted: 25 fits the range and is
    // still refused without a report.
    ov::dial d(0, 100, 5, 0.0f, 10.0f, nullptr);
    d.resize(33, 40);
    std::vector<float> reported;
    d.value_changed = [&](float v) { reported.push_back(v); };
    d.set_value(25);
    EXPECT_EQ(d.value(), 5000);
    EXPECT_TRUE(reported.empty());
    d.set_value(7);
    QTest::mouseRelease(&d, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(d.current_value, 7);
    reported.clear();
    QTest::mouseRelease(&d, Qt::RightButton, {}, QPoint(5, 5));
    EXPECT_EQ(reported, std::vector<float>{5});
    EXPECT_EQ(d.value(), 5000);

    // The wheel does nothing.
    vexora_test::send_wheel(&d, QPoint(5, 5), 120);
    EXPECT_EQ(d.value(), 5000);
}

TEST(dial, paint_picks_the_frame_and_brings_dragged_positions_to_the_value)
{
    ov::dial d(0, 10, 0, nullptr);
    d.resize(33, 40);
    // Frames lie 69 pixels apart, and the dial shows the 33 × 40 part at (18, 17) of its frame.
    // Each part gets its frame number as red, so one pixel of the grab tells which frame was
    // drawn: 5 of 10 gives frame 30 of 60.
    QImage strip(69, 4214, QImage::Format_ARGB32);
    strip.fill(Qt::black);
    {
        QPainter p(&strip);
        for (int f = 0; f <= 60; ++f)
            p.fillRect(QRect(18, 69 * f + 17, 33, 40), QColor(f, 200, 100));
    }
    d.image = strip;
    for (auto [value, frame] : {std::pair{0.0f, 0}, {5.0f, 30}, {10.0f, 60}}) {
        d.set_value(value);
        EXPECT_EQ(d.frame(), frame);
        EXPECT_EQ(QColor(d.grab().toImage().pixel(16, 20)), QColor(frame, 200, 100));
    }

    std::vector<float> reported;
    d.value_changed = [&](float v) { reported.push_back(v); };
    d.set_value(3.14159f);
    reported.clear();
    // The position 3141 stands for 3.141, not the 3.14159 that was set, so painting reports the
    // value the position can hold.
    d.grab();
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_FLOAT_EQ(reported[0], 3.141f);
    d.setValue(2500);
    d.grab();
    EXPECT_FLOAT_EQ(d.current_value, 2.5f);

    // An empty range uses frame 0.
    ov::dial flat(2, 2, 2, nullptr);
    EXPECT_EQ(flat.frame(), 0);
}

// The knob's strip is decoded once, ahead or on first use, and every dial draws those very pixels.
TEST(dial, dials_share_their_strip_decoded_ahead)
{
    const QString path = QStringLiteral(":/gui/poti/gui.png");
    ov::decode_strip_pictures({path});
    const ov::dial first(0, 1, 0, nullptr), second(0, 1, 0, nullptr);
    ASSERT_FALSE(first.image.isNull());
    EXPECT_EQ(first.image, QImage(path));
    EXPECT_EQ(first.image.constBits(), second.image.constBits());
}

TEST(dial_text, applies_its_text_when_the_focus_goes)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* d = new ov::dial(0, 100, 40, &window);
    auto* field = new ov::dial_text(0, 100, "%1");
    auto* other = new QLineEdit;
    layout->addWidget(d);
    layout->addWidget(field);
    layout->addWidget(other);
    d->bind_text(field);
    window.show();
    QApplication::setActiveWindow(&window);
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, "55");
    EXPECT_EQ(d->current_value, 40); // nothing while the field has the focus
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_FALSE(field->hasFocus());
    EXPECT_EQ(d->current_value, 55);

    // An empty field restores the default.
    field->setFocus();
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Delete);
    // Moving the focus applies the field just as Return did above.
    other->setFocus();
    EXPECT_EQ(d->current_value, 40);
    EXPECT_EQ(field->text(), "40.0");
}

} // namespace
