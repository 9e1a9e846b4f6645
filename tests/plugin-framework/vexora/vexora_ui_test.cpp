/*
 * Exercises the plugin's colour editor as a host and a user would. A test builds an `editor`
 * fixture, feeds it through parameter changes, clicks, typed text, keys or preview images, then
 * compares the parameters, the controls, the cone and the undo rings. Parameter changes run both
 * ways: a change flagged as the host's moves controls and may select a point, while a press or a
 * typed value writes parameters and opens an undo step. The selected point decides which
 * parameters the point controls are tagged with, so most tests first bring a point into use with
 * `host_color`. Order matters throughout, since selection, focus, a running pick and the position
 * in the rings carry over from one action to the next.
 */
#include "vexora/vexora_ui.h"

#include "vexora/plugin_toolbar.h"

#include "plugin-framework/vexora/editor_fixture.h"
#include "platform/vstgui/kit_harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <thread>

namespace {

using namespace VSTGUI;
using editor_test::editor;
using message = std::pair<message_type, uint32_t>;

// ---- class and lifecycle ----

TEST(vexora_ui, closing_switches_masks_and_bypass_off_and_takes_the_frame_down)
{
    // Without arguments the fixture opens its window at once; passing false as third argument, as
    // other tests do, leaves the opening to the test.
    editor ed;
    ASSERT_TRUE(ed.view->frame);
    EXPECT_TRUE(ed.view->is_open());
    // Masks 1, 2 and 4 stay off on purpose, so that the messages expected below include switches
    // whose value does not change on closing. The second true marks the change as the host's.
    for (const char* name : {"Mask 0", "Mask 3", "Mask 5", "Global Bypass"})
        ed.typed<ov1::cparameter_boolean_v1>(name).set(true, true);
    // Drops what the setup itself sent, so the comparison below sees the messages of the close
    // alone.
    ed.host->messages.clear();

    ed.view->close();
    EXPECT_FALSE(ed.view->frame);
    EXPECT_FALSE(ed.view->is_open());
    for (int n = 0; n < 6; ++n)
        EXPECT_FALSE(ed.flag("Mask " + std::to_string(n))) << n;
    EXPECT_FALSE(ed.flag("Global Bypass"));
    // Every switch is told to the host, changed or not, in this order.
    std::vector<message> expected;
    // Six masks in ascending order and then the bypass make seven messages. The comparison is of
    // whole vectors, so a missing, extra or reordered message fails.
    for (int n = 0; n < 6; ++n)
        expected.emplace_back(message_type::value_changed_in_plugin, hash_id("Mask " + std::to_string(n)));
    expected.emplace_back(message_type::value_changed_in_plugin, hash_id("Global Bypass"));
    EXPECT_EQ(ed.host->received(), expected);

    ed.host->messages.clear();
    ed.view->close();
    EXPECT_EQ(ed.host->received(), expected) << "a second close only repeats the switches";
    EXPECT_TRUE(ed.view->process_messages()) << "the loop step still turns, without an editor";
}

// Runs the same kind of calls in both closed states: before the first opening, when no control has
// been built, and after closing, when the controls are gone. Surviving the calls is a large part
// of the check, hence the few expectations.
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
    // An undo, a redo or a refresh without an editor must not start a pick; the target still has
    // its idle value.
    EXPECT_EQ(ed.view->pick_target, hash_id("invalid_id"));

    ed.open();
    ASSERT_TRUE(ed.view->preview);
    ed.view->close();
    ed.view->set_preview_image(picture);
    ed.host_color("Source Color 2", 0.1f, 0.2f, 0.3f);
    // Showing the point controls has nothing to show here, since the closed view has no frame; the
    // call must simply return.
    ed.view->show_point_controls(true);
    ed.view->refresh_cone();
    EXPECT_TRUE(ed.view->process_messages());
}

// Delivery and display are two stages: `set_preview_image` copies the pixels and marks the bitmap
// dirty, and the loop step later turns them into the drawn background. The test looks at the state
// after each stage.
TEST(vexora_ui, the_loop_step_refuses_other_threads_and_shows_delivered_images)
{
    editor ed;
    ov1::image picture(8, 4, ov1::image_format_argb8);
    for (int64_t y = 0; y < 4; ++y)
        for (int64_t x = 0; x < 8; ++x) {
            // Rows are found through `row_bytes` rather than width times 4, because a row may be
            // padded. The four bytes of a pixel are alpha, red, green and blue.
            uint8_t* p = static_cast<uint8_t*>(picture.data) + y * picture.row_bytes + x * 4;
            p[0] = 255, p[1] = 200, p[2] = 100, p[3] = 50;
        }
    ed.view->set_preview_image(picture);
    EXPECT_EQ(ed.view->preview->image.width, 8) << "copied at once";
    EXPECT_TRUE(ed.view->preview->bitmapDirty);

    // Starts as true so that the false expected below can come only from the call in the thread.
    bool answer = true;
    // The join both orders the threads and makes the answer readable: the call has finished before
    // the main thread looks at `answer` or at the preview.
    std::thread([&] { answer = ed.view->process_messages(); }).join();
    EXPECT_FALSE(answer);
    EXPECT_TRUE(ed.view->preview->bitmapDirty) << "another thread touches nothing";

    // The same call from the thread that owns the editor clears the mark, which shows that the
    // refusal above came from the thread and not from the image.
    EXPECT_TRUE(ed.view->process_messages());
    EXPECT_FALSE(ed.view->preview->bitmapDirty);
    EXPECT_TRUE(ed.view->preview->getDrawBackground()) << "the picture was made";
}

// Opening fails halfway here: the view has a window object, but the frame cannot attach to it. The
// view must then look as if it had not been opened, with no frame and no cone.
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
    // From here on a host goes on as usual although nothing opened: colours, radii and images
    // still arrive, and closing is still called. Each path has to cope with the controls being
    // absent.
    ed.host_color("Source Color 0", 0.5f, 0.2f, 0.1f);
    ed.typed<ov1::cparameter_continuous_v1>("Radius 0").set(50, true);
    ed.view->refresh_cone();
    ed.view->set_preview_image(ov1::image(2, 2, ov1::image_format_argb8));
    ed.view->close();
}

// Actions and parameters share one id space, the hash of the name, so a control's tag tells either
// what to do or which parameter to write. The constants are checked against the names since a
// mistyped one would match no control.
TEST(vexora_ui, action_ids_are_the_hashes_of_their_names_and_no_control_is_invalid)
{
    EXPECT_EQ(ov1::vexora_ui::undo_action, hash_id("Undo"));
    EXPECT_EQ(ov1::vexora_ui::redo_action, hash_id("Redo"));
    EXPECT_EQ(ov1::vexora_ui::two_way_action, hash_id("2-Way Color Correction"));
    EXPECT_EQ(ov1::vexora_ui::three_way_action, hash_id("3-Way Color Correction"));
    EXPECT_EQ(ov1::vexora_ui::delete_point_action, hash_id("Delete Point"));
    EXPECT_EQ(ov1::vexora_ui::delete_all_action, hash_id("Delete All"));
    EXPECT_EQ(ov1::vexora_ui::eyedropper_add_action, hash_id("Eyedropper Add"));
    // This value is also the hash of "invalid_id" and is what `pick_target` holds while no pick
    // runs. A control tagged with it could not be told from that idle state, which is why the loop
    // below looks at the tags.
    EXPECT_EQ(ov1::vexora_ui::no_pick, 0x6F12B008u);

    editor ed;
    int controls = 0;
    for (CView* v : ed.all_views())
        if (auto* c = dynamic_cast<CControl*>(v)) {
            ++controls;
            EXPECT_NE(uint32_t(c->getTag()), ov1::vexora_ui::no_pick);
        }
    // Guards the loop itself: if the walk over the views found no controls, the tag check would
    // pass without having tested anything.
    EXPECT_GT(controls, 50);
}

// The click before closing moves the undo position to 1, so a position of 0 after reopening proves
// that the ring was started anew. The greys are parameter values and outlive the editor, so the
// new cone must show them without a fresh change from the host.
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

// ---- layout ----

