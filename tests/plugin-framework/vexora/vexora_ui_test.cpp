#include "vexora/vexora_ui.h"

#include "plugin-framework/vexora/editor_fixture.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using namespace VSTGUI;
using editor_test::editor;
using message = std::pair<message_type, uint32_t>;

// ---- class and lifecycle ----

TEST(vexora_ui, closing_switches_masks_and_bypass_off_and_takes_the_frame_down)
{
    editor ed;
    ASSERT_TRUE(ed.view->frame);
    EXPECT_TRUE(ed.view->is_open());
    for (const char* name : {"Mask 0", "Mask 3", "Mask 5", "Global Bypass"})
        ed.typed<ov1::cparameter_boolean_v1>(name).set(true, true);
    ed.host->messages.clear();

    ed.view->close();
    EXPECT_FALSE(ed.view->frame);
    EXPECT_FALSE(ed.view->is_open());
    for (int n = 0; n < 6; ++n)
        EXPECT_FALSE(ed.flag("Mask " + std::to_string(n))) << n;
    EXPECT_FALSE(ed.flag("Global Bypass"));
    // Every switch is told to the host, changed or not, in this order.
    std::vector<message> expected;
    for (int n = 0; n < 6; ++n)
        expected.emplace_back(message_type::value_changed_in_plugin, hash_id("Mask " + std::to_string(n)));
    expected.emplace_back(message_type::value_changed_in_plugin, hash_id("Global Bypass"));
    EXPECT_EQ(ed.host->received(), expected);

    ed.host->messages.clear();
    ed.view->close();
    EXPECT_EQ(ed.host->received(), expected) << "a second close only repeats the switches";
    EXPECT_TRUE(ed.view->process_messages()) << "the loop step still turns, without an editor";
}

TEST(vexora_ui, before_opening_and_after_closing_nothing_reaches_a_control)
{
    editor ed(0, 96, false);
    EXPECT_FALSE(ed.view->process_messages()) << "no window: the base's answer";
    ov1::image picture(4, 4, ov1::image_format_argb8);
    ed.view->set_preview_image(picture);
    EXPECT_EQ(ed.view->preview, nullptr);
    ed.host_color("Source Color 2", 0.5f, 0.2f, 0.1f);
    ed.view->refresh_cone();
    ed.view->undo();
    ed.view->redo();
    EXPECT_EQ(ed.view->pick_target, hash_id("invalid_id"));

    ed.open();
    ASSERT_TRUE(ed.view->preview);
    ed.view->close();
    ed.view->set_preview_image(picture);
    ed.host_color("Source Color 2", 0.1f, 0.2f, 0.3f);
    ed.view->show_point_controls(true);
    ed.view->refresh_cone();
    EXPECT_TRUE(ed.view->process_messages());
}

TEST(vexora_ui, the_loop_step_refuses_other_threads_and_shows_delivered_images)
{
    editor ed;
    ov1::image picture(8, 4, ov1::image_format_argb8);
    for (int64_t y = 0; y < 4; ++y)
        for (int64_t x = 0; x < 8; ++x) {
            uint8_t* p = static_cast<uint8_t*>(picture.data) + y * picture.row_bytes + x * 4;
            p[0] = 255, p[1] = 200, p[2] = 100, p[3] = 50;
        }
    ed.view->set_preview_image(picture);
    EXPECT_EQ(ed.view->preview->image.width, 8) << "copied at once";
    EXPECT_TRUE(ed.view->preview->bitmapDirty);

    bool answer = true;
    std::thread([&] { answer = ed.view->process_messages(); }).join();
    EXPECT_FALSE(answer);
    EXPECT_TRUE(ed.view->preview->bitmapDirty) << "another thread touches nothing";

    EXPECT_TRUE(ed.view->process_messages());
    EXPECT_FALSE(ed.view->preview->bitmapDirty);
    EXPECT_TRUE(ed.view->preview->getDrawBackground()) << "the picture was made";
}

TEST(vexora_ui, a_frame_that_cannot_open_leaves_no_editor_behind)
{
    editor ed(0, 96, false);
    // The window's handle stays set, but its native window is gone before the frame opens on it.
    ed.window = ov1::window_class::instance("ov_icon").create(ed.view->get_preferred_size(), "Vexora", nullptr);
    ed.display.destroy_window(ed.window->handle());
    ed.view->open(ed.window);
    EXPECT_FALSE(ed.view->frame);
    EXPECT_EQ(ed.view->cone, nullptr);
    EXPECT_EQ(ed.view->undo_current, 0);
    ed.host_color("Source Color 0", 0.5f, 0.2f, 0.1f);
    ed.typed<ov1::cparameter_continuous_v1>("Radius 0").set(50, true);
    ed.view->refresh_cone();
    ed.view->set_preview_image(ov1::image(2, 2, ov1::image_format_argb8));
    ed.view->close();
}

TEST(vexora_ui, action_ids_are_the_hashes_of_their_names_and_no_control_is_invalid)
{
    EXPECT_EQ(ov1::vexora_ui::undo_action, hash_id("Undo"));
    EXPECT_EQ(ov1::vexora_ui::redo_action, hash_id("Redo"));
    EXPECT_EQ(ov1::vexora_ui::two_way_action, hash_id("2-Way Color Correction"));
    EXPECT_EQ(ov1::vexora_ui::three_way_action, hash_id("3-Way Color Correction"));
    EXPECT_EQ(ov1::vexora_ui::delete_point_action, hash_id("Delete Point"));
    EXPECT_EQ(ov1::vexora_ui::delete_all_action, hash_id("Delete All"));
    EXPECT_EQ(ov1::vexora_ui::eyedropper_add_action, hash_id("Eyedropper Add"));
    EXPECT_EQ(ov1::vexora_ui::no_pick, 0x6F12B008u);

    editor ed;
    int controls = 0;
    for (CView* v : ed.all_views())
        if (auto* c = dynamic_cast<CControl*>(v)) {
            ++controls;
            EXPECT_NE(uint32_t(c->getTag()), ov1::vexora_ui::no_pick);
        }
    EXPECT_GT(controls, 50);
}

TEST(vexora_ui, reopening_builds_a_fresh_editor_and_ring)
{
    editor ed;
    ed.click(ed.with_tag(ov1::vexora_ui::two_way_action));
    EXPECT_EQ(ed.view->undo_current, 1);
    ed.view->close();
    ed.open();
    ASSERT_TRUE(ed.view->frame);
    EXPECT_EQ(ed.view->undo_current, 0);
    EXPECT_EQ(ed.view->undo_newest, 0);
    EXPECT_EQ(ed.view->undo_ring[0].selected_point, -1);
    EXPECT_TRUE(ed.rings_agree());
    EXPECT_EQ(ed.view->cone->selectedPoint, -1);
    EXPECT_TRUE(ed.view->cone->pointVisible[0]) << "the greys kept from before show at once";
    EXPECT_TRUE(ed.view->cone->pointVisible[1]);
}

} // namespace
