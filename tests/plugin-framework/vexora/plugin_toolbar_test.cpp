/*
 * Drives the toolbar through a headless window the way a user would, with mouse clicks, typed keys
 * and timer ticks, then checks the preset files, message boxes, child views and drawn pixels that
 * result. A fixture puts a toolbar on a component inside a VSTGUI frame, and helpers turn frame
 * coordinates and names into input events. Save, delete, load and reset show their effect as soon
 * as the events are pumped, whereas export and outside bypass changes need a tick of the toolbar's
 * timer. Message boxes and file dialogs are answered through the display object, so the answer has
 * to be set before the click or tick that opens them. Each test builds its own fixture, because
 * the display, XDG_DATA_HOME and the remembered presets folder are shared by the whole process.
 */
#include "vexora/plugin_toolbar.h"

#include "framework/window.h"
#include "platform/vstgui/kit_harness.h"
#include "plugin-framework/framework/framework_fakes.h"
#include "plugin-framework/vexora/vexora_fixture.h"
#include "support/test_environment.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

namespace {

using vexora_test::read_file;
using namespace VSTGUI;
using ov1::COVPluginToolbar;
using vexora_test::effect;
namespace fs = std::filesystem;

/// A host speaking German.
class german_host : public ov1_test::recording_host {
public:
    using recording_host::recording_host;
    // The toolbar's `language` is expected to hold this same 1, and 0 when the plain
    // recording_host is attached.
    int get_language() override { return 1; }
};

// A toolbar at the top of a 494 × 200 editor frame (room below for the preset list) in a headless editor window,
// on a component of the caller's choice, with a fresh presets folder. Positions are the frame's units (= pixels).
struct toolbar_fixture {
    // Members initialise in declaration order, and these rely on it: `data` must exist before
    // `data_home` points XDG_DATA_HOME at it and before `folder` is built from it. All of them are
    // ready before the constructor body creates the toolbar.
    window_system::headless_backend& display = window_system::install_headless();
    std::string data = vexora_test::make_temp_dir("data");
    vexora_test::scoped_env data_home{"XDG_DATA_HOME", data};
    std::string folder = data + "/Orvane/Plugin Presets/Vexora";
    // Kept as a member so that a test can drop this reference and see how the toolbar behaves once
    // the component is gone.
    std::shared_ptr<ov1::icomponent_v1> owner;
    std::shared_ptr<ov1::window> window;
    SharedPointer<CFrame> frame;
    // Plain pointer into the frame's view tree: the frame owns the toolbar after addView, so this
    // must not be used once the frame is closed.
    COVPluginToolbar* toolbar = nullptr;

    explicit toolbar_fixture(std::shared_ptr<ov1::icomponent_v1> component) : owner(std::move(component))
    {
        // Runs before the toolbar is built, so that a folder remembered under an earlier fixture's
        // XDG_DATA_HOME is not used for this one.
        ov1::preset_manager::forget_presets_folder();
        window = ov1::window_class::instance("ov_icon").create({494, 200}, "Vexora", nullptr);
        frame = SharedPointer<CFrame>(new CFrame(CRect(0, 0, 494, 200)));
        frame->setBackgroundColor(CColor(255, 255, 255, 255));
        EXPECT_TRUE(frame->open(window->content_handle()));
        toolbar = new COVPluginToolbar(CRect(0, 0, 494, 64), frame.get(), owner, window);
        frame->addView(toolbar);
    }
    ~toolbar_fixture()
    {
        // Teardown goes from the inside out: the frame closes while its window still exists, the
        // window goes before the display is reset, and the remembered folder is dropped last.
        // XDG_DATA_HOME is put back only afterwards, when the members are destroyed.
        frame->close();
        frame = nullptr;
        window.reset();
        window_system::reset();
        ov1::preset_manager::forget_presets_folder();
    }

