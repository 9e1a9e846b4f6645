/*
 * Drives the cone editor's buttons, faders, text fields and colour pickers, then checks the
 * points, the synchronised controls and the number of change reports. Each test builds its own
 * cone_editor, which starts with three points and an empty change count, so the expected counts
 * add up from the first action. A pick takes two steps: a button click hands a receiver to the
 * picker hook, and the test calls that receiver later, which leaves room to delete the point in
 * between. Dialogs answer at once through the get_color hook. Radius, pick and falloff handlers
 * work on the selected point, so most tests call select first.
 */
#include "ov/hcl_lut_cone.h"

#include "hcl_lut_cone_test_support.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <memory>

using vexora_test::cone_editor;

namespace {

// Installs a picker hook that keeps the receiver it is given, as the main window's pick mode would.
struct picker {
    // Holds the receiver of the latest pick only: a new start replaces it. It stays callable after
    // the point or the selection it was meant for has gone, which the tests on late colours rely
    // on.
    std::function<void(ov::pixel_argb)> on_picked;
    int starts = 0;
    bool show_original = false;
    explicit picker(ov::hcl_lut_cone& editor)
    {
        // The hook captures this, so the picker must stay at its address and outlive every pick
        // the editor starts.
        editor.start_color_picker = [this](std::function<void(ov::pixel_argb)> f, bool original) {
            on_picked = std::move(f);
            show_original = original;
            ++starts;
        };
    }
};

// Takes red, green, blue in the usual order and swaps them, since the 16-bit pixel is initialised
// blue first. An 8-bit channel n corresponds to n * 257 here: 128 becomes 32896 and 255 becomes
// 65535.
ov::pixel_argb16 words(int r, int g, int b)
{
    return {uint16_t(b), uint16_t(g), uint16_t(r), 0};
}

} // namespace

// Follows one pick from the button to the finished point. The button works as a toggle, so the
// second click cancels and only the third starts pick number two, whose receiver is the one called
// below.
TEST(hcl_lut_cone_tools, a_picked_colour_becomes_a_new_selected_point)
{
    cone_editor e;
    picker pick(e.editor);
    int recorded = 0;
    e.editor.new_point_added_from_color_picker = [&] { ++recorded; };

    e.editor.pick_new_point_button->click(); // checks it: the pick starts
    EXPECT_TRUE(e.editor.pick_new_point_button->isChecked());
    ASSERT_EQ(pick.starts, 1);
    EXPECT_TRUE(pick.show_original);
    e.editor.pick_new_point_button->click(); // unchecking starts nothing
    EXPECT_EQ(pick.starts, 1);
    e.editor.pick_new_point_button->click();
    ASSERT_EQ(pick.starts, 2);

    pick.on_picked(ov::pixel_argb(255, 128, 0, 255));
    // The editor begins with three points, so the picked one is appended at index 3.
    ASSERT_EQ(e.editor.cone_model->points.size(), 4u);
    ov::hcl_lut_cone_item& p = e.point(3);
    EXPECT_EQ(p.source, words(65535, 32896, 0));
    EXPECT_EQ(p.target, p.source);
    EXPECT_EQ(p.original_source, p.source);
    // A new point without the automatic flag gets a third of the 16-bit range, 65535 / 3 = 21845.
    // The field shows the root of a quarter of that, cut to a whole number: 21845 / 4 = 5461.25,
    // whose root is 73.9, hence 73.
    EXPECT_EQ(p.radius, 21845);
    EXPECT_EQ(e.editor.scene->selectedItems(), QList<QGraphicsItem*>{&p});
    EXPECT_FALSE(e.editor.pick_new_point_button->isChecked());
    // The editor keeps whole degrees: 60 * 32896 / 65535 is about 30.1 and is held as 30.
    EXPECT_EQ(e.editor.target_hue, 30.0f);
    EXPECT_EQ(e.editor.source_chroma, 100.0f);
    EXPECT_EQ(e.editor.source_luminance, 50.0f);
    EXPECT_EQ(e.editor.radius_edit->text(), "73");
    EXPECT_TRUE(e.editor.radius_fader->isEnabled());
    EXPECT_FALSE(e.editor.auto_radius_button->isChecked());
    EXPECT_EQ(recorded, 1);
    EXPECT_EQ(e.changes, 2) << "once by the add, once at the end";
}