namespace layout {

// Pixels and units differ here. 120 dpi over 96 is a zoom of 1.25, so the 1024 by 528 pixel window
// gives a frame of 819.2 by 422.4 units. The column takes 494 of the width and leaves 325.2 for
// the preview; the toolbar takes 64 of the height and leaves 358.4 for the panel.
TEST(vexora_ui, a_small_screen_at_125_percent_scales_the_frame_and_scrolls_the_column)
{
    editor ed(0, 120, false);
    // The monitor has to be set before the size is asked for and before opening, because the
    // preferred width is cut to what the screen offers.
    ed.display.set_monitors({{0, 0, 1024, 768}});
    EXPECT_EQ(ed.view->get_preferred_size().width, 1024);
    EXPECT_EQ(ed.view->get_preferred_size().height, 528);
    ed.open();
    ASSERT_TRUE(ed.view->frame);
    EXPECT_DOUBLE_EQ(ed.view->frame->getZoom(), 1.25);
    const CRect frame = ed.view->frame->getViewSize();
    EXPECT_NEAR(frame.getWidth(), 819.2, 1e-9);
    EXPECT_NEAR(frame.getHeight(), 422.4, 1e-9);
    EXPECT_NEAR(ed.view->preview_scroll_view->getViewSize().getWidth(), 325.2, 1e-9);
    CScrollView* panel = ed.right_panel();
    ASSERT_TRUE(panel);
    EXPECT_NEAR(panel->getViewSize().left, 325.2, 1e-9);
    EXPECT_NEAR(panel->getViewSize().getHeight(), 358.4, 1e-9);
    EXPECT_EQ(panel->getContainerSize(), CRect(0, 0, 494, 800));
    EXPECT_EQ(panel->getHorizontalScrollbar(), nullptr);
    ASSERT_TRUE(panel->getVerticalScrollbar());
    EXPECT_TRUE(panel->getVerticalScrollbar()->isVisible()) << "800 units of content in 358.4";
    EXPECT_EQ(panel->getVerticalScrollbar()->getValue(), 0.f);
    EXPECT_EQ(panel->getScrollbarWidth(), 12);
    EXPECT_EQ(ed.view->preview_scroll_view->getStyle(), 67);
    EXPECT_EQ(panel->getStyle(), 6);
    EXPECT_EQ(ed.view->frame->getTooltipDelay(), 4000u);
    EXPECT_TRUE(ed.view->frame->tooltipsEnabled());
    const CRect toolbar = ov1::vexora_ui::toolbar_rect(frame.getWidth());
    EXPECT_NEAR(toolbar.left, 325.2, 1e-9);
    EXPECT_EQ(toolbar.getHeight(), 64);
    // The modifier is a static setting of the control class, not of one slider. Opening the editor
    // sets it to Alt, on which the reset by Alt and click relies.
    EXPECT_EQ(CControl::getDefaultValueModifier(), kAlt);
}

TEST(vexora_ui, the_toolbar_tops_the_column_and_hears_every_parameter_change)
{
    editor ed;
    ov1::COVPluginToolbar* toolbar = nullptr;
    // Searches the direct children of the frame only. The toolbar is a child of the frame beside
    // the scrolling panel, so it stays in place when the column scrolls.
    for (uint32 i = 0; i < ed.view->frame->getNbViews(); ++i)
        if (auto* t = dynamic_cast<ov1::COVPluginToolbar*>(ed.view->frame->getView(i)))
            toolbar = t;
    ASSERT_TRUE(toolbar);
    EXPECT_EQ(toolbar->getViewSize(), CRect(1234, 0, 1728, 64));
    // Enables the button first, so that finding it disabled afterwards can only be the effect of
    // the parameter change.
    toolbar->setDeleteEnabled(true);
    ed.typed<ov1::cparameter_continuous_v1>("Global Chroma").set(10, true);
    EXPECT_FALSE(toolbar->delete_button->getMouseEnabled()) << "a change disables Delete";
}

// At scale 3 the frame is about 341.3 units wide, less than the 494 of the column. The remainder
// would be negative, and the preview's width must come out as 0 instead. The toolbar's rectangle
// keeps its width and runs off to the left: 400 - 494 = -94.
TEST(vexora_ui, a_column_wider_than_the_frame_leaves_the_preview_no_room)
{
    editor ed(0, 288, false); // scale 3: 1024 pixels are 341.3 units
    ed.display.set_monitors({{0, 0, 1024, 768}});
    ed.open();
    ASSERT_TRUE(ed.view->frame);
    EXPECT_EQ(ed.view->preview_scroll_view->getViewSize().getWidth(), 0);
    EXPECT_EQ(ed.view->preview->getViewSize().getWidth(), 0);
    EXPECT_EQ(ov1::vexora_ui::toolbar_rect(400), CRect(-94, 0, 400, 64)) << "the column keeps its width";
}

// Splits the controls into those that work without a selection and those that edit one point. The
// second group exists from the start but is hidden until a point is selected.
TEST(vexora_ui, before_a_point_is_selected_only_the_general_controls_show)
{
    editor ed;
    const ov1::vexora_ui& v = *ed.view;
    for (CView* shown : {static_cast<CView*>(v.cone), static_cast<CView*>(v.eyedropper_add_button),
                         static_cast<CView*>(ed.with_tag(ov1::vexora_ui::two_way_action)),
                         static_cast<CView*>(ed.with_tag(ov1::vexora_ui::three_way_action)),
                         static_cast<CView*>(ed.with_tag(ov1::vexora_ui::undo_action)),
                         static_cast<CView*>(ed.with_tag(ov1::vexora_ui::redo_action)),
                         static_cast<CView*>(v.auto_radius_all_button), static_cast<CView*>(v.delete_all_button),
                         static_cast<CView*>(v.protect_skin_slider), static_cast<CView*>(v.skin_hue_edit),
                         static_cast<CView*>(v.global_luminance_x8_toggle)})
        EXPECT_TRUE(shown && shown->isVisible());
    // Both the source and the target side have a full set of colour controls, so the loop below
    // appends eight views for each side to these eight.
    std::vector<CView*> hidden = {v.mask_toggle,    v.auto_radius_toggle, v.enabled_toggle, v.delete_point_button,
                                  v.falloff_switch, v.radius_slider,      v.radius_edit,    v.radius_blocker};
    for (int side = 0; side < 2; ++side)
        hidden.insert(hidden.end(), {v.eyedropper_buttons[side], v.color_panels[side], v.hue_sliders[side],
                                     v.chroma_sliders[side], v.luma_sliders[side], v.hue_edits[side],
                                     v.chroma_edits[side], v.luma_edits[side]});
    // The pointer is tested along with the visibility, so a control that was not created fails
    // here instead of counting as hidden. The index in the message tells which one it was.
    for (size_t i = 0; i < hidden.size(); ++i)
        EXPECT_TRUE(hidden[i] && !hidden[i]->isVisible()) << i;
    // The editor's own labels; the toolbar's are its own.
    const auto in_toolbar = [](const CView* view) {
        // Climbs from the view itself to the root; one toolbar among the ancestors is enough,
        // however deep the label sits.
        for (; view != nullptr; view = view->getParentView())
            if (dynamic_cast<const ov1::COVPluginToolbar*>(view) != nullptr)
                return true;
        return false;
    };
    int labels = 0;
    // A text edit is itself a text label by inheritance, so it has to be excluded by a second
    // cast, or the number fields would be counted too.
    for (CView* view : ed.all_views())
        if (dynamic_cast<CTextLabel*>(view) && !dynamic_cast<CTextEdit*>(view) && !in_toolbar(view)) {
            ++labels;
            EXPECT_TRUE(view->isVisible());
        }
    // The sum is 15. A label added to the editor changes it, even if that label is visible as it
    // should be.
    EXPECT_EQ(labels, 2 * 4 + 1 + 3 + 3);
}

// Before a selection the point controls carry the ids of point 0, and selecting a point retags
// them. Controls for one parameter share its id: the hue slider, the luminance field and the
// eyedropper of the source side all carry the source colour, so the tag alone does not tell which
// component a control edits.
TEST(vexora_ui, controls_carry_the_ids_of_point_0_the_action_ids_or_their_global_parameter)
{
    editor ed;
    const ov1::vexora_ui& v = *ed.view;
    const std::pair<const CControl*, uint32_t> tags[] = {
        {v.eyedropper_add_button, hash_id("Eyedropper Add")},
        {v.delete_point_button, hash_id("Delete Point")},
        {v.delete_all_button, hash_id("Delete All")},
        {v.auto_radius_all_button, 0},
        {v.cone, 0},
        {v.mask_toggle, hash_id("Mask 0")},
        {v.auto_radius_toggle, hash_id("Auto Radius 0")},
        {v.enabled_toggle, hash_id("Enabled 0")},
        {v.falloff_switch, hash_id("Fall Off 0")},
        {v.radius_slider, hash_id("Radius 0")},
        {v.radius_edit, hash_id("Radius 0")},
        {v.hue_sliders[0], hash_id("Source Color 0")},
        {v.luma_edits[0], hash_id("Source Color 0")},
        {v.eyedropper_buttons[0], hash_id("Source Color 0")},
        {v.color_panels[1], hash_id("Target Color 0")},
        {v.chroma_sliders[1], hash_id("Target Color 0")},
        {v.protect_skin_slider, hash_id("Protect Skin Tones")},
        {v.boost_skin_edit, hash_id("Boost Skin Tones")},
        {v.skin_hue_slider, hash_id("Skin Tone Hue")},
        {v.global_contrast_edit, hash_id("Global Contrast")},
        {v.global_chroma_x8_toggle, hash_id("Global Chroma x8")},
        {v.global_luminance_slider, hash_id("Global Luminance")},
    };
    for (const auto& [control, tag] : tags) {
        ASSERT_TRUE(control);
        // The tag is a signed integer while the ids are unsigned 32-bit hashes. The cast lets an
        // id with its top bit set compare equal.
        EXPECT_EQ(uint32_t(control->getTag()), tag) << std::hex << tag;
    }
    // Places in the frame: the column starts at W − 494 = 1234; the panel 64 below the top.
    const std::pair<const CView*, CRect> places[] = {
        {v.cone, CRect(1255, 75, 1695, 413)},
        {v.eyedropper_add_button, CRect(1255, 418, 1278, 440)},
        {v.delete_all_button, CRect(1672, 418, 1695, 440)},
        {v.hue_sliders[1], CRect(1495, 481, 1671, 497)},
        {v.luma_edits[0], CRect(1431, 519, 1467, 539)},
        {v.radius_blocker, CRect(1255, 569, 1475, 593)},
        {v.boost_skin_slider, CRect(1475, 654, 1651, 670)},
        {v.global_luminance_x8_toggle, CRect(1548, 824, 1598, 840)},
    };
    // A view's rectangle is relative to its parent, so the corner is converted first and the size
    // added afterwards. The cone, for example, appears at 1255, 75, which is 21 to the right of
    // the column's start and 11 below the toolbar. `localToFrame` changes the point in place.
    for (const auto& [view, rect] : places) {
        CPoint topLeft(view->getViewSize().left, view->getViewSize().top);
        view->localToFrame(topLeft);
        EXPECT_EQ(CRect(topLeft.x, topLeft.y, topLeft.x + view->getViewSize().getWidth(),
                        topLeft.y + view->getViewSize().getHeight()),
                  rect);
    }
    // Partners are the same component on the other side; siblings are the other two components on
    // the same side. A colour is rebuilt from three components, so a slider needs its siblings to
    // write one, and its partner to move the other side along.
    EXPECT_EQ(v.hue_sliders[0]->partner, v.hue_sliders[1]);
    EXPECT_EQ(v.luma_sliders[1]->partner, v.luma_sliders[0]);
    EXPECT_EQ(v.chroma_sliders[0]->siblingA, static_cast<ov1::HCLSaver*>(v.hue_sliders[0]));
    EXPECT_EQ(v.chroma_sliders[0]->siblingB, static_cast<ov1::HCLSaver*>(v.luma_sliders[0]));
    // The bit pattern is two steps below 1.0, about 0.99999988. The hue slider thus stops just
    // short of a full turn, which would be the same hue as position 0.
    EXPECT_EQ(v.hue_sliders[1]->getMax(), std::bit_cast<float>(uint32_t(0x3F7FFFFE)));
    // A default of 0.5 belongs to a parameter whose zero lies in the middle of its range; a
    // default of 0 to one that starts at its lower end.
    EXPECT_EQ(v.boost_skin_slider->getDefaultValue(), 0.5f);
    EXPECT_EQ(v.protect_skin_slider->getDefaultValue(), 0.f);
    EXPECT_TRUE(v.skin_hue_slider->centerLine);
    EXPECT_FALSE(v.protect_skin_slider->centerLine);
}

// Runs the same checks once per language, with a new editor for each, because the language is
// given when the fixture is built. Texts are compared character for character, punctuation
// included, so a change of wording in the editor must be repeated here.
TEST(vexora_ui, texts_and_tooltips_speak_the_hosts_language)
{
    struct expectation {
        int language;
        const char* add_tooltip;
        const char* target_hue_tooltip;
        const char* source_label;
        const char* contrast_label;
    };
    const expectation cases[] = {
        {0, "Create a new point by picking a color.", "Sets the hue of the selected points target color", "Source",
         "Contrast:"},
        {1, "Erzeugt einen neuen Punkt durch Auswählen einer Farbe.",
         "Regelt den Farbton der Ziellfarbe des gewählten Punktes.", "Quelle", "Kontrast:"},
    };
    for (const expectation& c : cases) {
        editor ed(c.language);
        EXPECT_EQ(ed.tooltip(ed.view->eyedropper_add_button), c.add_tooltip);
        EXPECT_EQ(ed.tooltip(ed.view->hue_sliders[1]), c.target_hue_tooltip);
        std::vector<std::string> texts;
        // Collects the label texts without regard to position, then searches the list. The number
        // fields are left out because a value could otherwise pass for a caption.
        for (CView* view : ed.all_views())
            if (auto* label = dynamic_cast<CTextLabel*>(view); label && !dynamic_cast<CTextEdit*>(view))
                texts.push_back(label->getText().getString());
        // These captions read the same in both languages, so they are searched for in both rounds.
        for (const char* same : {"Radius:", "H", "C", "L"})
            EXPECT_NE(std::find(texts.begin(), texts.end(), same), texts.end()) << same;
        EXPECT_NE(std::find(texts.begin(), texts.end(), c.source_label), texts.end());
        EXPECT_NE(std::find(texts.begin(), texts.end(), c.contrast_label), texts.end());
        EXPECT_EQ(ed.view->global_chroma_x8_toggle->getTitle().getString(), "x8");
        EXPECT_EQ(ed.tooltip(ed.view->protect_skin_slider), "") << "the skin and global controls have none";
        EXPECT_EQ(ed.tooltip(ed.view->color_panels[0]), "");
    }
    editor english;
    EXPECT_EQ(english.tooltip(english.view->hue_sliders[0]), "Sets the hue of the selected points source color.");
    EXPECT_EQ(english.tooltip(english.view->luma_sliders[1]),
              "Sets the luminance of the selected points target color.");
    EXPECT_EQ(english.tooltip(english.view->falloff_switch),
              "Selects the falloff steepness of the selected source area.");
    EXPECT_EQ(english.tooltip(english.with_tag(ov1::vexora_ui::three_way_action)),
              "Adds nodes for a 3 way color correction (other points are kept).");
}

// The first point lies left of the column, which starts at 1234; the second lies in the column
// under its last controls, so it shows the plain background.
TEST(vexora_ui, the_editor_is_drawn_in_its_grey_with_a_black_preview)
{
    editor ed;
    EXPECT_EQ(ed.pixel(CPoint(600, 400)), CColor(0, 0, 0, 255)) << "the preview area without an image";
    EXPECT_EQ(ed.pixel(CPoint(1700, 900)), CColor(47, 47, 47, 255)) << "below the sections";
}

} // namespace layout

