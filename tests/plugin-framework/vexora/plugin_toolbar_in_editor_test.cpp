// The toolbar inside the cone effect's editor: placed at the right-hand column's top, told of every parameter
// change through the view, and its Reset and close ending the editor.
#include "vexora/plugin_toolbar.h"

#include "plugin-framework/vexora/editor_fixture.h"
#include "support/test_environment.h"

#include <gtest/gtest.h>

namespace {

using namespace VSTGUI;
using editor_test::editor;

struct toolbar_editor : editor {
    vexora_test::scoped_env data_home{"XDG_DATA_HOME", vexora_test::make_temp_dir("data")};
    ov1::COVPluginToolbar* toolbar = nullptr;

    toolbar_editor() : editor(0, 96, false)
    {
        ov1::preset_manager::forget_presets_folder();
        open();
        for (CView* v : all_views())
            if (auto* found = dynamic_cast<ov1::COVPluginToolbar*>(v))
                toolbar = found;
    }
    ~toolbar_editor() { ov1::preset_manager::forget_presets_folder(); }

    bool delete_enabled() const { return toolbar->delete_button->getMouseEnabled(); }
    /// Saves the current look as `name` through the name field and Save.
    void save(const std::string& name)
    {
        type_into(toolbar->preset_name_edit, name);
        click(toolbar->save_button);
    }
};

TEST(plugin_toolbar_in_editor, sits_on_the_right_column_and_every_change_through_the_view_disables_delete)
{
    toolbar_editor ed;
    ASSERT_NE(ed.toolbar, nullptr);
    const CRect place = ed.toolbar->getViewSize();
    EXPECT_EQ(place, ov1::vexora_ui::toolbar_rect(ed.view->frame->getWidth()));
    EXPECT_EQ(place.getWidth(), 494);

    struct change {
        const char* what;
        std::function<void(toolbar_editor&)> make;
    };
    const std::vector<change> changes = {
        {"a slider moved", [](toolbar_editor& e) { e.drag_slider(e.view->global_contrast_slider, 40); }},
        {"an undo", [](toolbar_editor& e) { e.key('z', 8); }},
        {"a change from the host",
         [](toolbar_editor& e) { e.typed<ov1::cparameter_continuous_v1>("Global Chroma").set(-20, true); }},
        {"a reset", [](toolbar_editor& e) { e.click(e.toolbar->reset_button); }},
    };
    ed.save("Look");
    for (const change& c : changes) {
        // Picking the saved look (the entry after "Preset:" and the separator) enables Delete.
        ed.click(editor::in_frame(ed.toolbar->preset_menu, 0.95));
        ASSERT_TRUE(ed.toolbar->preset_menu->isPopupOpen()) << c.what;
        ed.key(0, 0, VKEY_DOWN);
        ed.key(0, 0, VKEY_RETURN);
        ASSERT_TRUE(ed.delete_enabled()) << c.what;
        ed.typed<ov1::cparameter_continuous_v1>("Global Contrast").set(25, true); // something an undo can undo
        ed.click(editor::in_frame(ed.toolbar->preset_menu, 0.95));
        ed.key(0, 0, VKEY_RETURN);
        ASSERT_TRUE(ed.delete_enabled()) << c.what << ": loaded again";
        c.make(ed);
        EXPECT_FALSE(ed.delete_enabled()) << c.what;
    }
}

TEST(plugin_toolbar_in_editor, reset_and_close_ends_the_editor_with_the_opening_values)
{
    toolbar_editor ed;
    ed.drag_slider(ed.view->global_contrast_slider, 60);
    ASSERT_NE(ed.typed<ov1::cparameter_continuous_v1>("Global Contrast").get(), 0.0f);
    ed.click(ed.toolbar->reset_and_close_button);
    EXPECT_EQ(ed.typed<ov1::cparameter_continuous_v1>("Global Contrast").get(), 0.0f);
    EXPECT_FALSE(ed.view->is_open());
}

} // namespace
