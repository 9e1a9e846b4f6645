/*
 * Checks the global controls of the main window: number fields paired with faders, the reset
 * button, and the cone editor's automatic radii and influence toggle. Text entered in a field
 * moves its fader, and a fader moved by hand rewrites its field, each pair with its own scale. A
 * fader set from its field reports the change only when painted, so the tests call paint before
 * relying on that report. The cone tests place points with known sources and call on_cone_changed
 * to have the radii worked out.
 */
#include "main_window_fixture.h"

#include "ov/controls.h"
#include "ov/fader.h"

#include <QGraphicsScene>
#include <QTest>

namespace {

using vexora_test::main_window_fixture;
using window_global_controls = main_window_fixture;

// Types a text into a field and leaves it with Return, as a user does.
void type_into(ov::lineedit* field, const QString& text)
{
    // Selecting everything first makes the typed text replace the old number. The keys are sent
    // one by one, so the field's validator sees every intermediate text.
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Return);
    QApplication::processEvents();
}

// A fader reports a position set by its field when it next paints; grab() paints it.
void paint(ov::fader* fader)
{
    fader->grab();
    QTest::qWait(5);
}

TEST_F(window_global_controls, fields_move_faders_and_faders_write_fields)
{
    MainWindow& w = *window;
    type_into(w.contrast_field, "55");
    paint(w.contrast_fader);
    // Contrast counts in tenths of a percent: 55 gives 550.
    EXPECT_EQ(w.contrast_fader->value(), 550);
    EXPECT_EQ(w.contrast_field->text(), "55");
    EXPECT_EQ(w.current_look_settings().contrast, 550) << "the look reads the control";

    type_into(w.luminance_field, "-100");
    paint(w.luminance_fader);
    // Luminance has 125 steps per percent, so -100 gives -12500 and 29 gives 3625.
    EXPECT_EQ(w.luminance_fader->value(), -12500);
    EXPECT_EQ(w.luminance_field->text(), "-100");

    type_into(w.luminance_field, "29");
    paint(w.luminance_fader);
    EXPECT_EQ(w.luminance_fader->value(), 3625);
    // Fields cut off fractions, so a quotient slightly below 29 would show as 28.
    EXPECT_EQ(w.luminance_field->text(), "29") << "no floating-point loss";

    // The validator refuses 150 (and a lone "-"): nothing applies, and leaving shows the fader's number again.
    for (const char* refused : {"150", "-"}) {
        type_into(w.contrast_field, refused);
        // Were the last digit of 150 merely dropped, 15 would apply and the fader would stand at
        // 150 instead of 550.
        EXPECT_EQ(w.contrast_fader->value(), 550) << refused;
        w.chroma_field->setFocus();
        QApplication::processEvents();
        EXPECT_EQ(w.contrast_field->text(), "55") << refused;
    }

    type_into(w.boost_field, "-0");
    type_into(w.protect_field, "77");
    paint(w.protect_fader);
    EXPECT_EQ(w.protect_fader->value(), 77);

    // A fader moved by hand writes its field: Luminance 100 is 0.8 %, shown as 0.
    w.luminance_fader->set_value(100, true);
    EXPECT_EQ(w.luminance_field->text(), "0");
    w.chroma_fader->set_value(-999, true);
    // -999 is -99.9 %, cut towards zero to -99 rather than rounded to -100.
    EXPECT_EQ(w.chroma_field->text(), "-99");
    w.skintone_hue_fader->set_value(-42, true);
    EXPECT_EQ(w.skintone_hue_field->text(), "-42");
}