// ---- parameter display ----

namespace display {

// A colour set by the host calls for attention and selects its point, whereas the same change
// flagged as the editor's own must leave the user's selection alone. Point 1 is set before point 3
// to show that the selection moves on, not just that it appears once.
TEST(vexora_ui, a_host_change_of_a_colour_selects_its_point_an_editor_change_does_not)
{
    editor ed;
    ed.host_color("Source Color 1", 0.8f, 0.2f, 0.2f);
    EXPECT_EQ(ed.view->cone->selectedPoint, 1);
    ed.host_color("Source Color 3", 0.2f, 0.4f, 0.8f);
    EXPECT_EQ(ed.view->cone->selectedPoint, 3);
    EXPECT_EQ(uint32_t(ed.view->hue_sliders[0]->getTag()), hash_id("Source Color 3"));
    EXPECT_TRUE(ed.view->hue_sliders[0]->isVisible());
    // (0.2, 0.4, 0.8) → hue 220°, chroma 60 %, luminance 50 %.
    EXPECT_NEAR(ed.view->hue_sliders[0]->getValue(), 220.0 / 360, 1e-3);
    EXPECT_NEAR(ed.view->chroma_sliders[0]->getValue(), 0.6, 1e-3);
    EXPECT_NEAR(ed.view->luma_sliders[0]->getValue(), 0.5, 1e-3);
    EXPECT_EQ(ed.view->hue_edits[0]->getText().getString(), "219") << "truncated, of the float position";
    EXPECT_EQ(ed.view->chroma_edits[0]->getText().getString(), "60");
    // The swatch has 8-bit channels: 0.2, 0.4 and 0.8 times 255 are 51, 102 and 204.
    EXPECT_EQ(ed.view->color_panels[0]->color, CColor(51, 102, 204, 255));
    EXPECT_EQ(ed.pixel(editor::in_frame(ed.view->color_panels[0])), CColor(51, 102, 204, 255)) << "the swatch";
    EXPECT_TRUE(ed.view->cone->pointVisible[3]);

    ed.typed<ov1::cparameter_color_v1>("Source Color 1").set({1, 0.1f, 0.9f, 0.1f}, false);
    EXPECT_EQ(ed.view->cone->selectedPoint, 3) << "the editor's own change keeps the selection";
    // The comparison is exact, so the float must be widened before the multiplication, as here; a
    // product formed in float could differ in its last digits.
    EXPECT_EQ(ed.view->cone->sourceGreen[1], double(0.9f) * 255);
}

// One set of radius controls serves six points, so a change must be filtered by the selected point
// before it touches them. The values are noted first, then point 4 is changed while point 2 is
// selected.
TEST(vexora_ui, another_points_radius_or_fall_off_moves_no_radius_control)
{
    editor ed;
    // The order makes point 2 the selected one, since a colour from the host selects its point.
    ed.host_color("Source Color 4", 0.8f, 0.2f, 0.2f);
    ed.host_color("Source Color 2", 0.2f, 0.8f, 0.2f);
    ASSERT_EQ(ed.view->cone->selectedPoint, 2);
    const float radius = ed.view->radius_slider->getValue();
    const std::string radius_text = ed.view->radius_edit->getText().getString();
    const double circle = ed.view->cone->selectedRadius;
    ed.typed<ov1::cparameter_continuous_v1>("Radius 4").set(200, true);
    ed.typed<ov1::cparameter_integral_v1>("Fall Off 4").set(3, true);
    EXPECT_EQ(ed.view->radius_slider->getValue(), radius);
    EXPECT_EQ(ed.view->radius_edit->getText().getString(), radius_text);
    EXPECT_EQ(ed.view->cone->selectedRadius, circle);
    EXPECT_EQ(ed.view->falloff_switch->getValue(), 0.f);
    EXPECT_EQ(ed.view->cone->sourceRed[4], double(0.8f) * 255) << "the cone still knows point 4";

    // 128.5 is the middle of a range from 1 to 256: (128.5 - 1) / 255 = 0.5. The slider and the
    // cone's circle both use this position, while the field shows the value with its fraction cut
    // off.
    ed.typed<ov1::cparameter_continuous_v1>("Radius 2").set(128.5f, true);
    EXPECT_FLOAT_EQ(ed.view->radius_slider->getValue(), 0.5f);
    EXPECT_EQ(ed.view->radius_edit->getText().getString(), "128");
    EXPECT_FLOAT_EQ(float(ed.view->cone->selectedRadius), 0.5f);
    // Fall-off 1, 2 and 3 sit at positions 0, 0.5 and 1. The sequence begins with 2 because the
    // switch already stands at 0, where a first step to 1 would show nothing.
    for (const auto& [fall_off, position] : {std::pair{2, 0.5f}, {3, 1.f}, {1, 0.f}}) {
        ed.typed<ov1::cparameter_integral_v1>("Fall Off 2").set(fall_off, true);
        EXPECT_EQ(ed.view->falloff_switch->getValue(), position);
    }
}

// A grey has no hue of its own, so the slider keeps the last one instead of jumping to 0. Chroma
// does follow, down to 0.
TEST(vexora_ui, a_grey_keeps_the_hue_slider_and_a_blue_change_moves_all_three)
{
    editor ed;
    ed.host_color("Source Color 0", 0.2f, 0.4f, 0.8f);
    const float hue = ed.view->hue_sliders[0]->getValue();
    ed.host_color("Source Color 0", 0.5f, 0.5f, 0.5f);
    EXPECT_EQ(ed.view->hue_sliders[0]->getValue(), hue);
    EXPECT_EQ(ed.view->chroma_sliders[0]->getValue(), 0.f);

    ed.host_color("Source Color 0", 0.2f, 0.4f, 0.8f);
    const float positions[3] = {ed.view->hue_sliders[0]->getValue(), ed.view->chroma_sliders[0]->getValue(),
                                ed.view->luma_sliders[0]->getValue()};
    // Only blue changes, from 0.8 to 0.4, yet hue goes from 220 to 180 degrees, chroma from 60 to
    // 20 and luminance from 50 to 30. Updating a single slider per channel would therefore be
    // wrong.
    ed.host_color("Source Color 0", 0.2f, 0.4f, 0.4f);
    EXPECT_NE(ed.view->hue_sliders[0]->getValue(), positions[0]);
    EXPECT_NE(ed.view->chroma_sliders[0]->getValue(), positions[1]);
    EXPECT_NE(ed.view->luma_sliders[0]->getValue(), positions[2]);
}

// Updates from the host must not pull a control out of the user's hands. Keyboard focus marks a
// field as being typed in, and an open edit marks a slider as being dragged; both are spared while
// the other controls follow.
TEST(vexora_ui, a_field_being_typed_in_keeps_its_text_and_its_slider)
{
    editor ed;
    ed.host_color("Source Color 0", 0.2f, 0.4f, 0.8f);
    ed.click(ed.view->chroma_edits[0]);
    ASSERT_EQ(ed.view->frame->getFocusView(), ed.view->chroma_edits[0]);
    const float chroma = ed.view->chroma_sliders[0]->getValue();
    // This colour has chroma 20 and luminance 40, so an unchanged "60" in the chroma field proves
    // that the update was held back.
    ed.host_color("Source Color 0", 0.3f, 0.4f, 0.5f);
    EXPECT_EQ(ed.view->chroma_sliders[0]->getValue(), chroma);
    EXPECT_EQ(ed.view->chroma_edits[0]->getText().getString(), "60");
    EXPECT_NE(ed.view->luma_edits[0]->getText().getString(), "50") << "the others follow";

    // A slider being dragged stays where the user holds it; its field still shows the value.
    ed.click(ed.view->global_contrast_x8_toggle); // ends the typing
    ed.view->luma_sliders[0]->beginEdit();
    const float held = ed.view->luma_sliders[0]->getValue();
    // A marker text: the field has to be rewritten by the next update for the check on it to pass.
    ed.view->luma_edits[0]->setText("x");
    ed.host_color("Source Color 0", 0.1f, 0.2f, 0.3f);
    EXPECT_EQ(ed.view->luma_sliders[0]->getValue(), held);
    // The held slider stands near 0.4 while the new colour has luminance 20. The field must show
    // the slider's position in percent, cut to a whole number, and not the luminance of the
    // colour.
    EXPECT_EQ(ed.view->luma_edits[0]->getText().getString(), std::to_string(int(held * 100)));
    EXPECT_NE(ed.view->chroma_sliders[0]->getValue(), chroma) << "the others follow";
    // Closes the edit opened above; as long as it is open the slider counts as dragged.
    ed.view->luma_sliders[0]->endEdit();

    ed.click(ed.view->radius_edit);
    ASSERT_EQ(ed.view->frame->getFocusView(), ed.view->radius_edit);
    const double circle = ed.view->cone->selectedRadius;
    const std::string text = ed.view->radius_edit->getText().getString();
    ed.typed<ov1::cparameter_continuous_v1>("Radius 0").set(250, true);
    EXPECT_EQ(ed.view->cone->selectedRadius, circle);
    EXPECT_EQ(ed.view->radius_edit->getText().getString(), text);
}

// A point is in use when its colours differ from their defaults. Loading a state where none does
// leaves no point to select, so the selection falls back to -1 and the point controls are hidden.
TEST(vexora_ui, a_state_of_defaults_selects_nothing_and_hides_the_point_controls)
{
    editor ed;
    // Taken before any change, so that it is a state of defaults; later it would contain point 2.
    const std::vector<uint8_t> defaults = ed.component->get_state();
    ed.host_color("Source Color 2", 0.2f, 0.4f, 0.8f);
    ASSERT_TRUE(ed.view->hue_sliders[0]->isVisible());
    EXPECT_TRUE(ed.component->set_state(defaults, true));
    EXPECT_EQ(ed.view->cone->selectedPoint, -1);
    EXPECT_FALSE(ed.view->hue_sliders[0]->isVisible());
    EXPECT_FALSE(ed.view->delete_point_button->isVisible());
    EXPECT_FALSE(ed.view->cone->pointVisible[2]);
}

// The radius of a point with automatic radius is not the user's to set, so a veil is laid over its
// controls and the field stops taking focus. The button for all points is lit only while all six
// flags are on, which the test reaches one flag at a time.
TEST(vexora_ui, automatic_radius_veils_the_radius_and_all_six_light_the_all_button)
{
    editor ed;
    ed.host_color("Source Color 0", 0.2f, 0.4f, 0.8f);
    // The colour of the field without the veil, kept for comparison with the darkened one.
    const CColor field = ed.pixel(editor::in_frame(ed.view->radius_edit));
    ed.click(ed.view->auto_radius_toggle);
    EXPECT_TRUE(ed.flag("Auto Radius 0"));
    EXPECT_NE(ed.pixel(editor::in_frame(ed.view->radius_edit)), field) << "the veil darkens the field";
    EXPECT_TRUE(ed.view->radius_blocker->isVisible());
    EXPECT_FALSE(ed.view->radius_edit->wantsFocus());
    ed.click(ed.view->radius_edit);
    EXPECT_NE(ed.view->frame->getFocusView(), ed.view->radius_edit) << "the veil takes the press";
    EXPECT_EQ(ed.view->auto_radius_all_button->getValue(), 0.f);
    for (int n = 1; n < 6; ++n)
        ed.typed<ov1::cparameter_boolean_v1>("Auto Radius " + std::to_string(n)).set(true, true);
    EXPECT_EQ(ed.view->auto_radius_all_button->getValue(), 1.f);
    // Switching off a single point is enough to put out the light of the all button, since the six
    // flags no longer agree.
    ed.click(ed.view->auto_radius_toggle);
    EXPECT_FALSE(ed.view->radius_blocker->isVisible());
    EXPECT_TRUE(ed.view->radius_edit->wantsFocus());
    EXPECT_EQ(ed.view->auto_radius_all_button->getValue(), 0.f);

    ed.click(ed.view->auto_radius_all_button);
    for (int n = 0; n < 6; ++n)
        EXPECT_TRUE(ed.flag("Auto Radius " + std::to_string(n))) << n;
    EXPECT_TRUE(ed.view->radius_blocker->isVisible());
    EXPECT_EQ(ed.view->undo_current, 2) << "the two toggle clicks; the all button opens no step";
    // The button was lit by the previous press, so this one switches all six off again.
    ed.click(ed.view->auto_radius_all_button);
    for (int n = 0; n < 6; ++n)
        EXPECT_FALSE(ed.flag("Auto Radius " + std::to_string(n))) << n;
}

// The sliders keep the components they hold apart from their positions, and a negative
// `savedValue` means that nothing is held. Deselecting clears them; selecting must fill them in
// again even though the positions need no change.
TEST(vexora_ui, a_reselected_point_holds_its_components_again)
{
    editor ed;
    ed.host_color("Source Color 0", 0.2f, 0.4f, 0.8f);
    ed.view->cone->setSelectedPoint(-1);
    ed.view->cone->setSelectedPoint(0);
    // The sliders already show this colour, but the retag forgot what they held.
    for (const ov1::CHCLSliderBase* slider :
         {static_cast<ov1::CHCLSliderBase*>(ed.view->hue_sliders[0]),
          static_cast<ov1::CHCLSliderBase*>(ed.view->chroma_sliders[0]),
          static_cast<ov1::CHCLSliderBase*>(ed.view->luma_sliders[0])})
        EXPECT_GE(slider->savedValue, 0);
    // Only luminance is typed. Hue and chroma of the new colour have to come from what the other
    // two sliders hold, which is why a forgotten value would show up as a shifted hue or chroma.
    ed.type_into(ed.view->luma_edits[0], "60");
    const ov1::color4f c = ed.color("Source Color 0");
    double h, ch, l;
    // The helper takes channels from 0 to 255 and returns the hue in radians, chroma and luminance
    // in percent, hence the scaling before and the conversion to degrees after.
    ov1::HCLHelper::rgb_to_hcl(c.r * 255.0, c.g * 255.0, c.b * 255.0, h, ch, l);
    EXPECT_NEAR(h * 180 / 3.141592653589793, 220, 0.5) << "the hue stays";
    EXPECT_NEAR(ch, 60, 0.5) << "the chroma stays";
    EXPECT_NEAR(l, 60, 0.5);
}

} // namespace display