    void pump() { window_system::pump(); }
    // Takes frame coordinates, while the children's view sizes are relative to their panel. The
    // bottom panel spans y 32 to 64, so y = 48 is its middle line; on it x = 100 hits the name
    // field, 196 the menu's strip, 220 Save, 247 Delete, 286 Export, 408 Reset and close, 435
    // Reset and 462 Bypass. Press and release are pumped separately, so the press is handled
    // before the release arrives.
    void click(CCoord x, CCoord y)
    {
        display.mouse_down(window->handle(), x, y);
        pump();
        display.mouse_up(window->handle(), x, y);
        pump();
    }
    /// Lets the toolbar's timer fire once.
    void tick()
    {
        // The timer's interval is 33, so 34 passes one deadline and stays well short of the second
        // at 66.
        display.advance(34);
        pump();
    }
    void type(const std::string& text)
    {
        display.type(window->handle(), text);
        pump();
    }
    void key(uint8 virt)
    {
        // Only the virtual key is set; the character and the modifiers are 0.
        display.key(window->handle(), VstKeyCode{0, virt, 0});
        pump();
    }
    /// Types `name` into the name field and commits it.
    void name_field(const std::string& name)
    {
        click(100, 48);
        // 40 backspaces are more than the longest name typed in these tests, so nothing of the old
        // text is left. With an empty `name` only the newline follows, which commits an empty
        // field.
        for (size_t i = 0; i < 40; ++i)
            key(VKEY_BACK);
        type(name + "\n");
    }
    /// Picks the menu entry `steps` entries below the current one with the keyboard.
    void pick(int steps)
    {
        // x = 196 lies in the strip from 188 to 205, the only part of the menu that opens it. The
        // list starts on the current entry, so 0 steps picks that entry again and separators do
        // not count as a step.
        click(196, 48);
        EXPECT_TRUE(toolbar->preset_menu->isPopupOpen());
        for (int i = 0; i < steps; ++i)
            key(VKEY_DOWN);
        key(VKEY_RETURN);
    }
    CColor shown(int x, int y)
    {
        // Lets the frame draw what has been invalidated, otherwise the snapshot could show the
        // state before the last event.
        frame->idle();
        cairo_surface_t* shot = display.snapshot(window->handle());
        // Rows are `stride` bytes apart, which may be more than width × 4, and a pixel takes 4
        // bytes. On a little-endian machine Cairo stores them as blue, green, red, alpha, hence
        // the reversed indices when the CColor is built.
        const uint8_t* p = cairo_image_surface_get_data(shot) + y * cairo_image_surface_get_stride(shot) + x * 4;
        const CColor c(p[2], p[1], p[0], p[3]);
        // `p` points into the surface's memory, so the colour is copied out before the surface is
        // released.
        cairo_surface_destroy(shot);
        return c;
    }
    // Separators are listed as "-", so one comparison covers titles, order and the place of the
    // separator.
    std::vector<std::string> entries() const
    {
        std::vector<std::string> titles;
        for (int32 i = 0; i < toolbar->preset_menu->getNbEntries(); ++i) {
            CMenuItem* e = toolbar->preset_menu->getEntry(i);
            titles.push_back(e->isSeparator() ? "-" : e->getTitle().getString());
        }
        return titles;
    }
    // Reading uses the boxes up: a second call returns only those shown since the first. Tests
    // that also need the caption, owner or button text read `display.boxes` themselves and clear
    // it by hand.
    std::vector<std::string> box_texts()
    {
        std::vector<std::string> texts;
        for (const auto& b : display.boxes)
            texts.push_back(b.text);
        display.boxes.clear();
        return texts;
    }
    // Asks for both halves of the state, mouse input and icon, so a button that takes clicks but
    // still shows the disabled icon counts as not enabled.
    bool delete_enabled() const
    {
        return toolbar->delete_button->getMouseEnabled() &&
               toolbar->delete_button->getIcon() == toolbar->delete_icon.get();
    }
};

// The base order matters: `effect` is constructed first, so its component exists when
// toolbar_fixture receives it, and it is destroyed after the toolbar is gone.
struct vexora_toolbar : effect, toolbar_fixture {
    vexora_toolbar() : toolbar_fixture(effect::component) {}
};

// Gives whole numbers without decimals and fractions as they are, such as 32 and 3.25, so expected
// rectangles can be written as short strings and a failure shows all four edges at once.
std::string rect_text(const CRect& r)
{
    std::ostringstream out;
    out << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
    return out.str();
}

TEST(plugin_toolbar, children_are_placed_centred_in_their_panels)
{
    vexora_toolbar f;
    ov1::COVPluginToolbar& t = *f.toolbar;
    EXPECT_EQ(rect_text(t.top_panel->getViewSize()), "(0, 0, 494, 32)");
    EXPECT_EQ(rect_text(t.bottom_panel->getViewSize()), "(0, 32, 494, 64)");
    // Rectangles are relative to the panel. In a panel 32 high, a 24 high logo starts at (32 − 24)
    // / 2 = 4, a 22 high button at 5 and the 18 high field at 7. Neighbouring buttons are 4 apart,
    // as in 232 to 236, and the right-hand group ends at 494 − 20 = 474 and is laid out leftwards
    // from there.
    const std::vector<std::pair<CView*, const char*>> table = {
        {t.logo_view.get(), "(20, 4, 238, 28)"},
        {t.help_button.get(), "(451, 5, 474, 27)"},
        {t.preset_menu.get(), "(20, 5, 205, 27)"},
        {t.preset_name_edit.get(), "(22, 7, 185, 25)"},
        {t.save_button.get(), "(209, 5, 232, 27)"},
        {t.delete_button.get(), "(236, 5, 259, 27)"},
        {t.export_lut_button.get(), "(263, 5, 309, 27)"},
        {t.bypass_button.get(), "(451, 5, 474, 27)"},
        {t.reset_button.get(), "(424, 5, 447, 27)"},
        {t.reset_and_close_button.get(), "(397, 5, 420, 27)"},
    };
    for (const auto& [view, expected] : table) {
        ASSERT_NE(view, nullptr) << expected;
        EXPECT_EQ(rect_text(view->getViewSize()), expected);
        // The menu is left out because its mouse area is narrower than its view, which has its own
        // check after the loop.
        if (view != t.logo_view.get() && view != t.preset_menu.get()) {
            EXPECT_EQ(rect_text(view->getMouseableArea()), expected);
        }
    }
    EXPECT_EQ(rect_text(t.preset_menu->getMouseableArea()), "(188, 5, 205, 27)");
    // Fractional heights are not rounded: a toolbar 61 high has panels 30.5 high.
    t.setViewSize(CRect(0, 0, 494, 61));
    // The panel is given its new height by hand before layoutViews() places the children. The logo
    // then starts at (30.5 − 24) / 2 = 3.25 and ends at 3.25 + 24 = 27.25.
    t.top_panel->setViewSize(CRect(0, 0, 494, 30.5));
    t.layoutViews();
    EXPECT_EQ(rect_text(t.logo_view->getViewSize()), "(20, 3.25, 238, 27.25)");
}

TEST(plugin_toolbar, a_component_without_exporter_or_bypass_gets_neither_button)
{
    ov1_test::attached a(false);
    toolbar_fixture f(a.component);
    ov1::COVPluginToolbar& t = *f.toolbar;
    EXPECT_FALSE(t.export_lut_button);
    EXPECT_FALSE(t.bypass_button);
    // With no bypass button the right-hand group closes up: Reset takes the place at 451 and Reset
    // and close the one at 424, each 27 further right than in the full layout.
    EXPECT_EQ(rect_text(t.reset_button->getViewSize()), "(451, 5, 474, 27)");
    EXPECT_EQ(rect_text(t.reset_and_close_button->getViewSize()), "(424, 5, 447, 27)");
    // Menu, name field, Save, Delete, Reset, and Reset and close; the absent buttons must not
    // leave views behind in the panel.
    EXPECT_EQ(t.bottom_panel->getNbViews(), 6u);
    f.tick(); // a tick without a bypass button does nothing
}

TEST(plugin_toolbar, starts_with_delete_disabled_tags_minus_one_and_the_theme_on_the_frame)
{
    vexora_toolbar f;
    ov1::COVPluginToolbar& t = *f.toolbar;
    EXPECT_FALSE(f.delete_enabled());
    EXPECT_EQ(t.delete_button->getIcon(), t.delete_disabled_icon.get());
    EXPECT_FALSE(t.save_button->wantsFocus());
    // Walks the panels' real contents instead of a list of known members, so a control added later
    // is covered too. Views that are not controls have no tag and are passed over by the cast.
    for (CViewContainer* panel : {t.top_panel.get(), t.bottom_panel.get()})
        for (uint32 i = 0; i < panel->getNbViews(); ++i)
            if (auto* control = dynamic_cast<CControl*>(panel->getView(i))) {
                EXPECT_EQ(control->getTag(), -1);
            }
    EXPECT_EQ(t.bypass_button->getStyle(), CTextButton::kOnOffStyle);
    EXPECT_EQ(t.preset_name_edit->getText().getString(), "Preset:");
    EXPECT_EQ(f.entries(), (std::vector<std::string>{"Preset:", "-"}));

    // The theme sits on the frame, not on the menu, because the frame's generic option menu reads
    // it from there when a list pops up.
    const GenericOptionMenuTheme& theme = f.frame->getGenericOptionMenuTheme();
    EXPECT_EQ(theme.backgroundColor, CColor(47, 47, 47, 252));
    EXPECT_EQ(theme.selectedBackgroundColor, CColor(200, 200, 200, 235));
    EXPECT_EQ(theme.textColor, CColor(100, 100, 100, 255));
    EXPECT_EQ(theme.titleTextColor, CColor(100, 100, 100, 255));
    EXPECT_EQ(theme.separatorColor, CColor(100, 100, 100, 255));
    EXPECT_EQ(theme.disabledTextColor, CColor(150, 150, 150, 255));
    EXPECT_EQ(theme.inset, CPoint(6, 6));
    EXPECT_EQ(*theme.font, CFontDesc("Arial", 12, kBoldFace));
    EXPECT_EQ(t.timer->getFireTime(), 33u);
    EXPECT_TRUE(t.timer->isRunning());
}

TEST(plugin_toolbar, tooltips_follow_the_hosts_language)
{
    struct case_ {
        bool german;
        std::vector<std::string> tips; // help, menu, save, delete, export, reset and close, reset, bypass
    };
    const std::vector<case_> cases = {
        {false,
         {"Open Manual", "Select preset", "Save preset", "Delete current preset", "Export LUT",
          "Reset and close GUI", "Reset", "Bypass effect"}},
        {true,
         {"Handbuch öffnen", "Preset auswählen", "Preset speichern", "Ausgewähltes Preset löschen", "LUT exportieren",
          "Zurücksetzen und GUI-Fenster schließen", "Zurücksetzen", "Effekt ausschalten"}},
    };
    for (const case_& c : cases) {
        std::shared_ptr<ov1::icomponent_v1> component(create_ccomponent());
        std::shared_ptr<ov1::ihost_v1> host = c.german ? std::make_shared<german_host>(component)
                                                       : std::make_shared<ov1_test::recording_host>(component);
        // The host is attached before the fixture builds the toolbar. The tooltips are compared
        // straight after construction, without a tick, so the language has to be available by
        // then.
        component->attach_host(host);
        toolbar_fixture f(component);
        ov1::COVPluginToolbar& t = *f.toolbar;
        EXPECT_EQ(t.language, c.german ? 1 : 0);
        // Must stay in the same order as `tips`, since the loop pairs the two by index.
        const std::vector<CView*> views = {t.help_button.get(),           t.preset_menu.get(),  t.save_button.get(),
                                           t.delete_button.get(),         t.export_lut_button.get(),
                                           t.reset_and_close_button.get(), t.reset_button.get(), t.bypass_button.get()};
        for (size_t i = 0; i < views.size(); ++i)
            EXPECT_EQ(views[i]->getTooltipText(), c.tips[i]);
        EXPECT_EQ(t.logo_view->getTooltipText(), "");
        EXPECT_EQ(t.preset_name_edit->getTooltipText(), "");
    }
}

TEST(plugin_toolbar, only_the_menus_right_strip_opens_it_and_the_field_takes_the_rest)
{
    vexora_toolbar f;
    ov1::COVPluginToolbar& t = *f.toolbar;
    f.click(186, 48); // between the field's end (185) and the strip (188)
    EXPECT_FALSE(t.preset_menu->isPopupOpen());
    EXPECT_EQ(f.frame->getFocusView(), nullptr);

    // Press and release are sent apart here, because the press alone must already give the field
    // the focus; click() would have released the button before the check.
    f.display.mouse_down(f.window->handle(), 100, 48);
    f.pump();
    EXPECT_EQ(f.frame->getFocusView(), t.preset_name_edit.get());
    f.display.mouse_up(f.window->handle(), 100, 48);
    // Leaves the text field, so the next click starts without an edit in progress.
    f.key(VKEY_ESCAPE);

    f.click(196, 48);
    ASSERT_TRUE(t.preset_menu->isPopupOpen());
    // The list pops up under the selector, drawn with the toolbar's theme: (47, 47, 47) at alpha 252 over white,
    // the current entry (200, 200, 200) at alpha 235 over that.
    EXPECT_EQ(rect_text(f.frame->getPopup()->getViewSize()), "(20, 59, 205, 90)");
    // 47 × 252 / 255 + 255 × 3 / 255 is about 49.4, stored as 49.
    EXPECT_EQ(f.shown(200, 88), CColor(49, 49, 49, 255));
    EXPECT_EQ(f.shown(200, 62), CColor(189, 189, 189, 255));
    f.key(VKEY_ESCAPE);
    EXPECT_FALSE(t.preset_menu->isPopupOpen());
}

TEST(plugin_toolbar, panels_and_buttons_show_their_pictures)
{
    vexora_toolbar f;
    // Pictures at scale 1 show pixel for pixel: the panels' nine-part corner and middles, a button's frames.
    const auto picture = [](const char* name, int x, int y) {
        // Expected colours are read from the same pictures the toolbar loads, so no colour value
        // is written into the test. A name that does not load or a position outside the picture
        // fails here, with the picture's name in the message.
        CBitmap bitmap{CResourceDescription(name)};
        CColor c;
        auto pixels = CBitmapPixelAccess::create(&bitmap);
        EXPECT_TRUE(pixels && pixels->setPosition(uint32(x), uint32(y))) << name;
        if (pixels)
            pixels->getColor(c);
        return c;
    };
    EXPECT_EQ(f.shown(0, 0), picture("panel_top.png", 0, 0)) << "top panel's corner";
    EXPECT_EQ(f.shown(5, 16), picture("panel_top.png", 4, 4)) << "top panel's inside";
    EXPECT_EQ(f.shown(5, 48), picture("panel_first.png", 4, 4)) << "bottom panel's inside";
    // Save starts at (209, 32 + 5) = (209, 37) in the frame, so the frame's (210, 40) is the
    // button picture's (1, 3).
    EXPECT_EQ(f.shown(210, 40), picture("button.png", 1, 3)) << "Save's released background";
    // Without a difference at this pixel the checks above would also pass with the two panel
    // pictures swapped.
    EXPECT_NE(picture("panel_top.png", 4, 4), picture("panel_first.png", 4, 4));

    // Pictures at scale 2 show as they do on views of the same size below the toolbar: Delete (236, 37) with its
    // disabled icon, the selector (20, 37) under the name field and beside it.
    auto* disabled_delete =
        new ov1::COVButton(CRect(236, 100, 259, 122), nullptr, -1, CTextButton::kKickStyle, "button.png");
    // A reference button with the same 23 × 22 size, background and icon as Delete, placed at y =
    // 100 where the toolbar, which ends at 64, cannot cover it.
    disabled_delete->setIcon(ov1::COVBitmap::create("delete_disabled.png", 2).get());
    // Reference for the selector, also 185 × 22. The name field ends at 185 − 20 = 165 in selector
    // units, so of the columns compared further down, 130 and 150 lie under the field and 166, 175
    // and 180 beside it.
    auto* selector = new CView(CRect(20, 140, 205, 162));
    selector->setBackground(ov1::COVBitmap::create("preset_menu.png", 2).get());
    f.frame->addView(disabled_delete);
    f.frame->addView(selector);
    // From here one snapshot serves all comparisons. The fixture's shown() would draw and take a
    // new one for each of the several hundred pixels read.
    f.frame->idle();
    cairo_surface_t* shot = f.display.snapshot(f.window->handle());
    ASSERT_NE(shot, nullptr);
    const auto shown = [&](int x, int y) {
        const uint8_t* p = cairo_image_surface_get_data(shot) + y * cairo_image_surface_get_stride(shot) + x * 4;
        return CColor(p[2], p[1], p[0], p[3]);
    };
    int differing = 0, icon = 0;
    for (int y = 0; y < 22; ++y)
        for (int x = 0; x < 23; ++x) {
            // Mismatches are counted, so a wrong picture gives one failure with a number instead
            // of up to 22 × 23 = 506 messages.
            differing += shown(236 + x, 37 + y) != shown(236 + x, 100 + y);
            // Counts pixels where Delete differs from its bare background. If the icon failed to
            // load in both the toolbar and the reference button, `differing` would still be 0, and
            // only this count would show it.
            icon += shown(236 + x, 37 + y) != picture("button.png", x, y);
        }
    EXPECT_EQ(differing, 0) << "Delete's disabled icon";
    EXPECT_GT(icon, 20) << "the icon shows over the background";
    // Inside its edge (the picture's rounded corners let the panel show through).
    for (int y = 2; y < 20; ++y)
        for (int x : {130, 150, 166, 175, 180})
            EXPECT_EQ(shown(20 + x, 37 + y), shown(20 + x, 140 + y)) << "the selector at " << x << ", " << y;
    cairo_surface_destroy(shot);
}

TEST(plugin_toolbar, saving_writes_rebuilds_the_menu_in_byte_order_and_selects_the_preset)
{
    vexora_toolbar f;
    fs::create_directories(f.folder);
    // These files are written behind the toolbar's back, so the menu learns of them only through
    // the refresh that follows.
    for (const char* name : {"b1", "Z", "a"})
        std::ofstream(f.folder + "/" + name + ".json") << "{}";
    f.toolbar->refreshPresetMenu();

    f.name_field("B2");
    EXPECT_EQ(f.toolbar->preset_name_edit->getText().getString(), "B2");
    f.click(220, 48);
    EXPECT_TRUE(fs::exists(f.folder + "/B2.json"));
    // Byte order puts capitals before small letters: B (0x42), Z (0x5A), a (0x61), b (0x62). An
    // order that ignores case would give a, b1, B2, Z.
    EXPECT_EQ(f.entries(), (std::vector<std::string>{"Preset:", "-", "B2", "Z", "a", "b1"}));
    // The argument makes separators count: "Preset:" is 0, the separator 1 and B2 therefore 2.
    EXPECT_EQ(f.toolbar->preset_menu->getCurrentIndex(true), 2);
    // After a successful save the field goes back to the placeholder; the saved name is shown by
    // the menu's current entry.
    EXPECT_EQ(f.toolbar->preset_name_edit->getText().getString(), "Preset:");
    EXPECT_TRUE(f.delete_enabled());
    EXPECT_TRUE(f.box_texts().empty());

    // The file parses as JSON for an outside reader.
    std::string out;
    // With -e, jq returns non-zero when the file does not parse and also when the key is missing
    // or null, so 0 covers both. The printed value keeps its JSON quotes and ends in a newline.
    EXPECT_EQ(vexora_test::run_program({"jq", "-e", ".plugin_name", f.folder + "/B2.json"}, &out), 0);
    EXPECT_EQ(out, "\"Vexora\"\n");
}

TEST(plugin_toolbar, saving_with_an_empty_or_placeholder_name_only_shows_the_current_title)
{
    vexora_toolbar f;
    for (const std::string typed : {"", "Preset:"}) {
        f.name_field(typed);
        f.click(220, 48);
        EXPECT_EQ(f.toolbar->preset_name_edit->getText().getString(), "Preset:");
    }
    // The folder may exist or not, but it must hold nothing. The existence test comes first
    // because is_empty throws on a missing path.
    EXPECT_FALSE(fs::exists(f.folder) && !fs::is_empty(f.folder));

    // After a load the field shows the loaded preset's name.
    f.name_field("Look");
    f.click(220, 48);
    // The save has made "Look" the current entry, so an empty name now falls back to that title
    // instead of "Preset:".
    f.name_field("");
    f.click(220, 48);
    EXPECT_EQ(f.toolbar->preset_name_edit->getText().getString(), "Look");

    // Another letter case is another name.
    f.name_field("preset:");
    f.click(220, 48);
    EXPECT_TRUE(fs::exists(f.folder + "/preset:.json"));
}

TEST(plugin_toolbar, saving_an_existing_name_asks_and_overwrites_only_on_ok)
{
    vexora_toolbar f;
    f.name_field("Look");
    f.click(220, 48);
    // Changes the state after the first save, so an overwritten file would differ from `before`.
    // Without it, neither the cancelled nor the confirmed save could be told from doing nothing.
    f.set_bool("Enabled 1", false);
    const std::string before = read_file(f.folder + "/Look.json");

    f.display.answer_message_box(false);
    f.name_field("Look");
    f.click(220, 48);
    // Must stop the test on failure, since the lines below read element 0.
    ASSERT_EQ(f.display.boxes.size(), 1u);
    EXPECT_EQ(f.display.boxes[0].caption, "Vexora");
    EXPECT_EQ(f.display.boxes[0].text, "Preset exists already. Overwrite file?");
    EXPECT_EQ(f.display.boxes[0].no_text, "Cancel");
    EXPECT_EQ(f.display.boxes[0].owner, f.window->handle());
    f.display.boxes.clear();
    EXPECT_EQ(read_file(f.folder + "/Look.json"), before);
    EXPECT_EQ(f.toolbar->preset_name_edit->getText().getString(), "Look") << "the typed name stays";

    f.display.answer_message_box(true);
    // No retyping needed: the cancelled save left "Look" in the field, so a second click on Save
    // tries the same name again.
    f.click(220, 48);
    EXPECT_EQ(f.box_texts().size(), 1u);
    EXPECT_NE(read_file(f.folder + "/Look.json"), before);
    EXPECT_EQ(f.toolbar->preset_name_edit->getText().getString(), "Preset:");
}

TEST(plugin_toolbar, a_name_leaving_the_folder_writes_nothing_anywhere)
{
    vexora_toolbar f;
    // "../x" would end up as x.json one level above the presets folder, which is looked for after
    // the loop. The backslash is an ordinary file name character on Linux, yet it is refused like
    // a slash.
    for (const std::string name : {"../x", "sub/x", "..", "a\\b"}) {
        f.name_field(name);
        f.click(220, 48);
        EXPECT_EQ(f.toolbar->preset_name_edit->getText().getString(), name) << "a failed write keeps the name";
        EXPECT_EQ(f.box_texts(), std::vector<std::string>{"Error saving preset"}) << name;
    }
    EXPECT_FALSE(fs::exists(f.data + "/Orvane/Plugin Presets/x.json"));
    EXPECT_EQ(f.entries(), (std::vector<std::string>{"Preset:", "-"}));
    size_t files = 0;
    // Counts regular files anywhere below the data folder; folders are allowed, because making the
    // presets folder is no write of a preset.
    for (auto it = fs::recursive_directory_iterator(f.data); it != fs::recursive_directory_iterator(); ++it)
        files += it->is_regular_file();
    EXPECT_EQ(files, 0u);
}

// A save that cannot be written is told, in the user's language; the old preset, the menu and the typed name stay.
TEST(plugin_toolbar, a_failed_save_gives_the_notice_and_keeps_the_old_preset)
{
    {
        // Lives in its own block so that it is torn down before the German fixture below installs
        // its own display and data folder.
        vexora_toolbar f;
        f.name_field("Look");
        f.click(220, 48);
        const std::string before = read_file(f.folder + "/Look.json");
        f.set_bool("Enabled 1", false);
        // A folder that occupies the file name: the name exists, so the overwrite question comes
        // first, and then the write fails because a folder cannot be replaced by a file.
        fs::create_directory(f.folder + "/Held.json");
        f.toolbar->refreshPresetMenu();
        // Taken after the refresh, so it already reflects the Held.json folder, and any later
        // difference comes from the failing saves.
        const auto menu = f.entries();

        struct failing {
            std::string name;
            std::vector<std::string> boxes;
        };
        const failing table[] = {
            {"Held", {"Preset exists already. Overwrite file?", "Error saving preset"}},
            {"Look.json", {"Error saving preset"}}, // would be listed as "Look"
        };
        // OK has to be given, otherwise "Held" would stop at the question and never reach the
        // failing write.
        f.display.answer_message_box(true);
        for (const failing& c : table) {
            f.name_field(c.name);
            f.click(220, 48);
            EXPECT_EQ(f.box_texts(), c.boxes) << c.name;
            EXPECT_EQ(f.toolbar->preset_name_edit->getText().getString(), c.name);
        }
        EXPECT_EQ(read_file(f.folder + "/Look.json"), before);
        // Also shows that no partly written file was left inside the folder.
        EXPECT_TRUE(fs::is_empty(f.folder + "/Held.json"));
        EXPECT_EQ(f.entries(), menu);
    }
    std::shared_ptr<ov1::icomponent_v1> component(create_ccomponent());
    component->attach_host(std::make_shared<german_host>(component));
    toolbar_fixture f(component);
    // The slash makes the save fail without any preparation on disk; only the language of the
    // notice matters here.
    f.name_field("a/b");
    f.click(220, 48);
    EXPECT_EQ(f.box_texts(), std::vector<std::string>{"Fehler beim Speichern des Presets"});
}

TEST(plugin_toolbar, loading_a_preset_applies_it_and_a_later_change_disables_delete)
{
    vexora_toolbar f;
    // The preset stores false and the live value is then set to true, so finding false again after
    // the pick can only come from the load.
    f.set_bool("Enabled 2", false);
    f.name_field("Look");
    f.click(220, 48);
    f.set_bool("Enabled 2", true);
    // The notification is called directly and with both values of its second argument, here true
    // and below false; either way Delete has to go off. It also puts the menu back on "Preset:",
    // which the pick below starts from.
    f.toolbar->on_parameter_changed(nullptr, true);
    EXPECT_FALSE(f.delete_enabled());

    f.pick(1); // "Preset:" is current; one step down skips the separator
    EXPECT_FALSE(f.cone().get_parameter_by_name("Enabled 2")->get_value().value.boolean);
    EXPECT_TRUE(f.delete_enabled());
    EXPECT_EQ(f.toolbar->preset_name_edit->getText().getString(), "Preset:");

    f.toolbar->on_parameter_changed(nullptr, false);
    EXPECT_FALSE(f.delete_enabled());
}

TEST(plugin_toolbar, picking_the_placeholder_loads_nothing_and_a_bad_file_gives_the_notice)
{
    vexora_toolbar f;
    fs::create_directories(f.folder);
    // Two ways for a load to fail: this text breaks off in the middle of the JSON, while the next
    // file is valid JSON but names another plug-in.
    std::ofstream(f.folder + "/broken.json") << "{\"plugin_name\": ";
    std::ofstream(f.folder + "/foreign.json") << R"({"plugin_name": "Other", "parameters": []})";
    f.toolbar->refreshPresetMenu();

    f.pick(0);
    EXPECT_TRUE(f.box_texts().empty());
    EXPECT_FALSE(f.delete_enabled());

    // The first step goes from "Preset:" over the separator to "broken" at index 2, the second
    // from there to "foreign" at 3. The second pick starts at "broken" only because a failed load
    // leaves the picked entry current.
    for (int steps : {1, 1}) {
        f.pick(steps);
        EXPECT_EQ(f.box_texts(), (std::vector<std::string>{"Error loading preset"}));
        EXPECT_FALSE(f.delete_enabled());
    }
    EXPECT_EQ(f.toolbar->preset_menu->getCurrentIndex(true), 3) << "the picked entry stays current";
}

TEST(plugin_toolbar, delete_asks_with_the_name_and_removes_only_on_ok)
{
    vexora_toolbar f;
    // Braces in a name are shown as they are, in the user's language.
    const std::string name = "{de:x}y";
    f.name_field(name);
    f.click(220, 48);
    ASSERT_TRUE(f.delete_enabled());

    f.display.answer_message_box(false);
    f.click(247, 48);
    ASSERT_EQ(f.display.boxes.size(), 1u);
    EXPECT_EQ(f.display.boxes[0].text, "Are you sure you want to delete the selected preset ({de:x}y)?");
    EXPECT_EQ(f.display.boxes[0].no_text, "Cancel");
    f.display.boxes.clear();
    EXPECT_TRUE(fs::exists(f.folder + "/" + name + ".json"));

    f.display.answer_message_box(true);
    // The cancelled question left the preset selected and Delete enabled, so the same click asks
    // again.
    f.click(247, 48);
    EXPECT_EQ(f.box_texts().size(), 1u);
    EXPECT_FALSE(fs::exists(f.folder + "/" + name + ".json"));
    EXPECT_EQ(f.entries(), (std::vector<std::string>{"Preset:", "-"}));
    EXPECT_EQ(f.toolbar->preset_name_edit->getText().getString(), "Preset:");
    // Delete keeps its state, but with "Preset:" current a further click asks nothing.
    f.click(247, 48);
    EXPECT_TRUE(f.box_texts().empty());
}

TEST(plugin_toolbar, the_german_delete_question_puts_the_name_into_the_german_text)
{
    std::shared_ptr<ov1::icomponent_v1> component(create_ccomponent());
    component->attach_host(std::make_shared<german_host>(component));
    toolbar_fixture f(component);
    f.name_field("Warm");
    f.click(220, 48);
    // No answer is set beforehand, as only the wording of the question is examined and nothing
    // after it depends on the choice.
    f.click(247, 48);
    ASSERT_EQ(f.display.boxes.size(), 1u);
    EXPECT_EQ(f.display.boxes[0].text, "Soll das ausgewählte Preset (Warm) gelöscht werden?");
    EXPECT_EQ(f.display.boxes[0].no_text, "Abbrechen");
}

TEST(plugin_toolbar, an_unlistable_folder_gives_the_list_notice)
{
    vexora_toolbar f;
    // The folder's path is taken by a file: nothing can be listed.
    fs::remove_all(f.folder);
    std::ofstream(f.folder) << "not a folder";
    f.toolbar->refreshPresetMenu();
    EXPECT_EQ(f.box_texts(), (std::vector<std::string>{"Error loading presets"}));
    EXPECT_EQ(f.entries(), (std::vector<std::string>{"Preset:", "-"}));
}

TEST(plugin_toolbar, export_paths_follow_the_extension_rule)
{
    // Each row holds the chosen path, the path written and whether the 3DL format is used. Endings
    // are matched in exact case, and any other ending is kept with ".cube" added behind it, so
    // "/t/look.3DL" becomes "/t/look.3DL.cube" and is written as a cube.
    const std::vector<std::tuple<std::string, std::string, bool>> table = {
        {"/t/x.3dl", "/t/x.3dl", true},           {"/t/look.cube", "/t/look.cube", false},
        {"/t/look", "/t/look.cube", false},       {"/t/look.3DL", "/t/look.3DL.cube", false},
        {"/t/look.txt", "/t/look.txt.cube", false}, {"/t/look.CUBE", "/t/look.CUBE.cube", false},
    };
    for (const auto& [chosen, path, as_3dl] : table)
        EXPECT_EQ(COVPluginToolbar::export_target(chosen), std::make_pair(path, as_3dl)) << chosen;
}

TEST(plugin_toolbar, export_runs_one_dialog_at_the_next_tick_and_writes_the_chosen_format)
{
    vexora_toolbar f;
    const std::string out = vexora_test::make_temp_dir("lut");
    f.display.answer_file_selector(out + "/look");
    f.click(286, 48);
    f.click(286, 48);
    EXPECT_TRUE(f.display.file_selectors.empty()) << "the dialog waits for the timer";
    // The first tick opens the dialog and the second must find nothing left to do, because two
    // clicks before a tick make a single request.
    f.tick();
    f.tick();
    ASSERT_EQ(f.display.file_selectors.size(), 1u) << "two clicks before a tick open one dialog";
    const window_system::file_request& request = f.display.file_selectors[0].request;
    EXPECT_TRUE(request.save);
    EXPECT_EQ(request.title, "Export LUT");
    EXPECT_EQ(request.types, (std::vector<std::pair<std::string, std::string>>{{"Cube LUT", "cube"},
                                                                                 {"3DL LUT", "3dl"}}));
    EXPECT_EQ(request.default_extension, "cube");
    EXPECT_EQ(request.default_name, "");
    EXPECT_EQ(request.initial_folder, "");
    const std::string cube = read_file(out + "/look.cube");
    // The title is the file name without folder and extension. The leading line break in the
    // search text means TITLE must start a line that is not the file's first, and that lines end
    // in CR LF.
    EXPECT_NE(cube.find("\r\nTITLE \"look\"\r\n"), std::string::npos) << cube.substr(0, 60);
    EXPECT_NE(cube.find("LUT_3D_SIZE 17"), std::string::npos);

    f.display.answer_file_selector(out + "/look.3dl");
    f.click(286, 48);
    f.tick();
    EXPECT_NE(read_file(out + "/look.3dl").find("3DMESH"), std::string::npos);

    // Cancel: nothing written, the request used up.
    f.display.file_selectors.clear();
    f.click(286, 48);
    f.tick();
    f.tick();
    EXPECT_EQ(f.display.file_selectors.size(), 1u);
    EXPECT_TRUE(f.box_texts().empty());

    // A path that cannot be written.
    f.display.answer_file_selector(out + "/missing/folder/look.cube");
    f.click(286, 48);
    f.tick();
    EXPECT_EQ(f.box_texts(), (std::vector<std::string>{"Error exporting LUT"}));
}

// A full disk (a file-size limit) meeting an export over a LUT the user kept: the box tells, and the kept file
// keeps every byte with nothing left beside it.
TEST(plugin_toolbar, a_failed_export_over_a_kept_lut_says_so_and_leaves_it_whole)
{
    vexora_toolbar f;
    const std::string out = vexora_test::make_temp_dir("lut");
    const std::string kept(96 * 1024, 'k');
    for (const char* name : {"kept.cube", "kept.3dl"}) {
        SCOPED_TRACE(name);
        // Written before the limit is set, since the 96 × 1024 = 98304 bytes would not fit under
        // it.
        vexora_test::write_file(out + "/" + name, kept);
        f.display.answer_file_selector(out + "/" + name);
        f.click(286, 48);
        {
            // Holds only for the tick, which is when the export writes. A 17-point cube has 17³ =
            // 4913 entries, and even "0 0 0" with a line end takes 6 bytes, so at least 29478
            // bytes meet a limit of 20000.
            const vexora_test::scoped_file_size_limit full(20000);
            f.tick();
        }
        EXPECT_EQ(f.box_texts(), (std::vector<std::string>{"Error exporting LUT"}));
        // Compared inside EXPECT_TRUE so that a failure does not print two strings of 96 KiB.
        EXPECT_TRUE(read_file(out + "/" + name) == kept) << "the kept LUT was cut";
    }
    // Just the two kept files: a temporary file left behind by a failed export would raise the
    // count.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(out), {}), 2);

    // Chosen through a link, the LUT it names is written and the link stays.
    const std::string library = vexora_test::make_temp_dir("library");
    // Moves the LUT away and puts a link in its place, so the chosen path and the real file lie in
    // different folders.
    fs::rename(out + "/kept.cube", library + "/kept.cube");
    fs::create_symlink(library + "/kept.cube", out + "/kept.cube");
    f.display.answer_file_selector(out + "/kept.cube");
    f.click(286, 48);
    f.tick();
    EXPECT_TRUE(f.box_texts().empty());
    // An export that put a new file over the chosen path would have replaced the link, and
    // read_symlink would throw.
    EXPECT_EQ(fs::read_symlink(out + "/kept.cube"), library + "/kept.cube");
    EXPECT_NE(read_file(library + "/kept.cube").find("LUT_3D_SIZE 17"), std::string::npos);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(out), {}), 2);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(library), {}), 1);
}

