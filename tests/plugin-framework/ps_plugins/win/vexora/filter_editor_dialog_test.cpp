// The filter's editor dialog with a user at it: the adapter runs in this process, its editor on the test's
// headless display, and the test clicks what a user would click while the dialog's loop turns.
#include "direct_call.h"

#include "vstgui/headless_window_system.h"

#include <gtest/gtest.h>

#include <cairo.h>

#include <array>
#include <cstdlib>
#include <functional>

namespace {

using ps_test::key;

// The editor of a 1920 × 1080 screen is 1728 × 923; the toolbar's buttons sit in its right-hand column.
constexpr int toolbar_left = 1728 - 494;
constexpr int reset_and_close_x = toolbar_left + 408, reset_x = toolbar_left + 435, button_y = 48;
constexpr int preview_x = toolbar_left / 2, preview_y = 923 / 2;

struct editor_session {
    window_system::headless_backend& display = window_system::install_headless();
    ps_host::simulated_host host{PluginMain, PiPL.data(), PiPL.size()};
    std::vector<std::function<void()>> turns; ///< one per turn of the dialog's loop; then the user closes it
    size_t turn = 0;
    bool opened = false;

    editor_session()
    {
        display.on_each_turn([this] {
            opened = opened || editor().has_value();
            if (turn < turns.size())
                turns[turn++]();
            else if (auto w = editor())
                display.close_by_user(*w);
        });
    }
    ~editor_session()
    {
        display.on_each_turn(nullptr);
        window_system::reset();
    }
    editor_session(const editor_session&) = delete;
    editor_session& operator=(const editor_session&) = delete;

    std::optional<window_system::handle> editor()
    {
        for (window_system::handle w : display.windows())
            if (display.window(w)->title == "Orvane - Vexora")
                return w;
        return std::nullopt;
    }
    void click(int x, int y)
    {
        const auto w = editor();
        ASSERT_TRUE(w);
        display.mouse_down(*w, x, y);
        display.mouse_up(*w, x, y);
    }
    /// The editor's pixel as last presented: red, green, blue.
    std::array<int, 3> shown(int x, int y)
    {
        const auto w = editor();
        if (!w)
            return {-1, -1, -1};
        cairo_surface_t* shot = display.snapshot(*w);
        const uint8_t* p = cairo_image_surface_get_data(shot) + y * cairo_image_surface_get_stride(shot) + x * 4;
        const std::array<int, 3> c{p[2], p[1], p[0]};
        cairo_surface_destroy(shot);
        return c;
    }
    /// A played action that shows the dialog: Prepare, Start with the editor, Finish.
    int16_t play_with_dialog(const ps_host::descriptor& actions)
    {
        return host.play(actions, plugInDialogDisplay);
    }
};

/// The look's parameters at their defaults (a missing item would keep what the module had).
ps_host::descriptor plain()
{
    ps_host::descriptor d;
    d.number(key("Global Contrast"), 0.0).number(key("Global Chroma"), 0.0);
    return d;
}

double recorded(const ps_host::simulated_host& host, const char* name)
{
    const ps_host::item* found = host.recorded ? host.recorded->find(key(name)) : nullptr;
    return found != nullptr ? found->number : -1000;
}

/// What a run without the dialog writes into `doc` with `actions`.
ps_host::document played(const ps_host::document& doc, const ps_host::descriptor& actions)
{
    ps_host::simulated_host host(PluginMain, PiPL.data(), PiPL.size());
    host.doc = doc;
    EXPECT_EQ(host.play(actions), 0);
    return *host.doc;
}

TEST(filter_editor_dialog, closing_keeps_the_edits_writes_them_and_records_them)
{
    for (const int depth : {8, 16}) {
        const ps_host::document before = ps_test::pattern(40, 12, depth, depth == 16, depth);
        const ps_host::document with_look = played(before, ps_test::look());
        const ps_host::document without_look = played(before, plain());
        ASSERT_FALSE(with_look == without_look);

        // The user closes the editor untouched: the played look is written and recorded.
        {
            editor_session s;
            s.host.doc = before;
            ASSERT_EQ(s.play_with_dialog(ps_test::look()), 0) << depth;
            EXPECT_TRUE(s.opened) << depth;
            EXPECT_FALSE(s.editor()) << "the window is gone";
            EXPECT_EQ(*s.host.doc, with_look) << depth;
            EXPECT_EQ(recorded(s.host, "Global Contrast"), 40.0) << depth;
            EXPECT_EQ(recorded(s.host, "Global Chroma"), -30.0) << depth;
            ps_test::expect_balanced(s.host, std::to_string(depth));
        }
        // The user resets the look, then closes: the reset reaches the document and the recording.
        {
            editor_session s;
            s.host.doc = before;
            s.turns = {[&] { s.click(reset_x, button_y); }};
            ASSERT_EQ(s.play_with_dialog(ps_test::look()), 0) << depth;
            EXPECT_EQ(*s.host.doc, without_look) << depth;
            EXPECT_EQ(recorded(s.host, "Global Contrast"), 0.0) << depth;
            EXPECT_EQ(recorded(s.host, "Global Chroma"), 0.0) << depth;
            ps_test::expect_balanced(s.host, std::to_string(depth));
        }
    }
}

TEST(filter_editor_dialog, reset_and_close_cancels_and_leaves_the_document_byte_identical)
{
    for (const int depth : {8, 16}) {
        editor_session s;
        const ps_host::document before = ps_test::pattern(40, 12, depth, true, 8);
        s.host.doc = before;
        // An edit first, which reset-and-close takes back with everything else.
        s.turns = {[&] { s.click(reset_x, button_y); }, [&] { s.click(reset_and_close_x, button_y); }};
        EXPECT_EQ(s.play_with_dialog(ps_test::look()), ps_error_user_cancelled) << depth;
        EXPECT_EQ(s.turn, 2u) << "the window closed itself";
        EXPECT_FALSE(s.editor());
        EXPECT_EQ(*s.host.doc, before) << depth;
        EXPECT_FALSE(s.host.recorded.has_value()) << "a cancelled run records nothing";
        ps_test::expect_balanced(s.host, std::to_string(depth));

        // The module goes on: the next run writes the look.
        s.turns.clear();
        EXPECT_EQ(s.host.play(ps_test::look()), 0);
        EXPECT_EQ(*s.host.doc, played(before, ps_test::look())) << depth;
    }
}

// The preview shows the document as Start will write it: a flat grey document, before and after a look.
TEST(filter_editor_dialog, the_preview_shows_what_the_run_writes)
{
    ps_host::document flat(300, 200, 8);
    for (ps_host::channel& c : flat.channels)
        for (int32_t y = 0; y < 200; ++y)
            for (int32_t x = 0; x < 300; ++x)
                c.set(x, y, 64);
    for (const bool with_look : {false, true}) {
        editor_session s;
        s.host.doc = flat;
        std::array<int, 3> seen{};
        // A turn's events come before its paint: the opening picture is shown by the second turn.
        s.turns = {[] {}, [&] { seen = s.shown(preview_x, preview_y); }};
        ASSERT_EQ(s.play_with_dialog(with_look ? ps_test::look() : plain()), 0);
        for (int lane = 0; lane < 3; ++lane) {
            const int written = int(s.host.doc->channels[lane].get(150, 100));
            EXPECT_NEAR(seen[lane], written, 1) << with_look << " " << lane;
            if (with_look)
                EXPECT_GT(std::abs(written - 64), 2) << lane;
            else
                EXPECT_NEAR(seen[lane], 64, 1) << lane;
        }
    }
}

} // namespace