// ---- commands ----

namespace commands {

// Compares exactly, including an alpha of 1. The expected grey has to be formed as a float
// division by 255, as the calls do, or equality can fail in the last digit.
bool is_grey(const ov1::color4f& c, float g)
{
    return c.a == 1 && c.r == g && c.g == g && c.b == g;
}

// The command puts greys of 59 and 187 into free slots, with the same value as source and target
// and a radius of 100. Adding two points is a single undo step.
TEST(vexora_ui, two_way_fills_two_free_slots_once)
{
    editor ed;
    CControl* two_way = ed.with_tag(ov1::vexora_ui::two_way_action);
    ed.click(two_way);
    EXPECT_TRUE(is_grey(ed.color("Source Color 0"), 59.0f / 255));
    EXPECT_TRUE(is_grey(ed.color("Target Color 0"), 59.0f / 255));
    EXPECT_TRUE(is_grey(ed.color("Source Color 1"), 187.0f / 255));
    EXPECT_EQ(ed.number("Radius 0"), 100.f);
    EXPECT_EQ(ed.number("Radius 1"), 100.f);
    EXPECT_EQ(ed.view->cone->selectedPoint, -1) << "the selection is not changed";
    EXPECT_EQ(ed.view->undo_current, 1) << "one undo step";
    // The whole state is compared, so a second press that changed so much as a radius would be
    // noticed.
    const auto state = ed.component->get_state();
    ed.click(two_way);
    EXPECT_EQ(ed.component->get_state(), state) << "both greys exist";
    EXPECT_TRUE(ed.rings_agree());
}

// Four slots are taken, leaving 4 and 5 for three greys. They are filled in the command's order,
// 71 with radius 75 and then 129 with radius 100, and the third grey finds no slot. Existing
// points are not overwritten.
TEST(vexora_ui, three_way_fills_what_is_free_and_drops_the_rest)
{
    editor ed;
    for (int n = 0; n < 4; ++n)
        ed.host_color("Source Color " + std::to_string(n), 0.1f * n, 0.5f, 0.9f);
    ed.click(ed.with_tag(ov1::vexora_ui::three_way_action));
    EXPECT_TRUE(is_grey(ed.color("Source Color 4"), 71.0f / 255));
    EXPECT_EQ(ed.number("Radius 4"), 75.f);
    EXPECT_TRUE(is_grey(ed.color("Target Color 5"), 129.0f / 255));
    EXPECT_EQ(ed.number("Radius 5"), 100.f);
    for (int n = 0; n < 4; ++n)
        EXPECT_FLOAT_EQ(ed.color("Source Color " + std::to_string(n)).r, 0.1f * n) << "kept";
}

// Builds a gap in front of the greys: red takes slot 0, the greys go to 1 and 2, then red is
// deleted. A search that fills the first free slot before it has looked at the later ones would
// put a second 59 into slot 0.
TEST(vexora_ui, a_grey_already_in_the_cone_is_not_added_again_into_an_earlier_free_slot)
{
    editor ed;
    ed.host_color("Source Color 0", 1, 0, 0);
    CControl* two_way = ed.with_tag(ov1::vexora_ui::two_way_action);
    ed.click(two_way);
    ASSERT_TRUE(is_grey(ed.color("Source Color 1"), 59.0f / 255));
    ASSERT_TRUE(is_grey(ed.color("Source Color 2"), 187.0f / 255));
    // The command leaves the selection on the red point, so the delete button below removes slot 0
    // and not one of the greys.
    ASSERT_EQ(ed.view->cone->selectedPoint, 0);
    ed.click(ed.view->delete_point_button);
    ASSERT_TRUE(ed.parameter("Source Color 0")->equals_default());
    ed.click(two_way);
    EXPECT_TRUE(ed.parameter("Source Color 0")->equals_default()) << "slot 1 already holds 59";
    EXPECT_TRUE(ed.parameter("Target Color 0")->equals_default());
}

TEST(vexora_ui, delete_point_resets_the_selected_point_and_delete_all_everything)
{
    editor ed;
    const auto defaults = ed.component->get_state();
    ed.host_color("Source Color 1", 0.3f, 0.6f, 0.9f);
    // The colour from the host has selected point 1; this takes the selection away so that the
    // button has no point to act on.
    ed.view->cone->setSelectedPoint(-1);
    ed.view->show_point_controls(true); // a stray press on the hidden button must still do nothing
    const auto state = ed.component->get_state();
    ed.click(ed.view->delete_point_button);
    EXPECT_EQ(ed.component->get_state(), state) << "nothing selected";

    ed.view->cone->setSelectedPoint(1);
    // Moves more than the colour away from its default, to show that deleting resets the point's
    // switch and radius as well; 73 is the default radius.
    ed.typed<ov1::cparameter_boolean_v1>("Mask 1").set(true, true);
    ed.typed<ov1::cparameter_continuous_v1>("Radius 1").set(20, true);
    ed.click(ed.view->delete_point_button);
    EXPECT_TRUE(ed.parameter("Source Color 1")->equals_default());
    EXPECT_FALSE(ed.flag("Mask 1"));
    EXPECT_EQ(ed.number("Radius 1"), 73.f);
    EXPECT_EQ(ed.view->cone->selectedPoint, -1);
    EXPECT_FALSE(ed.view->delete_point_button->isVisible());

    // Touches a colour, a global value, a multiplier and the bypass, so that the comparison with
    // the defaults covers parameters outside the points too.
    ed.host_color("Source Color 5", 0.3f, 0.6f, 0.9f);
    ed.typed<ov1::cparameter_continuous_v1>("Global Contrast").set(40, true);
    ed.typed<ov1::cparameter_boolean_v1>("Global Chroma x8").set(true, true);
    ed.typed<ov1::cparameter_boolean_v1>("Global Bypass").set(true, true);
    ed.click(ed.view->delete_all_button);
    EXPECT_EQ(ed.component->get_state(), defaults);
    EXPECT_EQ(ed.view->global_chroma_x8_toggle->getValue(), 0.f);
    EXPECT_EQ(ed.view->global_contrast_edit->getText().getString(), "0");
}

// Component fields turn whatever is typed into a position inside the slider: 90 degrees becomes
// 0.25, 400 stops at the maximum, -5 at 0, and "1e999" overflows and ends at 1. Text that is no
// number counts as 0 here, unlike in the plain number fields, which keep their value.
TEST(vexora_ui, typed_components_stay_inside_their_sliders)
{
    struct typed_case {
        int component; // 0 hue, 1 chroma, 2 luminance
        const char* text;
        float position;
    };
    const float hue_max = std::bit_cast<float>(uint32_t(0x3F7FFFFE));
    const typed_case cases[] = {
        {0, "90", 0.25f},   {0, "400", hue_max}, {0, "-5", 0.f},     {0, "nan", 0.f},
        {1, "abc", 0.f},    {1, "30", 0.3f},     {1, "1e999", 1.f},  {2, "nan", 0.f},
        {2, "75.5", 0.755f},
    };
    for (const typed_case& c : cases) {
        // A new editor for each case, so that the components start from the same blue and nothing
        // typed earlier is still held.
        editor ed;
        ed.host_color("Source Color 0", 0.2f, 0.4f, 0.8f);
        ov1::CHCLSliderBase* sliders[3] = {ed.view->hue_sliders[0], ed.view->chroma_sliders[0],
                                           ed.view->luma_sliders[0]};
        ov1::COVTextEdit* edits[3] = {ed.view->hue_edits[0], ed.view->chroma_edits[0], ed.view->luma_edits[0]};
        ed.type_into(edits[c.component], c.text);
        // The slider then follows the colour written (its channels are stored as floats).
        EXPECT_NEAR(sliders[c.component]->getValue(), c.position, 0.003) << c.text;
        EXPECT_LE(sliders[c.component]->getValue(), sliders[c.component]->getMax()) << c.text;
        // Looks at all three sliders, not just the one typed into: a NaN in one component would
        // spread through the colour conversion to the others and then into the stored parameter.
        for (ov1::CHCLSliderBase* slider : sliders) {
            EXPECT_FALSE(std::isnan(slider->getValue())) << c.text;
            EXPECT_FALSE(std::isnan(slider->savedValue)) << c.text;
        }
        const ov1::color4f colour = ed.color("Source Color 0");
        EXPECT_FALSE(std::isnan(colour.r) || std::isnan(colour.g) || std::isnan(colour.b)) << c.text;
    }
}

// Shows both answers to bad input: text that is no finite number, or none, leaves the parameter as
// it was, while a finite number out of range is clamped, 400 to 256.
TEST(vexora_ui, numeric_fields_take_numbers_and_keep_their_value_for_anything_else)
{
    editor ed;
    ed.host_color("Source Color 0", 0.2f, 0.4f, 0.8f);
    ed.type_into(ed.view->radius_edit, "120");
    EXPECT_EQ(ed.number("Radius 0"), 120.f);
    for (const char* bad : {"abc", "nan", "1e999", ""}) {
        ed.type_into(ed.view->radius_edit, bad);
        EXPECT_EQ(ed.number("Radius 0"), 120.f) << bad;
    }
    ed.type_into(ed.view->radius_edit, "400");
    EXPECT_EQ(ed.number("Radius 0"), 256.f) << "clamped into the range";
    ed.type_into(ed.view->global_luminance_edit, "-25");
    EXPECT_EQ(ed.number("Global Luminance"), -25.f);
    // The range runs from -100 to 100, so -25 stands at (-25 + 100) / 200 = 0.375.
    EXPECT_FLOAT_EQ(ed.view->global_luminance_slider->getValue(), 0.375f);
    ed.type_into(ed.view->skin_hue_edit, "x");
    EXPECT_EQ(ed.number("Skin Tone Hue"), 0.f);
}

TEST(vexora_ui, the_fall_off_switch_and_the_x8_boxes_write_their_parameters)
{
    editor ed;
    ed.host_color("Source Color 0", 0.2f, 0.4f, 0.8f);
    const CRect r = ed.view->falloff_switch->getViewSize();
    // Clicks in the right, middle and left third of the switch. The sequence starts at 3 because
    // the fall-off is 1 to begin with, so that each click changes the value.
    for (const auto& [fx, fall_off] : {std::pair{0.9, 3}, {0.5, 2}, {0.1, 1}}) {
        CPoint p(r.left + r.getWidth() * fx, r.top + r.getHeight() / 2);
        // The click is given in frame coordinates, while the point was worked out from the view's
        // own rectangle.
        ed.click(ed.view->falloff_switch->localToFrame(p));
        EXPECT_EQ(ed.typed<ov1::cparameter_integral_v1>("Fall Off 0").get(), fall_off);
    }
    ed.click(ed.view->global_contrast_x8_toggle);
    EXPECT_TRUE(ed.flag("Global Contrast x8"));
    ed.click(ed.view->global_contrast_x8_toggle);
    EXPECT_FALSE(ed.flag("Global Contrast x8"));
    // The point is enabled at first, so one click switches it off; the cone must learn of it as
    // well as the parameter.
    ed.click(ed.view->enabled_toggle);
    EXPECT_FALSE(ed.flag("Enabled 0"));
    EXPECT_FALSE(ed.view->cone->pointEnabled[0]);
    ed.click(ed.view->mask_toggle);
    EXPECT_TRUE(ed.flag("Mask 0"));
    EXPECT_TRUE(ed.view->cone->pointMasked[0]);
}

// The view handles just two combinations, Ctrl+Z and Ctrl+Shift+Z, and answers -1 to tell that a
// key is not its own. Had it claimed more, typing into a field would lose letters.
TEST(vexora_ui, control_z_undoes_control_shift_z_redoes_and_other_keys_go_on)
{
    editor ed;
    ed.click(ed.with_tag(ov1::vexora_ui::two_way_action));
    ASSERT_FALSE(ed.parameter("Source Color 0")->equals_default());
    ed.key('z', MODIFIER_CONTROL);
    EXPECT_TRUE(ed.parameter("Source Color 0")->equals_default());
    ed.key('z', MODIFIER_CONTROL | MODIFIER_SHIFT);
    EXPECT_FALSE(ed.parameter("Source Color 0")->equals_default());
    EXPECT_EQ(ed.view->onKeyDown(VstKeyCode{'z', 0, 0}, ed.view->frame.get()), -1);
    EXPECT_EQ(ed.view->onKeyDown(VstKeyCode{'y', 0, MODIFIER_CONTROL}, ed.view->frame.get()), -1);
    // Without a frame even the right combination is passed on, and key releases are as well, so
    // one press cannot undo twice.
    EXPECT_EQ(ed.view->onKeyDown(VstKeyCode{'z', 0, MODIFIER_CONTROL}, nullptr), -1);
    EXPECT_EQ(ed.view->onKeyUp(VstKeyCode{'z', 0, MODIFIER_CONTROL}, ed.view->frame.get()), -1);
    // A plain "z" reaches the field being typed in.
    ed.click(ed.view->global_contrast_edit);
    ed.key('z');
    // The field held "0" and the letter was appended, which shows that the key travelled on to the
    // focused view.
    EXPECT_EQ(ed.view->global_contrast_edit->getEditText(), "0z");
    EXPECT_TRUE(ed.rings_agree());
}

} // namespace commands