TEST(plugin_toolbar, the_bypass_button_sets_the_bypass_and_shows_changes_from_elsewhere)
{
    vexora_toolbar f;
    ov1::COVPluginToolbar& t = *f.toolbar;
    f.tick();
    // The button shows the opposite of the bypass: 1 while the effect works, 0 while it is
    // bypassed.
    EXPECT_EQ(t.bypass_button->getValue(), 1.f) << "on while the effect is active";

    f.click(462, 48);
    EXPECT_EQ(t.bypass_button->getValue(), 0.f);
    EXPECT_TRUE(f.owner->is_bypassed());
    EXPECT_TRUE(t.timer->isRunning());
    f.click(462, 48);
    EXPECT_FALSE(f.owner->is_bypassed());

    // A change from elsewhere shows at the next tick...
    f.owner->set_bypass(true);
    EXPECT_EQ(t.bypass_button->getValue(), 1.f);
    f.tick();
    EXPECT_EQ(t.bypass_button->getValue(), 0.f);
    // ...but not while the user holds the button (which shows its pressed value meanwhile).
    f.display.mouse_down(f.window->handle(), 462, 48);
    f.pump();
    EXPECT_EQ(t.bypass_button->getValue(), 1.f);
    f.tick();
    EXPECT_EQ(t.bypass_button->getValue(), 1.f);
    // (300, 150) is below the toolbar, so the release misses the button and counts as cancelled.
    f.display.mouse_move(f.window->handle(), 300, 150);
    f.pump();
    f.display.mouse_up(f.window->handle(), 300, 150);
    f.pump();
    EXPECT_TRUE(f.owner->is_bypassed()) << "released outside: no change";
    // Switching back and ticking shows that the button follows the component again once the press
    // is over.
    f.owner->set_bypass(false);
    f.tick();
    EXPECT_EQ(t.bypass_button->getValue(), 1.f);
}