// The automatic radius depends on the other points, so the test empties the editor first and then
// watches the value change as a second point arrives.
TEST(hcl_lut_cone_tools, a_lone_automatic_point_gets_the_32_bit_minimum_and_shows_as_radius_1)
{
    cone_editor e;
    picker pick(e.editor);
    e.editor.reset_button->click();
    e.editor.auto_radius_all_button->click(); // no points: nothing to set, but the button is checked now
    ASSERT_TRUE(e.editor.auto_radius_all_button->isChecked());

    e.editor.pick_new_point_button->click();
    pick.on_picked(ov::pixel_argb(0, 0, 0, 255));
    ov::hcl_lut_cone_item& lone = e.point(0);
    EXPECT_TRUE(lone.auto_radius);
    // With no other point to measure against, the radius stays at the lowest int. The fader must
    // still show a legal position, so it rests at 4096, the position that stands for 1.
    EXPECT_EQ(lone.radius, INT_MIN);
    EXPECT_EQ(e.editor.radius_fader->value(), 4096);
    EXPECT_EQ(e.editor.radius_edit->text(), "0");
    EXPECT_FALSE(e.editor.radius_fader->isEnabled());
    EXPECT_TRUE(e.editor.auto_radius_button->isChecked());

    // A second automatic point: both reach each other.
    e.editor.pick_new_point_button->click();
    // The automatic radius here equals the straight-line distance between the two colours in
    // 16-bit units: 3 and 4 become 771 and 1028, and the root of the sum of their squares is 1285.
    // The first point is recomputed too, although only the second was added.
    pick.on_picked(ov::pixel_argb(3, 4, 0, 255));
    EXPECT_EQ(e.point(0).radius, 1285);
    EXPECT_EQ(e.point(1).radius, 1285);
    EXPECT_TRUE(e.editor.auto_radius_all_button->isChecked());
}

// A preset click reports once for each point it adds and once more at its end, so a click that
// adds nothing still reports once.
TEST(hcl_lut_cone_tools, presets_add_only_the_points_not_there_already_and_always_notify)
{
    cone_editor e;
    // Identifies the points by their red channel, divided by 257 to get back to 8 bits, in list
    // order. New points go to the end, so the order also shows which click added them.
    auto greys = [&] {
        std::vector<int> v;
        for (const auto& p : e.editor.cone_model->points)
            v.push_back(p->source.r / 257);
        return v;
    };
    e.editor.three_way_button->click();
    EXPECT_EQ(greys(), (std::vector<int>{69, 128, 199, 71}));
    // Only 71 was new, which makes one report for the add and one for the end.
    EXPECT_EQ(e.changes, 2);

    e.editor.two_way_button->click();
    e.editor.two_way_button->click();
    EXPECT_EQ(greys(), (std::vector<int>{69, 128, 199, 71, 58, 186}));
    EXPECT_EQ(e.point(4).radius, 54000);
    EXPECT_EQ(e.point(5).radius, 57000);
    // The first two-way click adds 58 and 186 and reports three times; the repeated click finds
    // both there and reports once.
    EXPECT_EQ(e.changes, 2 + 3 + 1);

    // Once the start point 128 is edited, the preset's 128 is new again; its automatic flag follows the
    // all-automatic button.
    e.point(1).target.r = 40000;
    // setChecked does not emit clicked, so this sets the state of the button without running a
    // click on it; the existing points keep their flags.
    e.editor.auto_radius_all_button->setChecked(true);
    e.editor.three_way_button->click();
    EXPECT_EQ(greys(), (std::vector<int>{69, 128, 199, 71, 58, 186, 128}));
    EXPECT_TRUE(e.point(6).auto_radius);
    // Preset points arrive unselected, unlike a picked point, which becomes the selection.
    EXPECT_FALSE(e.point(6).isSelected());
}

// Starts from a mixed state, one flag set and two clear, because that is where setting all and
// inverting each would differ.
TEST(hcl_lut_cone_tools, automatic_radius_buttons)
{
    cone_editor e;
    // The all-automatic button sets every flag while some point has none, and clears them once all have.
    e.point(0).auto_radius = true;
    e.editor.auto_radius_all_button->click();
    for (const auto& p : e.editor.cone_model->points)
        EXPECT_TRUE(p->auto_radius);
    // The point's own button and the radius controls follow the all-automatic button although this
    // test has selected no point yet.
    EXPECT_TRUE(e.editor.auto_radius_button->isChecked());
    EXPECT_FALSE(e.editor.radius_fader->isEnabled());
    EXPECT_FALSE(e.editor.radius_edit->isEnabled());
    e.editor.auto_radius_all_button->click();
    for (const auto& p : e.editor.cone_model->points)
        EXPECT_FALSE(p->auto_radius);
    EXPECT_FALSE(e.editor.auto_radius_button->isChecked());
    EXPECT_TRUE(e.editor.radius_fader->isEnabled());
    EXPECT_EQ(e.changes, 2);

    // The point's own button sets its flag only.
    e.select(2);
    e.editor.auto_radius_button->click();
    EXPECT_TRUE(e.point(2).auto_radius);
    EXPECT_FALSE(e.point(1).auto_radius);
    EXPECT_FALSE(e.editor.radius_edit->isEnabled());
    EXPECT_EQ(e.changes, 3);
}

