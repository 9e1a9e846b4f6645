/*
 * Drives a MainWindow through its faders, cone points and preset loader, then compares the JSON it
 * produces, its text fields and its undo history. A look is one JSON array, with the slider
 * settings first and one object per point after them. The history hands out entries that read as
 * such arrays too. History sizes are compared with the size at the start of the test, because a
 * recalculation has already recorded an entry before the first edit.
 */
#include "main_window_fixture.h"

#include "preset_document.h"

#include "ov/button_dark.h"
#include "ov/controls.h"
#include "ov/fader.h"

namespace {

using vexora_test::main_window_fixture;
using window_look = main_window_fixture;

TEST_F(window_look, preset_document_round_trips_through_the_window)
{
    MainWindow& w = *window;
    w.chroma_fader->set_value(-500, false);
    w.luminance_fader->set_value(3625, false);
    w.protect_fader->set_value(40, false);
    w.contrast_x8->setChecked(true);
    w.cone_editor->cone_model->points.clear();
    auto p = add_point(65535, 1, 257);
    p->target = {100, 200, 300, 0};
    p->radius = 4321;
    p->falloff = ov::falloff_type::smooth;
    p->disabled = true;
    p->setSelected(true);
    add_point(7, 8, 9)->auto_radius = false;

    const ov::json::value saved = w.preset_to_json();
    ASSERT_EQ(saved.as_array().size(), 3u);
    EXPECT_EQ(saved.as_array()[0]["slider_luminance"].as_int(), 3625);
    EXPECT_TRUE(saved.as_array()[1]["selected"].as_bool());

    // Another look, then the saved one back.
    w.on_reset_sliders();
    w.protect_fader->set_value(0, false);
    w.clear_cone();
    w.load_preset(ov::json::parse(preset_text(saved)), false);
    EXPECT_EQ(w.preset_to_json(), saved);
    // The fields show scaled numbers: luminance 3625 / 125 = 29 and chroma -500 / 10 = -50, while
    // the skin-tone value 40 appears unscaled.
    EXPECT_EQ(w.luminance_field->text(), "29");
    EXPECT_EQ(w.chroma_field->text(), "-50");
    EXPECT_EQ(w.protect_field->text(), "40");
    EXPECT_FALSE(w.loading_preset);
    EXPECT_EQ(w.cone_editor->cone_model->points[0]->original_source.r, 65535);
}

TEST_F(window_look, stored_values_outside_the_ranges)
{
    MainWindow& w = *window;
    w.clear_cone();
    w.load_preset(ov::json::parse("[{\"slider_chroma\": 5000, \"slider_luminance\": true, \"slider_contrast\": -2000,"
                                  " \"protect_skintones_amount\": 500, \"boost_skintones_amount\": -101},"
                                  " {\"color_original_r\": 70000}]"),
                  false);
    EXPECT_EQ(w.chroma_fader->value(), 1000);
    EXPECT_EQ(w.chroma_field->text(), "100") << "the field shows the clamped fader";
    EXPECT_EQ(w.contrast_fader->value(), -1000);
    // The stored true is not a number, so it reads as 0 and not as 1.
    EXPECT_EQ(w.luminance_fader->value(), 0);
    EXPECT_EQ(w.protect_fader->value(), 100);
    EXPECT_EQ(w.protect_field->text(), "500") << "skin-tone fields show the stored number";
    EXPECT_EQ(w.boost_field->text(), "-101");
    ASSERT_EQ(w.cone_editor->cone_model->points.size(), 1u);
    const auto& point = *w.cone_editor->cone_model->points[0];
    // Colours wrap to 16 bits where the faders clamp: 70000 - 65536 = 4464. The object has no
    // radius, so the point gets the default 21845.
    EXPECT_EQ(point.source.r, 70000 & 0xFFFF);
    EXPECT_EQ(point.radius, 21845);
    EXPECT_FALSE(point.isSelected());
}

TEST_F(window_look, undo_and_redo_whole_looks)
{
    MainWindow& w = *window;
    ov::button_dark* undo = w.cone_editor->undo_button;
    ov::button_dark* redo = w.cone_editor->redo_button;
    const int start = w.undo_history.size();
    ASSERT_GE(start, 1) << "the first recalculation records the start";

    w.chroma_fader->set_value(100, true);
    w.chroma_fader->set_value(200, true);
    // Each of the two edits adds its own entry; they are not merged although they move the same
    // fader.
    EXPECT_EQ(w.undo_history.size(), start + 2);
    EXPECT_TRUE(undo->isEnabled());
    EXPECT_FALSE(redo->isEnabled());

    w.do_undo();
    EXPECT_EQ(w.chroma_fader->value(), 100);
    EXPECT_EQ(w.chroma_field->text(), "10");
    EXPECT_TRUE(redo->isEnabled());
    // A recalculation of the same look (a zoom, a mouse release) keeps the redo step.
    w.update_image();
    EXPECT_EQ(w.undo_history.size(), start + 2);
    EXPECT_TRUE(redo->isEnabled());
    w.do_redo();
    EXPECT_EQ(w.chroma_fader->value(), 200);
    EXPECT_FALSE(redo->isEnabled());

    // Undo, then a new edit: the redo step goes.
    w.do_undo();
    w.contrast_fader->set_value(-300, true);
    // The undo went back to the look with chroma 100. The new edit drops the entry for 200 and
    // adds its own, so the size stays at start + 2 while the redo step is gone.
    EXPECT_EQ(w.undo_history.size(), start + 2);
    EXPECT_FALSE(redo->isEnabled());

    while (w.undo_history.can_undo())
        w.do_undo();
    EXPECT_FALSE(undo->isEnabled());
    EXPECT_EQ(w.chroma_fader->value(), 0);
    EXPECT_EQ(w.contrast_fader->value(), 0);
}

// A preset loaded through the box records one entry after all its points, none when the look is the same.
TEST_F(window_look, a_loaded_preset_is_one_undo_entry)
{
    MainWindow& w = *window;
    const int before = w.undo_history.size();
    const ov::json::value look = ov::json::parse(
        "[{\"slider_chroma\": 300}, {\"color_original_r\": 100}, {\"color_original_r\": 200}, {\"color_original_r\": 300}]");
    w.clear_cone();
    w.load_preset(look, true);
    // Clearing the cone and adding the three points must not leave entries of their own. The new
    // entry holds four elements, the settings object and three points.
    EXPECT_EQ(w.undo_history.size(), before + 1);
    EXPECT_EQ(w.undo_history.at(w.undo_history.current()).as_array().size(), 4u);
    w.clear_cone();
    w.load_preset(look, true);
    EXPECT_EQ(w.undo_history.size(), before + 1);
}

} // namespace
