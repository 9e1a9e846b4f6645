/*
 * Checks the cone editor as a whole: its starting points and controls, how the controls follow the
 * selected point, and what it reports when points are added or deleted. Two things update
 * separately: a repaint shows or hides the per-point controls according to the selection, while
 * the values come from the point's on_selected handler or, for a point added already selected,
 * from a short timer. The change count tells edits from mere syncing, so many tests expect it to
 * stay put. The last tests cover radius scaling, teardown with work still pending, and a small
 * numeric helper.
 */
#include "ov/hcl_lut_cone.h"

#include "hcl_lut_cone_test_support.h"

#include <QKeyEvent>
#include <QLabel>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

namespace {

// The controls that make sense only for a selected point. A test below expects exactly 25 of them
// to be visible, so a control added to or taken from this list changes that number too.
QList<QWidget*> per_point_controls(const ov::hcl_lut_cone& e)
{
    return {e.radius_fader,          e.radius_edit,           e.target_hue_fader,        e.target_hue_edit,
            e.target_chroma_fader,   e.target_chroma_edit,    e.target_luminance_fader,  e.target_luminance_edit,
            e.source_hue_fader,      e.source_hue_edit,       e.source_chroma_fader,     e.source_chroma_edit,
            e.source_luminance_fader, e.source_luminance_edit, e.source_pick_button,      e.source_color_button,
            e.target_pick_button,    e.target_color_button,   e.falloff_linear_button,   e.falloff_constant_button,
            e.falloff_smooth_button, e.trash_button,          e.eye_button,              e.mask_button,
            e.auto_radius_button};
}

// Holds both per-point buttons and those that are there without a selection, since each needs a
// picture. The two colour buttons are left out; set_button_color() shows how such a button gets
// its look from a style sheet instead.
QList<ov::button_dark*> dark_buttons(const ov::hcl_lut_cone& e)
{
    return {e.pick_new_point_button, e.two_way_button,          e.three_way_button,       e.undo_button,
            e.redo_button,           e.source_pick_button,      e.target_pick_button,     e.mask_button,
            e.eye_button,            e.auto_radius_button,      e.trash_button,           e.auto_radius_all_button,
            e.reset_button,          e.falloff_linear_button,   e.falloff_constant_button, e.falloff_smooth_button};
}

// isVisible() is true only if the parents are shown as well, so the count means something only for
// an editor that is on screen.
int visible_count(const QList<QWidget*>& widgets)
{
    return int(std::count_if(widgets.begin(), widgets.end(), [](QWidget* w) { return w->isVisible(); }));
}

} // namespace