// ---- eyedropper ----

namespace pick {

/// An 8-bit image of one colour.
ov1::image solid(int w, int h, uint8_t r, uint8_t g, uint8_t b)
{
    ov1::image picture(w, h, ov1::image_format_argb8);
    for (int64_t y = 0; y < h; ++y)
        for (int64_t x = 0; x < w; ++x) {
            uint8_t* p = static_cast<uint8_t*>(picture.data) + y * picture.row_bytes + x * 4;
            p[0] = 255, p[1] = r, p[2] = g, p[3] = b;
        }
    return picture;
}

// Follows a pick from start to end. Pressing the eyedropper arms it and forces the bypass on,
// moving shows the colour under the pointer, and a left click reads the pixel, creates the point,
// selects it and puts everything back.
TEST(vexora_ui, a_new_point_is_picked_from_the_preview_with_the_bypass_forced_on_meanwhile)
{
    editor ed;
    ed.view->set_preview_image(solid(64, 48, 200, 100, 50));
    ed.pump();
    // Set away from its default of 0, so that the right click further down has a visible effect on
    // the slider.
    ed.typed<ov1::cparameter_continuous_v1>("Protect Skin Tones").set(50, true);
    const CPoint middle = editor::in_frame(ed.view->preview_scroll_view);

    ed.click(ed.view->eyedropper_add_button);
    EXPECT_EQ(ed.view->pick_target, ov1::vexora_ui::eyedropper_add_action);
    EXPECT_TRUE(ed.flag("Global Bypass")) << "the preview shows the unprocessed image";
    EXPECT_TRUE(ed.view->preview_scroll_view->pickMode);

    // A right click is not the pick's: it reaches the slider under it, and the pick goes on.
    ed.click(editor::in_frame(ed.view->protect_skin_slider), kRButton);
    EXPECT_EQ(ed.number("Protect Skin Tones"), 0.f);
    EXPECT_EQ(ed.view->pick_target, ov1::vexora_ui::eyedropper_add_action);

    // The pointer has to be moved over the preview first, as a real mouse would; the view keeps
    // that position while picking and returns to -1, -1 afterwards.
    ed.move(middle);
    EXPECT_EQ(ed.view->preview_scroll_view->pickPosition, middle);
    ed.click(middle);
    EXPECT_EQ(ed.view->pick_target, ov1::vexora_ui::no_pick);
    EXPECT_FALSE(ed.view->preview_scroll_view->pickMode);
    EXPECT_EQ(ed.view->preview_scroll_view->pickPosition, CPoint(-1, -1));
    EXPECT_FALSE(ed.flag("Global Bypass")) << "put back";
    EXPECT_EQ(ed.view->eyedropper_add_button->getValue(), 0.f);
    const ov1::color4f picked = ed.color("Source Color 0");
    // The image holds whole bytes, so the parameter must be exactly the byte divided by 255,
    // without a detour through rounded components.
    EXPECT_EQ(picked.r, 200.0f / 255);
    EXPECT_EQ(picked.g, 100.0f / 255);
    EXPECT_EQ(picked.b, 50.0f / 255);
    // A new point starts with target equal to source, so creating it does not yet shift any
    // colour.
    EXPECT_EQ(ed.color("Target Color 0").r, picked.r);
    EXPECT_EQ(ed.view->cone->selectedPoint, 0);
    EXPECT_TRUE(ed.view->hue_sliders[0]->isVisible());
    EXPECT_TRUE(ed.rings_agree());

    // The next click is an ordinary one again.
    ed.click(ed.view->global_contrast_x8_toggle);
    EXPECT_TRUE(ed.flag("Global Contrast x8"));
}

TEST(vexora_ui, a_side_eyedropper_rewrites_that_colour_and_forgets_its_held_components)
{
    editor ed;
    ed.view->set_preview_image(solid(16, 16, 10, 220, 30));
    ed.pump();
    ed.host_color("Source Color 2", 0.2f, 0.4f, 0.8f);
    // Switched on before the pick, as opposed to the previous test. A pick that simply turned the
    // bypass off at its end would pass there and fail here.
    ed.typed<ov1::cparameter_boolean_v1>("Global Bypass").set(true, true);
    // Index 1 is the target side, index 0 the source side. The button carries the colour's own id,
    // and that id becomes the pick target.
    ed.click(ed.view->eyedropper_buttons[1]);
    EXPECT_EQ(ed.view->pick_target, hash_id("Target Color 2"));
    const CPoint middle = editor::in_frame(ed.view->preview_scroll_view);
    ed.move(middle);
    ed.click(middle);
    EXPECT_EQ(ed.color("Target Color 2").g, 220.0f / 255);
    EXPECT_EQ(ed.color("Source Color 2").g, 0.4f) << "only the target side";
    EXPECT_EQ(ed.view->eyedropper_buttons[1]->getValue(), 0.f);
    EXPECT_TRUE(ed.flag("Global Bypass")) << "what it was before the pick";
    EXPECT_EQ(ed.view->cone->selectedPoint, 2);
    EXPECT_TRUE(ed.rings_agree());
}

// The press opens an undo step before it turns out that no slot is free. The refusal has to close
// that step with the present state, or a later redo would step onto whatever the ring slot held
// before.
TEST(vexora_ui, with_six_points_a_new_point_is_refused_and_the_undo_step_closed)
{
    for (int language : {0, 1}) {
        editor ed(language);
        for (int n = 0; n < 5; ++n)
            ed.host_color("Source Color " + std::to_string(n), 0.1f * n, 0.5f, 0.9f);
        // A slot whose source is at its default but whose target is not is in use too.
        ed.host_color("Target Color 5", 0.9f, 0.1f, 0.1f);
        ed.view->cone->setSelectedPoint(-1);
        // Enough edits to wrap both rings, so that the slot after the refused press holds an old state.
        for (int i = 1; i <= 40; ++i) {
            // An edit is bracketed by begin and end, which makes one undo step of it; the value is
            // set in between as the editor's own change.
            ed.view->controlBeginEdit(ed.view->global_contrast_slider);
            ed.typed<ov1::cparameter_continuous_v1>("Global Contrast").set(float(i), false);
            ed.view->controlEndEdit(ed.view->global_contrast_slider);
        }
        ed.display.boxes.clear();
        ed.click(ed.view->eyedropper_add_button);
        // Stops the test if there is no box, since the lines below read the first element.
        ASSERT_EQ(ed.display.boxes.size(), 1u);
        EXPECT_EQ(ed.display.boxes[0].caption, language ? "Warnung" : "Warning");
        EXPECT_EQ(ed.display.boxes[0].text, language ? "Die maximale Anzahl Kontrollpunkte ist erreicht."
                                                     : "Maximum number of control points reached.");
        EXPECT_EQ(ed.display.boxes[0].no_text, "");
        EXPECT_EQ(ed.display.boxes[0].owner, ed.window->handle());
        EXPECT_EQ(ed.view->pick_target, ov1::vexora_ui::no_pick) << "no pick";
        EXPECT_FALSE(ed.view->preview_scroll_view->pickMode);
        EXPECT_EQ(ed.view->eyedropper_add_button->getValue(), 0.f);
        EXPECT_TRUE(ed.rings_agree());
        const auto state = ed.component->get_state();
        // One step back and one forward must end at the state of the press, with the contrast at
        // 40, the last of the edits.
        ed.view->undo();
        ed.view->redo();
        EXPECT_EQ(ed.component->get_state(), state) << "redo shows the state at the press, not an old one";
        EXPECT_EQ(ed.number("Global Contrast"), 40.f);
    }
}

} // namespace pick