TEST(plugin_toolbar, a_bypass_click_inside_the_export_dialog_acts_at_the_next_tick_without_blocking)
{
    vexora_toolbar f;
    ov1::COVPluginToolbar& t = *f.toolbar;
    f.tick();
    bool inside = false;
    // Runs while the dialog is open, that is, inside the tick that opened it, with
    // `in_timer_callback` still set. It serves the next dialog only, so the second one does not
    // start it again.
    f.display.during_next_file_selector([&] {
        inside = t.in_timer_callback;
        f.click(462, 48); // the user switches the effect off while the dialog is up
        f.click(286, 48); // and asks for another export
        // 100 is more than three intervals of 33, enough for a nested tick to show up as a second
        // dialog or an early bypass.
        f.display.advance(100);
        f.pump(); // the running tick's timer does not fire again inside itself
    });
    f.click(286, 48);
    f.tick();
    EXPECT_TRUE(inside);
    EXPECT_FALSE(f.owner->is_bypassed()) << "not while the tick still runs";
    EXPECT_EQ(f.display.file_selectors.size(), 1u);
    f.tick();
    // The bypass click was kept during the dialog and is carried out by this tick, together with
    // the second export request.
    EXPECT_TRUE(f.owner->is_bypassed());
    EXPECT_EQ(t.bypass_button->getValue(), 0.f);
    EXPECT_EQ(f.display.file_selectors.size(), 2u) << "the later export request is served by a later tick";
    EXPECT_TRUE(t.timer->isRunning());
}