TEST_F(window_global_controls, reset_clears_the_contrast_group_only)
{
    MainWindow& w = *window;
    // All five start at 60, so the 60 left in protect and boost below proves that the reset passed
    // them by.
    for (ov::fader* f : {w.contrast_fader, w.chroma_fader, w.luminance_fader, w.protect_fader, w.boost_fader})
        f->set_value(60, true);
    for (ov::checkbox* box : {w.contrast_x8, w.chroma_x8, w.luminance_x8})
        box->setChecked(true);
    w.reset_button->click();
    QApplication::processEvents();
    const look_settings s = w.current_look_settings();
    EXPECT_EQ(s.contrast, 0);
    EXPECT_EQ(s.chroma, 0);
    EXPECT_EQ(s.luminance, 0);
    EXPECT_FALSE(s.contrast_x8 || s.chroma_x8 || s.luminance_x8);
    EXPECT_EQ(w.contrast_field->text(), "0");
    EXPECT_EQ(s.protect, 60);
    EXPECT_EQ(s.boost, 60);
    // Painting would deliver a report still pending, which could overwrite the field after the
    // reset.
    paint(w.contrast_fader);
    EXPECT_EQ(w.contrast_field->text(), "0") << "the reset is not reported later either";
}

TEST_F(window_global_controls, cone_changes_give_automatic_radii)
{
    MainWindow& w = *window;
    w.clear_cone();
    auto lone = add_point(1000, 1000, 1000, true);
    lone->setSelected(true);
    w.on_cone_changed();
    EXPECT_EQ(lone->radius, 262144) << "a lone automatic point reaches the whole cube";
    // The field shows half the square root of the radius: 262144 is 512 squared, giving 256.
    EXPECT_EQ(w.cone_editor->radius_edit->text(), "256");
    EXPECT_TRUE(w.cone_editor->auto_radius_all_button->isChecked());

    // Collinear sources 100 and 200 apart (300 between the outer two); the fixed point keeps its radius.
    auto a = add_point(1000, 1000, 1000 + 100, true);
    auto b = add_point(1000, 1000, 1000 + 300, false);
    b->radius = 5;
    w.on_cone_changed();
    // An automatic radius is the distance to the nearest other source. The blues are 1000, 1100
    // and 1300, so the first two points both get 100, while the last would get 200 if it were
    // automatic.
    EXPECT_EQ(lone->radius, 100);
    EXPECT_EQ(a->radius, 100);
    EXPECT_EQ(b->radius, 5);
    EXPECT_FALSE(w.cone_editor->auto_radius_all_button->isChecked());
    // This 5 is not b's stored radius, which would itself show as 1.
    EXPECT_EQ(w.cone_editor->radius_edit->text(), "5") << "the selected point's radius, sqrt(100) div 2";

    // Identical sources: radius 1.
    w.clear_cone();
    auto c = add_point(500, 600, 700, true);
    auto d = add_point(500, 600, 700, true);
    w.on_cone_changed();
    // The nearest distance is 0 here, so 1 is the lower limit of an automatic radius.
    EXPECT_EQ(c->radius, 1);
    EXPECT_EQ(d->radius, 1);

    // Sources at the cube's opposite corners: d² ≈ 1.29e10 does not overflow.
    w.clear_cone();
    auto black = add_point(0, 0, 0, true);
    auto white = add_point(65535, 65535, 65535, true);
    w.on_cone_changed();
    // The diagonal is 65535 times the root of 3, about 113509.9, cut to a whole number. Its
    // square, 12884508675, does not fit in 32 bits.
    EXPECT_EQ(black->radius, 113509);
    EXPECT_EQ(white->radius, 113509);
}

TEST_F(window_global_controls, m_toggles_the_selected_points_influence)
{
    MainWindow& w = *window;
    w.cone_editor->scene->clearSelection();
    // Remembers the flags of the points already in the cone, since toggling with nothing selected
    // must leave each as it was.
    std::vector<bool> before;
    for (const auto& p : w.cone_editor->cone_model->points)
        before.push_back(p->show_influence);
    w.toggle_point_influence();
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(w.cone_editor->cone_model->points[i]->show_influence, before[i]) << "nothing selected";

    auto p = add_point(30000, 20000, 10000);
    p->setSelected(true);
    w.toggle_point_influence();
    EXPECT_TRUE(p->show_influence);
    w.toggle_point_influence();
    EXPECT_FALSE(p->show_influence);
}

} // namespace