// ---- undo ----

namespace undo {

// A step stores more than parameters. The selection moves to point 0 after the edit, so undo must
// bring back point 1 along with its colour, and the sliders must return to their exact earlier
// positions, not just close to them.
TEST(vexora_ui, undo_and_redo_bring_back_values_selection_and_slider_positions)
{
    editor ed;
    ed.host_color("Source Color 1", 0.2f, 0.4f, 0.8f);
    ed.host_color("Source Color 0", 0.8f, 0.4f, 0.2f);
    ed.view->cone->setSelectedPoint(1);
    const float before[3] = {ed.view->hue_sliders[0]->getValue(), ed.view->chroma_sliders[0]->getValue(),
                             ed.view->luma_sliders[0]->getValue()};
    ed.type_into(ed.view->chroma_edits[0], "20");
    const ov1::color4f edited = ed.color("Source Color 1");
    EXPECT_NE(edited.b, 0.8f);
    ed.view->cone->setSelectedPoint(0);

    ed.click(ed.with_tag(ov1::vexora_ui::undo_action));
    EXPECT_EQ(ed.color("Source Color 1").b, 0.8f);
    EXPECT_EQ(ed.view->cone->selectedPoint, 1) << "the selection of that step, not the first point";
    EXPECT_EQ(ed.view->hue_sliders[0]->getValue(), before[0]);
    EXPECT_EQ(ed.view->chroma_sliders[0]->getValue(), before[1]);
    EXPECT_EQ(ed.view->luma_sliders[0]->getValue(), before[2]);
    EXPECT_TRUE(ed.view->hue_sliders[0]->isVisible());
    EXPECT_TRUE(ed.rings_agree());

    ed.click(ed.with_tag(ov1::vexora_ui::redo_action));
    EXPECT_EQ(ed.color("Source Color 1").b, edited.b);
    EXPECT_NEAR(ed.view->chroma_sliders[0]->getValue(), 0.2f, 0.003);
    EXPECT_TRUE(ed.rings_agree());
}

// Typing a hue into a grey changes no channel, so the colour parameter is the same before and
// after. The slider's position, 90 / 360 = 0.25 or 270 / 360 = 0.75, can then be restored only if
// the undo step stores it itself.
TEST(vexora_ui, a_grey_points_hue_slider_comes_back_with_undo_and_redo)
{
    editor ed;
    ed.host_color("Source Color 0", 0.5f, 0.5f, 0.5f);
    ed.type_into(ed.view->hue_edits[0], "90");
    EXPECT_FLOAT_EQ(ed.view->hue_sliders[0]->getValue(), 0.25f);
    const ov1::color4f grey = ed.color("Source Color 0");
    EXPECT_TRUE(grey.r == grey.g && grey.g == grey.b) << "still grey";
    ed.type_into(ed.view->hue_edits[0], "270");
    EXPECT_FLOAT_EQ(ed.view->hue_sliders[0]->getValue(), 0.75f);
    ed.view->undo();
    EXPECT_FLOAT_EQ(ed.view->hue_sliders[0]->getValue(), 0.25f);
    ed.view->redo();
    EXPECT_FLOAT_EQ(ed.view->hue_sliders[0]->getValue(), 0.75f);
}

// With no step in either direction both commands must leave the state and the position in the ring
// alone.
TEST(vexora_ui, undo_at_the_start_and_redo_at_the_end_change_nothing)
{
    editor ed;
    const auto state = ed.component->get_state();
    ed.view->undo();
    ed.view->redo();
    EXPECT_EQ(ed.component->get_state(), state);
    EXPECT_EQ(ed.view->undo_current, 0);
    EXPECT_TRUE(ed.rings_agree());
}

// The values and the view's own data are kept in two rings that must move in step. If one dropped
// or skipped a step the other kept, an undo would pair the values of one moment with the selection
// of another, so agreement is checked after the edits and undos.
TEST(vexora_ui, both_rings_count_the_same_steps_through_wraps_undos_and_new_edits)
{
    editor ed;
    auto& contrast = ed.typed<ov1::cparameter_continuous_v1>("Global Contrast");
    const auto edit = [&](float value) {
        ed.view->controlBeginEdit(ed.view->global_contrast_slider);
        contrast.set(value, false);
        ed.view->controlEndEdit(ed.view->global_contrast_slider);
        EXPECT_TRUE(ed.rings_agree()) << value;
    };
    for (int i = 1; i <= 40; ++i)
        edit(float(i));
    int undone = 0;
    for (int i = 0; i < 40; ++i) {
        const float before = contrast.get();
        ed.view->undo();
        EXPECT_TRUE(ed.rings_agree()) << i;
        // Adds 1 only when the undo changed the value. Of 40 attempts 31 succeed, as the ring has
        // lost the oldest steps, and the value ends at 40 - 31 = 9.
        undone += contrast.get() != before;
    }
    EXPECT_EQ(undone, 31) << "the newest 31 steps";
    EXPECT_EQ(contrast.get(), 9.f);

    // Three redos lead from 9 to 12 and the two undos back to 10. The new edit then takes the
    // place of 11 and 12, so the redo after it finds nothing, and a last undo returns to 10.
    for (int i = 0; i < 3; ++i)
        ed.view->redo();
    EXPECT_EQ(contrast.get(), 12.f);
    ed.view->undo();
    ed.view->undo();
    edit(-50);
    ed.view->redo();
    EXPECT_EQ(contrast.get(), -50.f) << "a new edit drops what could have been redone, in both rings";
    EXPECT_TRUE(ed.rings_agree());
    ed.view->undo();
    EXPECT_EQ(contrast.get(), 10.f);
    EXPECT_TRUE(ed.rings_agree());
}

} // namespace undo