// Works on one selected point and counts one report per click: one for the eye, two for the mask
// and three for the falloffs make 6. Enabling the point through the mask button adds no report of
// its own.
TEST(hcl_lut_cone_tools, mask_eye_and_falloff_edit_the_selected_point)
{
    cone_editor e;
    ov::hcl_lut_cone_item& p = e.select(1);
    e.editor.eye_button->click();
    EXPECT_TRUE(p.disabled);
    e.editor.mask_button->click();
    EXPECT_TRUE(p.show_influence);
    EXPECT_FALSE(p.disabled) << "showing the influence enables the point";
    EXPECT_FALSE(e.editor.eye_button->isChecked());
    e.editor.mask_button->click();
    EXPECT_FALSE(p.show_influence);

    const std::pair<ov::button_dark*, ov::falloff_type> falloffs[] = {
        {e.editor.falloff_constant_button, ov::falloff_type::constant},
        {e.editor.falloff_smooth_button, ov::falloff_type::smooth},
        {e.editor.falloff_linear_button, ov::falloff_type::linear}};
    for (auto [b, falloff] : falloffs) {
        b->click();
        EXPECT_EQ(p.falloff, falloff);
        EXPECT_TRUE(b->isChecked());
    }
    EXPECT_EQ(e.changes, 6);

    // The selection sync checks the falloff button of the point.
    p.falloff = ov::falloff_type::constant;
    // The falloff was written straight to the point, past the buttons, so only this callback can
    // bring them into line.
    p.on_selected();
    EXPECT_TRUE(e.editor.falloff_constant_button->isChecked());
}

// Covers both ways a handler can be reached without a point: directly from a control, and later
// through a picker's receiver.
TEST(hcl_lut_cone_tools, without_a_selected_point_every_handler_does_nothing)
{
    cone_editor e;
    picker pick(e.editor);
    int dialogs = 0;
    e.editor.get_color = [&](const QColor&, QWidget*) {
        ++dialogs;
        return QColor(Qt::red);
    };
    // Copies the points as plain cone_point values rather than keeping the shared pointers, so a
    // change made by a handler shows up as a difference.
    std::vector<ov::cone_point> before;
    for (const auto& p : e.editor.cone_model->points)
        before.push_back(*p);

    for (QPushButton* b : std::initializer_list<QPushButton*>{
             e.editor.mask_button, e.editor.eye_button, e.editor.trash_button, e.editor.falloff_constant_button,
             e.editor.falloff_smooth_button, e.editor.auto_radius_button, e.editor.source_color_button,
             e.editor.target_color_button})
        b->click();
    for (ov::button_dark* b : {e.editor.source_pick_button, e.editor.target_pick_button}) {
        b->click();
        pick.on_picked(ov::pixel_argb(1, 2, 3, 255));
        EXPECT_TRUE(b->isChecked()) << "a pipette stays checked until a colour arrives for a point";
    }
    // The same kind of call edits the radius in radius_fader_and_field, so the missing selection
    // alone holds it back here.
    e.editor.radius_fader->set_value(409600, true);
    e.editor.target_hue_fader->set_value(90, true);
    e.editor.source_chroma_fader->set_value(70, true);
    e.editor.target_luminance_fader->on_right_click();

    EXPECT_EQ(dialogs, 0);
    EXPECT_EQ(e.changes, 0);
    // A fader at 409600 would put 100 in the field if a point were selected.
    EXPECT_EQ(e.editor.radius_edit->text(), "0");
    ASSERT_EQ(e.editor.cone_model->points.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(e.point(i).source, before[i].source);
        EXPECT_EQ(e.point(i).target, before[i].target);
        EXPECT_EQ(e.point(i).radius, before[i].radius);
        EXPECT_EQ(e.point(i).falloff, before[i].falloff);
        EXPECT_FALSE(e.point(i).disabled || e.point(i).show_influence || e.point(i).auto_radius);
    }
}