TEST(hcl_lut_cone, starts_with_three_grey_points_none_selected_and_no_per_point_control)
{
    vexora_test::cone_editor e;
    const auto& points = e.editor.cone_model->points;
    ASSERT_EQ(points.size(), 3u);
    const struct {
        uint16_t value;
        int radius;
    } expected[] = {{17733, 22930}, {32896, 40061}, {51143, 40061}};
    // The greys are the 8-bit values 69, 128 and 199 times 257. Their radii are fixed starting
    // values, not automatic ones: the first two points are 15163 apart in each channel, a distance
    // of about 26263, not 22930.
    for (size_t i = 0; i < 3; ++i) {
        const ov::pixel_argb16 grey{expected[i].value, expected[i].value, expected[i].value, 0};
        EXPECT_EQ(points[i]->source, grey) << i;
        EXPECT_EQ(points[i]->target, grey) << i;
        EXPECT_EQ(points[i]->radius, expected[i].radius) << i;
        EXPECT_EQ(points[i]->falloff, ov::falloff_type::linear) << i;
        EXPECT_EQ(points[i]->parentItem(), e.editor.cone_model) << i;
        EXPECT_TRUE(points[i]->on_selected) << i;
    }
    EXPECT_TRUE(e.editor.scene->selectedItems().isEmpty());
    EXPECT_EQ(e.changes, 0);
    EXPECT_EQ(visible_count(per_point_controls(e.editor)), 0);
    // The casts give the braced list a single element type; with the buttons' and the view's own
    // types the loop could not deduce one.
    for (QWidget* w : {static_cast<QWidget*>(e.editor.view), static_cast<QWidget*>(e.editor.pick_new_point_button),
                       static_cast<QWidget*>(e.editor.two_way_button), static_cast<QWidget*>(e.editor.undo_button),
                       static_cast<QWidget*>(e.editor.auto_radius_all_button),
                       static_cast<QWidget*>(e.editor.reset_button)})
        EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(e.editor.falloff_linear_button->isChecked());

    // The view shows the whole scene at a fixed size on black.
    EXPECT_EQ(e.editor.view->scene(), e.editor.scene);
    EXPECT_EQ(e.editor.view->size(), QSize(440, 338));
    EXPECT_EQ(e.editor.view->sceneRect(), QRectF(0, 0, 440, 338));
    EXPECT_EQ(e.editor.view->background_mode, 2);
    EXPECT_FALSE(e.editor.view->wheel_zoom);
    EXPECT_EQ(e.editor.cone_model->pixmap().size(), QSize(440, 338));
    EXPECT_EQ(e.editor.cone_model->owner, &e.editor);

    // Every button finds its picture, and the fields accept what their faders can show.
    for (ov::button_dark* b : dark_buttons(e.editor))
        EXPECT_FALSE(b->unchecked_icon.normal.isNull()) << b->toolTip().toStdString();
    // These buttons have a second picture for their checked state, which the loop above does not
    // look at.
    for (ov::button_dark* b : {e.editor.auto_radius_button, e.editor.mask_button, e.editor.eye_button,
                               e.editor.auto_radius_all_button})
        EXPECT_FALSE(b->checked_icon.normal.isNull()) << b->toolTip().toStdString();
    // Hue stops at 359 because 360 degrees is the same hue as 0. The radius field ends at 256,
    // half the square root of the largest radius on the fader, 262144.
    const struct {
        ov::lineedit* field;
        int top;
    } fields[] = {{e.editor.source_hue_edit, 359}, {e.editor.target_chroma_edit, 100}, {e.editor.radius_edit, 256}};
    for (const auto& f : fields) {
        const auto* v = qobject_cast<const QIntValidator*>(f.field->validator());
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->top(), f.top);
        EXPECT_EQ(f.field->text(), "0");
    }
    EXPECT_EQ(e.editor.radius_fader->minimum(), 4096);
    EXPECT_EQ(e.editor.radius_fader->maximum(), 1048576);
    // The hue fader starts at 180, so the 0 that the next test finds for a grey point can only
    // come from a sync.
    EXPECT_EQ(e.editor.target_hue_fader->value(), 180);
    EXPECT_EQ(e.editor.eye_button->toolTip(), "Disables the selected point.");
    EXPECT_EQ(e.editor.falloff_smooth_button->toolTip(), "Sets the falloff type of this point to steep.");
}

TEST(hcl_lut_cone, a_selected_point_shows_its_controls_and_values_at_the_next_repaint)
{
    vexora_test::cone_editor e;
    // The two calls do different jobs: the selection decides which controls the repaint shows, and
    // the handler brings the point's values into them.
    e.point(1).setSelected(true);
    e.point(1).on_selected();
    // Visibility follows in paintEvent, so the controls appear with the next repaint.
    e.editor.repaint();
    EXPECT_EQ(visible_count(per_point_controls(e.editor)), 25);
    for (ov::fader* f : {e.editor.target_hue_fader, e.editor.target_chroma_fader, e.editor.source_hue_fader})
        EXPECT_EQ(f->value(), 0);
    EXPECT_EQ(e.editor.target_luminance_fader->value(), 50);
    EXPECT_EQ(e.editor.source_luminance_edit->text(), "50");
    EXPECT_EQ(e.editor.target_hue_edit->text(), "0");
    // Grey 128 is really about 50.196 % luminance; the editor keeps the whole percent that its
    // fader shows.
    EXPECT_EQ(e.editor.target_luminance, 50.0f);
    EXPECT_EQ(e.editor.source_chroma, 0.0f);
    EXPECT_TRUE(e.editor.target_color_button->styleSheet().contains("background-color:rgb(128,128,128);"));
    EXPECT_EQ(e.changes, 0) << "the sync reports nothing";

    // Dropping the selection is enough to hide the controls again at the next repaint; no handler
    // is called for it.
    e.editor.scene->clearSelection();
    e.editor.repaint();
    EXPECT_EQ(visible_count(per_point_controls(e.editor)), 0);
}