TEST(plugin_toolbar, reset_returns_the_initial_state_and_the_placeholder)
{
    vexora_toolbar f;
    f.name_field("Look");
    f.click(220, 48);
    // Changed after the save, so Reset has both a value to restore and a current preset to leave.
    f.set_bool("Enabled 0", false);
    f.click(435, 48);
    EXPECT_TRUE(f.cone().get_parameter_by_name("Enabled 0")->get_value().value.boolean);
    EXPECT_EQ(f.toolbar->preset_menu->getCurrentIndex(true), 0);
    EXPECT_EQ(f.toolbar->preset_name_edit->getText().getString(), "Preset:");
}

TEST(plugin_toolbar, reset_and_close_restores_the_opening_values_and_closes_the_window)
{
    vexora_toolbar f;
    f.set_bool("Enabled 3", false);
    // Taken after "Enabled 3" was switched off: the button has to bring back that false, not the
    // value the component started with.
    f.owner->save_snapshot(); // the editor's opening
    f.name_field("Look");
    f.click(220, 48);
    f.set_bool("Enabled 3", true);
    f.pick(0); // Look is current; picking it loads it again
    // A change made after the snapshot. Together the two flags show that the button restores the
    // snapshot's values in both directions, false for "Enabled 3" and true for "Enabled 4".
    f.set_bool("Enabled 4", false);
    f.click(408, 48);
    EXPECT_FALSE(f.cone().get_parameter_by_name("Enabled 3")->get_value().value.boolean);
    EXPECT_TRUE(f.cone().get_parameter_by_name("Enabled 4")->get_value().value.boolean);
    EXPECT_FALSE(f.window->is_alive());
}