TEST(hcl_lut_cone_tools, delete_and_reset)
{
    cone_editor e;
    e.select(1);
    ASSERT_NE(e.point(1).marker, nullptr);
    // A weak pointer adds no owner, so expired() proves that the deletion released the last
    // reference, including those of the scene and the selection.
    const std::weak_ptr<ov::hcl_lut_cone_item> gone = e.editor.cone_model->points[1];
    e.editor.trash_button->click();
    EXPECT_TRUE(gone.expired());
    EXPECT_EQ(e.editor.cone_model->points.size(), 2u);
    EXPECT_EQ(e.editor.scene->items().size(), 3) << "the model and two points, no marker left";
    EXPECT_EQ(e.changes, 1);

    // A point still held elsewhere is deleted from the list and the scene, and lives on outside.
    std::shared_ptr<ov::hcl_lut_cone_item> held = e.editor.cone_model->points[0];
    e.select(0);
    e.editor.trash_button->click();
    EXPECT_EQ(held->scene(), nullptr);
    EXPECT_EQ(held->marker, nullptr);
    // One owner left means the editor has dropped its references; the item now lives only as long
    // as this local pointer.
    EXPECT_EQ(held.use_count(), 1);

    e.editor.auto_radius_all_button->setChecked(true);
    e.editor.reset_button->click();
    e.editor.reset_button->click(); // with no points it still notifies
    EXPECT_TRUE(e.editor.cone_model->points.empty());
    EXPECT_EQ(e.editor.scene->items().size(), 1);
    EXPECT_FALSE(e.editor.auto_radius_all_button->isChecked());
    EXPECT_TRUE(e.editor.auto_radius_button->isHidden());
    // Two deletions and two resets make 4; setting the button's state in between reported nothing.
    EXPECT_EQ(e.changes, 4);
}

// Picks onto an existing point replace one of its colours instead of adding a point. The recorded
// hook runs for these picks as well, but each pick reports a single change, where a new point
// reports two.
TEST(hcl_lut_cone_tools, picked_source_and_target_colours)
{
    cone_editor e;
    picker pick(e.editor);
    int recorded = 0;
    e.editor.new_point_added_from_color_picker = [&] { ++recorded; };
    ov::hcl_lut_cone_item& p = e.select(1);
    p.disabled = true;

    e.editor.source_pick_button->click();
    pick.on_picked(ov::pixel_argb(0, 255, 0, 255));
    EXPECT_EQ(p.source, words(0, 65535, 0));
    // The original source keeps the colour the point started with, so a later pick moves only the
    // current source.
    EXPECT_EQ(p.original_source, words(32896, 32896, 32896));
    EXPECT_TRUE(p.disabled) << "a new source leaves the point disabled";
    EXPECT_EQ(e.editor.source_hue, 120.0f);
    EXPECT_EQ(e.editor.source_hue_edit->text(), "120");
    EXPECT_FALSE(e.editor.source_pick_button->isChecked());
    EXPECT_TRUE(e.editor.source_color_button->styleSheet().contains("rgb(0,255,0)"));

    e.editor.target_pick_button->click();
    pick.on_picked(ov::pixel_argb(255, 0, 255, 255));
    EXPECT_EQ(p.target, words(65535, 0, 65535));
    EXPECT_FALSE(p.disabled) << "a new target enables the point";
    EXPECT_FALSE(e.editor.eye_button->isChecked());
    EXPECT_FALSE(e.editor.target_pick_button->isChecked());
    EXPECT_EQ(e.editor.target_hue_edit->text(), "300");
    EXPECT_EQ(recorded, 2);
    EXPECT_EQ(e.changes, 2);

    // A colour that arrives after its point was deleted is dropped; the pipette stays checked.
    e.editor.target_pick_button->click();
    // This destroys the item behind p, so p must not be used from here on. The receiver kept by
    // the picker is called all the same and has to notice that its point is gone.
    e.editor.trash_button->click();
    pick.on_picked(ov::pixel_argb(1, 2, 3, 255));
    EXPECT_TRUE(e.editor.target_pick_button->isChecked());
    EXPECT_EQ(recorded, 2);
}