TEST(hcl_lut_cone, add_notifies_unless_silent_and_a_selected_point_is_followed_1_ms_later_while_it_lives)
{
    vexora_test::cone_editor e;
    // The second argument is the silent flag: false reports the new point once, true leaves the
    // count as it is.
    e.editor.add(std::make_shared<ov::hcl_lut_cone_item>(e.editor.cone_model, 10, 20, 30), false);
    EXPECT_EQ(e.changes, 1);

    auto green = std::make_shared<ov::hcl_lut_cone_item>(e.editor.cone_model, 0, 255, 0);
    // Selected before add(), because that is the case in which the editor schedules the delayed
    // sync.
    green->setSelected(true);
    e.editor.add(green, true);
    EXPECT_EQ(e.changes, 0 + 1);
    EXPECT_EQ(e.editor.target_hue_edit->text(), "0") << "not yet";
    EXPECT_TRUE(e.editor.scene->selectedItems().contains(green.get()));
    e.settle(20);
    EXPECT_EQ(e.editor.target_hue_edit->text(), "120");
    EXPECT_EQ(e.editor.cone_model->points.back(), green);

    // A point removed before the timer fires is left alone.
    e.editor.scene->clearSelection();
    auto blue = std::make_shared<ov::hcl_lut_cone_item>(e.editor.cone_model, 0, 0, 255);
    blue->setSelected(true);
    // The pointer is moved in so that the test keeps no share of its own: pop_back() then destroys
    // the point while its timer is still pending.
    e.editor.add(std::move(blue), true);
    e.editor.cone_model->points.pop_back();
    e.settle(20);
    // Still green's 120. A sync with the blue point would have shown 240, and one through a
    // dangling pointer would have read freed memory.
    EXPECT_EQ(e.editor.target_hue_edit->text(), "120");
    EXPECT_EQ(e.changes, 1);
}

TEST(hcl_lut_cone, backspace_and_delete_delete_the_selected_point_and_every_key_reaches_the_parent)
{
    // Stands in for the window around the editor and records each key that arrives, so a key
    // swallowed by the editor, or delivered twice, makes the comparison below fail.
    struct parent_widget : QWidget {
        std::vector<int> keys;
        void keyPressEvent(QKeyEvent* event) override { keys.push_back(event->key()); }
    };
    struct row {
        Qt::Key key;
        bool select;
        size_t points_after;
        int changes;
    };
    // The last two rows are the negative cases: Delete with nothing selected, and a key without a
    // meaning here while a point is selected. Neither may remove a point or report a change.
    const row rows[] = {{Qt::Key_Delete, true, 2, 1},
                        {Qt::Key_Backspace, true, 2, 1},
                        {Qt::Key_Delete, false, 3, 0},
                        {Qt::Key_A, true, 3, 0}};
    for (const row& r : rows) {
        parent_widget parent;
        // The parent owns the editor and deletes it at the end of each row, so every row starts
        // again with three points.
        auto* editor = new ov::hcl_lut_cone(&parent);
        int changes = 0;
        editor->cone_model->on_change = [&] { ++changes; };
        ov::hcl_lut_cone_item* first = editor->cone_model->points[0].get();
        if (r.select)
            first->setSelected(true);
        QTest::keyClick(editor, r.key);
        EXPECT_EQ(editor->cone_model->points.size(), r.points_after) << r.key;
        EXPECT_EQ(changes, r.changes) << r.key;
        EXPECT_EQ(parent.keys, std::vector<int>{r.key});
        if (r.points_after == 2) {
            // Only the address is compared. The point behind first has been deleted by now and
            // must not be dereferenced.
            EXPECT_NE(editor->cone_model->points[0].get(), first);
            EXPECT_EQ(editor->scene->items().size(), 3) << "the model and the two points left";
        }
    }
}

TEST(hcl_lut_cone, undo_and_redo_only_emit_their_signals)
{
    vexora_test::cone_editor e;
    QSignalSpy undo(&e.editor, &ov::hcl_lut_cone::undo_clicked);
    QSignalSpy redo(&e.editor, &ov::hcl_lut_cone::redo_clicked);
    e.editor.undo_button->click();
    e.editor.redo_button->click();
    // Redo is clicked twice so that the two counts differ; signals connected the wrong way round
    // would show up.
    e.editor.redo_button->click();
    EXPECT_EQ(undo.count(), 1);
    EXPECT_EQ(redo.count(), 2);
    EXPECT_EQ(e.changes, 0);
    EXPECT_EQ(e.editor.cone_model->points.size(), 3u);

    const QTransform before = e.editor.view->transform();
    // The second factor is the reciprocal of the first, so zooming in and back out has to end at
    // the same transform, and neither call counts as an edit.
    e.editor.zoom(1.2f);
    e.editor.zoom(0.8333333f);
    EXPECT_EQ(e.editor.view->transform(), before);
    EXPECT_EQ(e.changes, 0);
}