TEST(plugin_toolbar, help_opens_the_tutorials_page)
{
    // In place before the click, so that it records the call and no real browser starts.
    vexora_test::fake_xdg_open browser;
    vexora_toolbar f;
    // The top panel spans y 0 to 32, so y = 16 hits Help; the same x at y = 48 would hit Bypass.
    f.click(462, 16);
    ASSERT_EQ(browser.recorded().size(), 1u);
    EXPECT_EQ(browser.recorded()[0].size(), 1u);
}

TEST(plugin_toolbar, a_gone_component_runs_no_command_and_keeps_the_export_request)
{
    // Built by hand, because vexora_toolbar's `effect` base holds a reference of its own that
    // would keep the component alive.
    auto component = std::shared_ptr<ov1::icomponent_v1>(create_ccomponent());
    component->attach_host(std::make_shared<ov1_test::recording_host>(component));
    toolbar_fixture f(component);
    // Leaves a request pending; the component disappears before the tick that would serve it.
    f.click(286, 48);
    // Both references have to go, the fixture's and the local one. The toolbar must cope with the
    // component ending while its window is still open.
    f.owner.reset();
    component.reset();
    f.tick();
    // The tick returns before using up the request, so it stays set and no dialog opens.
    EXPECT_TRUE(f.toolbar->export_requested);
    EXPECT_TRUE(f.display.file_selectors.empty());
    f.name_field("x");
    f.click(220, 48);
    EXPECT_FALSE(fs::exists(f.folder + "/x.json"));
}

