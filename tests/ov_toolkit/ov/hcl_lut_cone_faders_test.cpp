#include "ov/hcl_lut_cone.h"

#include "ov/hcl_to_rgb.h"

#include "hcl_lut_cone_test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>

using vexora_test::cone_editor;
using vexora_test::hcl_of;

namespace {

// Gives point i the 8-bit colour (r, g, b) as source and target, selects it and lets the controls follow.
ov::hcl_lut_cone_item& select_coloured(cone_editor& e, size_t i, int r, int g, int b)
{
    e.point(i).source = e.point(i).target = e.point(i).original_source = {uint16_t(b * 257), uint16_t(g * 257),
                                                                           uint16_t(r * 257), 0};
    return e.select(i);
}

// Colours within `tolerance` per channel (the gradients' ends fall on pixel edges).
::testing::AssertionResult near(const QColor& actual, const QColor& expected, int tolerance)
{
    if (std::abs(actual.red() - expected.red()) <= tolerance && std::abs(actual.green() - expected.green()) <= tolerance &&
        std::abs(actual.blue() - expected.blue()) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "rgb(" << actual.red() << "," << actual.green() << "," << actual.blue()
                                         << ") is not rgb(" << expected.red() << "," << expected.green() << ","
                                         << expected.blue() << ")";
}

QColor rgb8(int hue, int chroma, int luminance)
{
    int r, g, b;
    ov::hcl_to_rgb8(hue, chroma, luminance, r, g, b);
    return QColor(r, g, b);
}

} // namespace

TEST(hcl_lut_cone_faders, a_grey_keeps_the_chosen_hue_for_the_chroma_that_follows)
{
    cone_editor e;
    ov::hcl_lut_cone_item& p = e.select(1);
    e.editor.target_hue_fader->set_value(120, true);
    EXPECT_EQ(hcl_of(p.target)[1], 0) << "a grey stays grey";
    EXPECT_EQ(e.editor.target_hue, 120.0f);
    EXPECT_EQ(e.editor.target_hue_edit->text(), "120");
    EXPECT_EQ(e.changes, 1);

    e.editor.target_chroma_fader->set_value(40, true);
    const auto hcl = hcl_of(p.target);
    EXPECT_NEAR(hcl[0], 120000, 50) << "green, not the red that the grey converts to";
    EXPECT_NEAR(hcl[1], 40000, 50);
    EXPECT_EQ(e.editor.target_luminance_fader->value(), 50);
    EXPECT_EQ(p.source, p.original_source) << "the source is not touched";
    EXPECT_TRUE(e.editor.target_color_button->styleSheet().contains(
        QString("rgb(%1,%2,%3)").arg(p.target.r >> 8).arg(p.target.g >> 8).arg(p.target.b >> 8)));
    EXPECT_EQ(e.changes, 2);

    // The source hue moves no other fader.
    e.editor.source_chroma_fader->set_value(30, true);
    const int luminance = e.editor.source_luminance_fader->value();
    e.editor.source_hue_fader->set_value(240, true);
    EXPECT_NEAR(hcl_of(p.source)[0], 240000, 50);
    EXPECT_EQ(e.editor.source_chroma_fader->value(), 30);
    EXPECT_EQ(e.editor.source_luminance_fader->value(), luminance);
}

TEST(hcl_lut_cone_faders, chroma_keeps_the_luminance_the_user_chose_until_the_luminance_fader_is_pressed)
{
    cone_editor e;
    ov::hcl_lut_cone_item& p = e.select(1);
    ov::fader* chroma = e.editor.target_chroma_fader;
    ov::fader* luminance = e.editor.target_luminance_fader;
    luminance->on_press(float(luminance->value()));
    luminance->set_value(90, true);

    // 80 % chroma cannot stand at 90 % luminance: the luminance moves to 100 − 80/2.
    chroma->on_press(float(chroma->value()));
    chroma->set_value(80, true);
    EXPECT_EQ(luminance->value(), 60);
    EXPECT_EQ(e.editor.target_luminance_edit->text(), "60");
    EXPECT_NEAR(hcl_of(p.target)[2], 60000, 10);

    // Working on the chroma again still starts from 90 %: 70 % chroma then stands at 65 % (64.999 after the
    // 16-bit colour).
    chroma->on_press(float(chroma->value()));
    chroma->set_value(70, true);
    EXPECT_EQ(luminance->value(), 64);

    // Pressing the luminance fader adopts what it shows (64 %): 60 % chroma fits there, where 90 % would have
    // moved it to 70 %.
    luminance->on_press(float(luminance->value()));
    chroma->on_press(float(chroma->value()));
    chroma->set_value(60, true);
    EXPECT_EQ(luminance->value(), 64);
    EXPECT_NEAR(hcl_of(p.target)[2], 64000, 10);
    EXPECT_EQ(e.editor.target_chroma_edit->text(), "60");

    // A luminance that cannot hold the chroma cuts the chroma, and the chroma fader follows.
    luminance->on_press(float(luminance->value()));
    luminance->set_value(85, true);
    EXPECT_NEAR(hcl_of(p.target)[1], 30000, 10);
    EXPECT_NEAR(chroma->value(), 30, 1);
    EXPECT_EQ(e.editor.target_chroma_edit->text(), QString::number(chroma->value()));
}

TEST(hcl_lut_cone_faders, ctrl_over_a_fader_moves_its_partner_by_the_same_amount)
{
    cone_editor e;
    ov::hcl_lut_cone_item& p = select_coloured(e, 1, 191, 64, 64); // hue 0, chroma 50, luminance 50
    ov::fader* source = e.editor.source_hue_fader;
    ov::fader* target = e.editor.target_hue_fader;
    e.modifiers = Qt::ControlModifier;
    e.under_mouse = source;

    source->set_value(5, true); // the first step only starts the memory
    EXPECT_EQ(target->value(), 0);
    source->set_value(25, true);
    EXPECT_EQ(target->value(), 20);
    EXPECT_NEAR(hcl_of(p.target)[0], 20000, 50);
    EXPECT_NEAR(hcl_of(p.source)[0], 25000, 50);
    EXPECT_EQ(e.editor.target_hue, 20.0f);
    EXPECT_EQ(e.editor.source_hue, 25.0f);
    EXPECT_EQ(e.changes, 2) << "each change reported once, by the partner or for it";

    // Without Ctrl only the dragged colour changes.
    e.modifiers = Qt::NoModifier;
    source->set_value(45, true);
    EXPECT_EQ(target->value(), 20);
    EXPECT_NEAR(hcl_of(p.target)[0], 20000, 50);
    EXPECT_NEAR(hcl_of(p.source)[0], 45000, 50);
    EXPECT_EQ(e.changes, 3);

    // A partner at the end of its range cannot follow; the change is reported all the same.
    e.modifiers = Qt::ControlModifier;
    e.under_mouse = e.editor.source_luminance_fader;
    e.editor.target_luminance_fader->set_value(100, true);
    const int reported = e.changes;
    e.editor.source_luminance_fader->set_value(60, true);
    EXPECT_EQ(e.editor.target_luminance_fader->value(), 100);
    EXPECT_NEAR(hcl_of(p.source)[2], 60000, 10);
    EXPECT_EQ(e.changes, reported + 1);
}

TEST(hcl_lut_cone_faders, right_click_takes_the_source_or_the_original_source)
{
    cone_editor e;
    ov::hcl_lut_cone_item& p = e.select(1);
    e.editor.target_luminance_fader->set_value(80, true);
    e.editor.source_luminance_fader->set_value(30, true);
    ASSERT_NEAR(hcl_of(p.target)[2], 80000, 10);

    // The source's luminance is 29.999 % after the 16-bit colour.
    QTest::mouseClick(e.editor.target_luminance_fader, Qt::RightButton);
    EXPECT_EQ(e.editor.target_luminance_fader->value(), 29);
    EXPECT_NEAR(hcl_of(p.target)[2], 29000, 10) << "the target takes the source's luminance";

    QTest::mouseClick(e.editor.source_luminance_fader, Qt::RightButton);
    EXPECT_EQ(e.editor.source_luminance_fader->value(), 50);
    EXPECT_NEAR(hcl_of(p.source)[2], 50000, 10) << "the source goes back to the original source's";
}

TEST(hcl_lut_cone_faders, fields_move_the_fader_which_changes_the_point_at_its_next_paint)
{
    cone_editor e;
    ov::hcl_lut_cone_item& p = e.select(1);
    e.editor.target_hue_fader->set_value(120, true);
    e.settle(); // a fader reports a reported move once more at its next paint
    const int reported = e.changes;

    const ov::pixel_argb16 before = p.target;
    e.editor.target_chroma_edit->setText("50");
    emit e.editor.target_chroma_edit->editingFinished();
    EXPECT_EQ(e.editor.target_chroma_fader->value(), 50);
    EXPECT_EQ(e.editor.target_chroma, 50.0f);
    EXPECT_EQ(p.target, before) << "nothing changes before the fader paints";
    EXPECT_EQ(e.changes, reported + 1);
    e.editor.target_chroma_fader->repaint();
    EXPECT_NEAR(hcl_of(p.target)[0], 120000, 50) << "the remembered hue is kept";
    EXPECT_NEAR(hcl_of(p.target)[1], 50000, 10);

    const struct {
        ov::lineedit* field;
        ov::fader* f;
        const char* text;
        int position;
    } rows[] = {{e.editor.target_hue_edit, e.editor.target_hue_fader, "400", 359},
                {e.editor.source_hue_edit, e.editor.source_hue_fader, "-20", 0},
                {e.editor.source_luminance_edit, e.editor.source_luminance_fader, "101", 100},
                {e.editor.source_chroma_edit, e.editor.source_chroma_fader, "12", 12},
                {e.editor.target_luminance_edit, e.editor.target_luminance_fader, "x", 50}};
    for (const auto& r : rows) {
        const int changes = e.changes;
        r.field->setText(r.text);
        emit r.field->editingFinished();
        EXPECT_EQ(r.f->value(), r.position) << r.text;
        EXPECT_EQ(e.changes, changes + 1) << r.text << ": every edit is reported";
    }
    e.editor.target_hue_fader->repaint();
    EXPECT_NEAR(hcl_of(p.target)[0], 359000, 50);
    e.settle(60); // the cone's deferred repaint
}

TEST(hcl_lut_cone_faders, colour_bars_behind_the_faders)
{
    cone_editor e;
    // Without a point only the hue bar is drawn; it does not depend on the point.
    QImage hue = e.editor.source_hue_fader->grab().toImage();
    for (int x = 12; x <= 15; ++x)
        EXPECT_EQ(hue.pixelColor(x, 8), QColor(255, 0, 0)) << "the first segment ends at 0.01 degrees: " << x;
    EXPECT_NE(e.editor.source_chroma_fader->grab().toImage().pixelColor(12, 8), QColor(128, 128, 128));

    // Cyan at half chroma and half luminance puts every knob in the middle, clear of the bars' ends.
    select_coloured(e, 1, 64, 191, 191);
    hue = e.editor.target_hue_fader->grab().toImage();
    EXPECT_EQ(hue.pixelColor(13, 7), QColor(255, 0, 0));
    EXPECT_EQ(hue.pixelColor(13, 10), QColor(255, 0, 0));
    EXPECT_NE(hue.pixelColor(13, 11), QColor(255, 0, 0)) << "the bar is 4 rows high";
    EXPECT_TRUE(near(hue.pixelColor(170, 8), rgb8(350010, 100000, 50000), 8)) << "the bar ends at 350.01 degrees";

    for (ov::fader* f : {e.editor.source_chroma_fader, e.editor.target_chroma_fader}) {
        const QImage bar = f->grab().toImage();
        EXPECT_TRUE(near(bar.pixelColor(12, 8), QColor(128, 128, 128), 1));
        EXPECT_TRUE(near(bar.pixelColor(170, 8), QColor(0, 255, 255), 1)) << "full chroma at the point's hue";
    }
    for (ov::fader* f : {e.editor.source_luminance_fader, e.editor.target_luminance_fader}) {
        const QImage bar = f->grab().toImage();
        EXPECT_TRUE(near(bar.pixelColor(12, 8), QColor(0, 0, 0), 2));
        EXPECT_TRUE(near(bar.pixelColor(170, 8), QColor(255, 255, 255), 2));
    }
}