TEST(hcl_lut_cone, set_button_color_writes_the_background_with_a_black_border)
{
    QPushButton b;
    ov::hcl_lut_cone::set_button_color(&b, 12, 34, 56);
    // A widget's style sheet also applies to its tooltip, so the tooltip gets a rule of its own;
    // without one it could take on the button's colour.
    EXPECT_EQ(b.styleSheet(), "QPushButton{border:1px solid black;background-color:rgb(12,34,56);}QToolTip{border:1px "
                              "solid rgb(99,99,99);background-image:none;background-color:rgb(47,47,47);}");
    // At 23 by 22 pixels, (11, 11) is well inside the fill and (0, 0) lies on the 1 pixel border.
    b.resize(23, 22);
    EXPECT_EQ(b.grab().toImage().pixelColor(11, 11), QColor(12, 34, 56));
    EXPECT_EQ(b.grab().toImage().pixelColor(0, 0), QColor(0, 0, 0));
}

TEST(hcl_lut_cone, radius_controls_show_the_radius_on_a_square_root_scale)
{
    vexora_test::cone_editor e;
    // The field shows half the square root of the radius, cut to a whole number, and the fader
    // 2048 times the root. For 40000 the root is 200, giving 100 and 409600; for 21845 it is
    // 147.8, giving 73. Radius 1 would put the fader at 2048, below its minimum, so it stops at
    // 4096 while the field shows 0. Zero and negative radii end up there too.
    const struct {
        int32_t radius;
        const char* field;
        int fader;
    } rows[] = {
        {21845, "73", int(std::sqrt(21845.0f) * 2048)},
        {22930, "75", int(std::sqrt(22930.0f) * 2048)},
        {40061, "100", int(std::sqrt(40061.0f) * 2048)},
        {54000, "116", int(std::sqrt(54000.0f) * 2048)},
        {57000, "119", int(std::sqrt(57000.0f) * 2048)},
        {40000, "100", 409600},
        {262144, "256", 1048576},
        {4, "1", 4096},
        {1, "0", 4096},
        {0, "0", 4096},
        {INT_MIN, "0", 4096}, // the lone automatic point
    };
    for (const auto& r : rows) {
        e.editor.set_radius_controls(r.radius);
        EXPECT_EQ(e.editor.radius_edit->text(), r.field) << r.radius;
        EXPECT_EQ(e.editor.radius_fader->value(), r.fader) << r.radius;
    }
    // Setting the controls from a radius is a sync, not an edit, so no row may report a change.
    EXPECT_EQ(e.changes, 0);
}

TEST(hcl_lut_cone, destruction_leaves_no_item_deleted_twice)
{
    // Run under the address sanitizer: a selected point with its marker, a point held elsewhere, and a
    // pending 1 ms sync all outlive or meet the editor's end cleanly.
    std::shared_ptr<ov::hcl_lut_cone_item> held;
    {
        vexora_test::cone_editor e;
        e.select(0);
        ASSERT_NE(e.point(0).marker, nullptr);
        // A second owner keeps this point alive past the editor, so the scene must let go of it
        // instead of deleting it.
        held = e.editor.cone_model->points[0];
        auto late = std::make_shared<ov::hcl_lut_cone_item>(e.editor.cone_model, 1, 2, 3);
        late->setSelected(true);
        // The scope ends before the event loop runs again, so the sync scheduled here is still
        // pending when the editor is destroyed.
        e.editor.add(late, true);
    }
    // The surviving point must hold no pointer into the destroyed editor: not to the scene, the
    // cone model or its marker.
    EXPECT_EQ(held->scene(), nullptr);
    EXPECT_EQ(held->parentItem(), nullptr);
    EXPECT_EQ(held->marker, nullptr);
    // Gives a timer that outlived the editor time to fire, which the sanitizer would then report.
    QTest::qWait(10);
}

TEST(hcl_lut_cone, channel_overflow_ratio_relates_an_overshoot_to_the_room_left)
{
    // The ratio is the delta divided by the room left in its direction, or 0 if the delta fits. At
    // 65000 there are 535 steps up to 65535, so 1070 gives 2. 535.5 still counts as fitting,
    // because the overshoot is less than a whole step. Downwards the room is the channel itself
    // and the sign stays: −200 at 100 gives −2.
    const struct {
        int channel;
        float delta, expected;
    } rows[] = {
        {65000, 536.0f, 536.0f / 535.0f}, {65000, 1070.0f, 2.0f}, {65000, 535.0f, 0.0f}, {65000, 535.5f, 0.0f},
        {100, -100.0f, 0.0f},             {100, -200.0f, -2.0f},  {30000, 10.0f, 0.0f},
    };
    for (const auto& r : rows)
        EXPECT_FLOAT_EQ(ov::channel_overflow_ratio(r.channel, r.delta), r.expected) << r.channel << " " << r.delta;
}