// Checks against outside readers of the exported files.
TEST(plugin_toolbar, exported_luts_read_in_outside_tools_as_the_effect_maps_pixels)
{
    vexora_toolbar f;
    // The components are alpha, red, green, blue, so this source colour is red 0.8, green 0.3,
    // blue 0.2.
    f.set_color("Source Color 0", {1, 0.8f, 0.3f, 0.2f});
    f.set_color("Target Color 0", {1, 0.2f, 0.5f, 0.9f});
    f.render_begin();
    const std::string out = vexora_test::make_temp_dir("lut");
    for (const char* name : {"/look.cube", "/look.3dl"}) {
        f.display.answer_file_selector(out + name);
        f.click(286, 48);
        f.tick();
    }

    // A 16 × 16 picture of colours on and between the lattice points, through ffmpeg's lut3d.
    const std::string png = out + "/in.png", mapped = out + "/out.rgb";
    std::string input;
    // Factor 17 spreads 0 to 15 over the whole byte range, as 15 × 17 = 255. Blue mixes both
    // coordinates so that it does not simply follow red or green: x = 3, y = 2 gives 51, 34 and
    // (21 + 6) % 16 × 17 = 187.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            input += {char(x * 17), char(y * 17), char((x * 7 + y * 3) % 16 * 17)};
    ASSERT_EQ(vexora_test::run_program({"ffmpeg", "-v", "error", "-y", "-f", "rawvideo", "-pix_fmt", "rgb24", "-s",
                                        "16x16", "-i", "-", png},
                                       nullptr, input),
              0);
    // Trilinear interpolation is named explicitly so that the result does not depend on the
    // filter's default, and raw RGB output lets the bytes be compared by position.
    ASSERT_EQ(vexora_test::run_program({"ffmpeg", "-v", "error", "-y", "-i", png, "-vf",
                                        "lut3d=interp=trilinear:file=" + out + "/look.cube", "-f", "rawvideo", "-pix_fmt", "rgb24",
                                        mapped}),
              0);
    const std::string result = read_file(mapped);
    // Stops here on a short output, because the loop below indexes `result` by the input's size of
    // 16 × 16 × 3 = 768.
    ASSERT_EQ(result.size(), input.size());
    double worst = 0;
    for (size_t i = 0; i < input.size(); i += 3) {
        // Bytes go through uint8_t first, since char may be signed and 255 would otherwise be read
        // as −1.
        const ov1::color4f in{1, uint8_t(input[i]) / 255.f, uint8_t(input[i + 1]) / 255.f, uint8_t(input[i + 2]) / 255.f};
        // The effect's own answer for the same colour is the reference, so the LUT is measured
        // against the live mapping and not against stored numbers.
        const ov1::color4f want = f.pixel(in);
        const float got[3] = {uint8_t(result[i]) / 255.f, uint8_t(result[i + 1]) / 255.f, uint8_t(result[i + 2]) / 255.f};
        const float expected[3] = {want.r, want.g, want.b};
        for (int c = 0; c < 3; ++c)
            worst = std::max(worst, double(std::fabs(got[c] - expected[c])));
    }
    // Allows one step of an 8-bit channel for interpolation and rounding, plus a little for float
    // error.
    EXPECT_LE(worst, 1.0 / 255 + 1e-6);

    // OpenColorIO reads both files.
    for (const char* name : {"/look.cube", "/look.3dl"}) {
        std::string baked;
        // Baking forces OpenColorIO to parse the LUT, so exit code 0 stands for a readable file;
        // the tool's output is captured in `baked`, and the converted copy is looked for
        // afterwards.
        EXPECT_EQ(vexora_test::run_program({"ociobakelut", "--lut", out + name, "--format", "cinespace", "--cubesize",
                                            "5", out + name + ".csp"},
                                           &baked),
                  0)
            << name;
        EXPECT_TRUE(fs::exists(out + name + ".csp")) << name;
    }
}

} // namespace