// Both dialogs run through one scripted hook. It reads answer by reference at the time of the
// click, so each step sets the answer first; an invalid QColor stands for a cancelled dialog.
TEST(hcl_lut_cone_tools, colour_dialogs)
{
    cone_editor e;
    QColor offered, answer;
    e.editor.get_color = [&](const QColor& initial, QWidget* parent) {
        EXPECT_EQ(parent, &e.editor);
        offered = initial;
        return answer;
    };
    ov::hcl_lut_cone_item& p = e.select(1);
    // Written to the point without a sync, so the white offered below must be read from the point
    // itself and not from a control.
    p.target = words(65535, 65535, 65535);

    answer = QColor(255, 0, 0);
    e.editor.target_color_button->click();
    EXPECT_EQ(offered, QColor(255, 255, 255));
    EXPECT_EQ(p.target, words(65535, 0, 0));
    EXPECT_TRUE(e.editor.target_color_button->styleSheet().contains("rgb(255,0,0)"));
    EXPECT_EQ(e.changes, 1);

    answer = QColor(0, 255, 255);
    QTest::mouseClick(e.editor.source_color_button, Qt::LeftButton);
    EXPECT_EQ(offered, QColor(128, 128, 128));
    EXPECT_EQ(p.source, words(0, 65535, 65535));
    EXPECT_EQ(p.original_source, words(32896, 32896, 32896));
    EXPECT_EQ(e.editor.source_hue, 180.0f) << "the remembered values follow the new source";
    EXPECT_TRUE(e.editor.source_color_button->styleSheet().contains("rgb(0,255,255)"));
    EXPECT_EQ(e.changes, 2);

    // Cancelled: nothing changes, but the controls are synchronised and the change is still reported.
    answer = QColor();
    // A stray text that no handler has taken over: the sync after the cancelled dialog must put
    // back 0, the hue of the red target.
    e.editor.target_hue_edit->setText("7");
    e.editor.target_color_button->click();
    EXPECT_EQ(p.target, words(65535, 0, 0));
    EXPECT_EQ(e.editor.target_hue_edit->text(), "0");
    EXPECT_EQ(e.changes, 3);

    // A point deleted while the dialog is open is left alone.
    e.editor.get_color = [&](const QColor&, QWidget*) {
        e.editor.trash_button->click();
        return QColor(Qt::blue);
    };
    // The hook deletes the selected point before it returns blue, so the handler resumes without
    // its point. The reference p is dead after this click.
    e.editor.target_color_button->click();
    EXPECT_EQ(e.editor.cone_model->points.size(), 2u);
    EXPECT_EQ(e.changes, 4) << "only the deletion reported";
}

// Fader, field and radius share one scale: the fader runs at 4096 per field unit v, and the radius
// is 4 * v * v. So 409600 gives v = 100 and radius 40000. Fractions are cut: 5000 gives v of about
// 1.22 and 5.96, stored as 5, while the field shows 1.
TEST(hcl_lut_cone_tools, radius_fader_and_field)
{
    cone_editor e;
    ov::hcl_lut_cone_item& p = e.select(1);
    struct row {
        float fader;
        int radius;
        const char* field;
    };
    const row fader_rows[] = {{4096, 4, "1"}, {409600, 40000, "100"}, {1048576, 262144, "256"}, {5000, 5, "1"}};
    for (const row& r : fader_rows) {
        // Disabled again for each row, with the eye button to match, so that every move has to
        // enable the point anew.
        p.disabled = true;
        e.editor.eye_button->setChecked(true);
        e.editor.radius_fader->set_value(r.fader, true);
        EXPECT_EQ(p.radius, r.radius) << r.fader;
        EXPECT_EQ(e.editor.radius_edit->text(), r.field) << r.fader;
        EXPECT_FALSE(p.disabled) << "moving the radius enables the point";
        EXPECT_FALSE(e.editor.eye_button->isChecked());
    }

    // The rows run in order on the same point. Numbers outside 1 to 256 are pulled to the nearer
    // end: 0 and -3 give 4, and 300 gives 262144. The two texts that are no number follow that row
    // and expect the radius it left.
    const struct {
        const char* text;
        int radius;
    } field_rows[] = {{"100", 40000}, {"1", 4}, {"256", 262144}, {"77", 23716}, {"0", 4},
                      {"50", 10000}, {"-3", 4},  {"300", 262144}, {"abc", 262144}, {"", 262144}};
    for (const auto& r : field_rows) {
        e.editor.radius_edit->setText(r.text);
        // setText does not emit editingFinished, which Qt sends on Return or loss of focus, so the
        // test emits it by hand.
        emit e.editor.radius_edit->editingFinished();
        EXPECT_EQ(p.radius, r.radius) << r.text;
    }
}