// ---- sliders by the mouse ----

namespace sliders {

TEST(vexora_ui, alt_click_on_a_handle_resets_the_slider_and_ctrl_drag_moves_its_partner)
{
    editor ed;
    // A drag starts on the handle, so the handle's picture must have given it a size before the
    // mouse tests can mean anything.
    ASSERT_EQ(ed.view->global_contrast_slider->getHandleRect().getWidth(), 26) << "the handle picture";
    ed.typed<ov1::cparameter_continuous_v1>("Global Contrast").set(60, true);
    // A distance of 0 makes this a plain click on the handle with Alt held. The slider goes to its
    // default position, 0.5, which is 0 for the contrast.
    ed.drag_slider(ed.view->global_contrast_slider, 0, kAlt);
    EXPECT_EQ(ed.number("Global Contrast"), 0.f) << "its default value, 0.5";
    EXPECT_EQ(CControl::getDefaultValueModifier(), kAlt);

    ed.host_color("Source Color 0", 0.2f, 0.4f, 0.8f);
    ed.host_color("Target Color 0", 0.2f, 0.8f, 0.4f); // hue 140°: room to follow either way
    ASSERT_EQ(ed.view->cone->selectedPoint, 0);
    const float source = ed.view->hue_sliders[0]->getValue();
    const float target = ed.view->hue_sliders[1]->getValue();
    const ov1::color4f target_before = ed.color("Target Color 0");
    // Dragging left with Ctrl lowers the source hue, and the target moves by the same amount
    // instead of taking the same value: the difference between the two hues is kept.
    ed.drag_slider(ed.view->hue_sliders[0], -15, kControl);
    const float moved = ed.view->hue_sliders[0]->getValue() - source;
    EXPECT_LT(moved, -0.05f);
    EXPECT_NEAR(ed.view->hue_sliders[1]->getValue() - target, moved, 0.003) << "the partner follows";
    EXPECT_NE(ed.color("Target Color 0").r, target_before.r);
    // The partner is moved within an edit of its own, which must have been closed; left open, it
    // would count as dragged and ignore later updates from the host.
    EXPECT_FALSE(ed.view->hue_sliders[1]->isEditing());
    EXPECT_TRUE(ed.rings_agree());
}

// One mouse drag consists of many moves but must form a single step, so one Ctrl+Z brings back the
// colour from before the press.
TEST(vexora_ui, a_dragged_chroma_comes_back_with_undo_and_goes_again_with_redo)
{
    editor ed;
    ed.host_color("Source Color 3", 0.2f, 0.4f, 0.8f);
    const ov1::color4f before = ed.color("Source Color 3");
    const float positions[3] = {ed.view->hue_sliders[0]->getValue(), ed.view->chroma_sliders[0]->getValue(),
                                ed.view->luma_sliders[0]->getValue()};
    ed.drag_slider(ed.view->chroma_sliders[0], -40);
    const ov1::color4f after = ed.color("Source Color 3");
    ASSERT_NE(after.b, before.b);
    const float dragged = ed.view->chroma_sliders[0]->getValue();
    // Clears the selection so that undo has to restore it together with the colour; otherwise the
    // sliders would have no point to show.
    ed.view->cone->setSelectedPoint(-1);
    ed.key('z', MODIFIER_CONTROL);
    EXPECT_EQ(ed.color("Source Color 3").b, before.b);
    EXPECT_EQ(ed.view->cone->selectedPoint, 3);
    EXPECT_EQ(ed.view->hue_sliders[0]->getValue(), positions[0]);
    EXPECT_EQ(ed.view->chroma_sliders[0]->getValue(), positions[1]);
    EXPECT_EQ(ed.view->luma_sliders[0]->getValue(), positions[2]);
    ed.key('z', MODIFIER_CONTROL | MODIFIER_SHIFT);
    EXPECT_EQ(ed.color("Source Color 3").b, after.b);
    // Compared exactly with the position at the end of the drag, which a position recomputed from
    // the rounded colour might miss.
    EXPECT_EQ(ed.view->chroma_sliders[0]->getValue(), dragged);
    EXPECT_TRUE(ed.rings_agree());
}

} // namespace sliders
