#include "aex_fixture.h"

#include "support/test_environment.h"
#include "support/test_files.h"
#include "support/xvfb_display.h"
#include "vstgui/headless_window_system.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <thread>

extern char** environ;

// The display the module borrows (VEXORA_WINDOW_BACKEND=host): the test plays the user of the module's dialog
// through it.
namespace {
window_system::headless_backend* lent_display = nullptr;
}
extern "C" __attribute__((visibility("default"))) window_system::backend* vexora_host_display()
{
    return lent_display;
}

namespace {

using aex_test::started_host;

// A host whose module shows its editor on this test's headless display.
struct dialog_host {
    window_system::headless_backend& display = window_system::install_headless();
    vexora_test::scoped_env backend{"VEXORA_WINDOW_BACKEND", "host"};
    std::unique_ptr<ae_host::simulated_host> host;
    std::unique_ptr<ae_host::instance> target;
    std::vector<std::function<void()>> turns; ///< one per loop turn of the dialog; then the window is closed
    size_t turn = 0;

    explicit dialog_host(uint32_t appl_id = PF_APPL_ID_AFTER_EFFECTS, bool deep = true)
    {
        lent_display = &display;
        host = started_host(appl_id);
        host->upstream = aex_test::pattern(deep);
        target = host->new_instance();
        display.on_each_turn([this] {
            if (turn < turns.size())
                turns[turn++]();
            else if (auto w = editor())
                display.close_by_user(*w);
        });
    }
    ~dialog_host()
    {
        display.on_each_turn(nullptr);
        target.reset();
        host->global_setdown();
        host->unload();
        host.reset();
        window_system::reset();
        lent_display = nullptr;
    }
    std::optional<window_system::handle> editor()
    {
        for (window_system::handle w : display.windows())
            if (display.window(w)->title == "Orvane - Vexora")
                return w;
        return std::nullopt;
    }
    PF_Err dialog(PF_OutData* out = nullptr)
    {
        return host->send(PF_Cmd_DO_DIALOG, target.get(), nullptr, nullptr, out);
    }
};

TEST(aex_editor_dialog, an_unknown_instance_opens_no_window)
{
    dialog_host d;
    const uint64_t id = aex_test::header_of(d.host->block_of(d.target->sequence_data)).id;
    std::vector<uint8_t> block = d.host->block_of(d.target->sequence_data);
    const uint64_t other = id + 1;
    std::memcpy(block.data() + 8, &other, 8);
    ae_host::instance stranger(*d.target);
    stranger.sequence_data = d.host->make_handle(block);
    EXPECT_EQ(d.host->send(PF_Cmd_DO_DIALOG, &stranger), PF_Err_INTERNAL_STRUCT_DAMAGED);
    ae_host::instance without(*d.target);
    without.sequence_data = nullptr;
    EXPECT_EQ(d.host->send(PF_Cmd_DO_DIALOG, &without), PF_Err_INTERNAL_STRUCT_DAMAGED);
    EXPECT_TRUE(d.display.windows().empty());
    d.host->dispose_handle(stranger.sequence_data);
    aex_test::expect_balanced(*d.host);
}

TEST(aex_editor_dialog, a_missing_suite_ends_the_command_with_516_and_gives_everything_back)
{
    for (const auto& [name, version] : std::vector<std::pair<std::string, int32_t>>{
             {"AEGP Item Suite", 13}, {"PF Color Settings Suite", 3}, {"AEGP Layer Render Options Suite", 2},
             {"AEGP Render Suite", 8}, {"AEGP Render Suite", 5}, {"PF Handle Suite", 2}}) {
        dialog_host d;
        d.host->missing_suites.insert({name, version});
        EXPECT_EQ(d.dialog(), PF_Err_BAD_CALLBACK_PARAM) << name;
        EXPECT_TRUE(d.display.windows().empty()) << name;
        EXPECT_EQ(d.host->render_options_alive(), 0) << name;
        EXPECT_EQ(d.host->receipts_alive(), 0) << name;
        EXPECT_EQ(d.host->worlds_alive(), 2) << name << ": only the lattice";
        aex_test::expect_balanced(*d.host, name);
    }
}

} // namespace

namespace {

// The editor of a 1920 × 1080 screen is 1728 × 923; the toolbar sits at its right edge.
constexpr int bypass_x = 1728 - 494 + 462, bypass_y = 48;
constexpr int reset_x = 1728 - 494 + 435, reset_y = 48;
constexpr int preview_x = (1728 - 494) / 2, preview_y = 923 / 2;

ae_host::frame uniform(bool deep, uint16_t grey)
{
    ae_host::frame f(64, 32, deep);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x)
            if (deep)
                f.at16(x, y) = {32768, grey, grey, grey};
            else
                f.at8(x, y) = {255, uint8_t(grey), uint8_t(grey), uint8_t(grey)};
    return f;
}

void click(dialog_host& d, int x, int y)
{
    const auto w = d.editor();
    ASSERT_TRUE(w);
    d.display.mouse_down(*w, x, y);
    d.display.mouse_up(*w, x, y);
}

VSTGUI::CColor shown(dialog_host& d, int x, int y)
{
    const auto w = d.editor();
    if (!w)
        return {};
    cairo_surface_t* shot = d.display.snapshot(*w);
    const uint8_t* p = cairo_image_surface_get_data(shot) + y * cairo_image_surface_get_stride(shot) + x * 4;
    const VSTGUI::CColor c(p[2], p[1], p[0], p[3]);
    cairo_surface_destroy(shot);
    return c;
}

TEST(aex_editor_dialog, renders_once_at_opening_once_per_edit_and_never_while_idle)
{
    for (const uint32_t appl : {PF_APPL_ID_AFTER_EFFECTS, PF_APPL_ID_PREMIERE}) {
        dialog_host d(appl, true);
        // The instance has a look (a render brings the host's values in); the editor's Reset takes it away.
        ae_host::frame input = aex_test::pattern(true), output(64, 32, true);
        d.target->param("Global Contrast").u.float_slider.value = 40;
        ASSERT_EQ(d.host->render(*d.target, input, output), PF_Err_NONE);
        std::vector<int> renders;
        auto count = [&] { renders.push_back(d.host->iterations()); };
        d.turns = {count, [&] { count(), click(d, reset_x, reset_y); }, count, count};
        PF_OutData out{};
        ASSERT_EQ(d.dialog(&out), PF_Err_NONE);
        EXPECT_EQ(renders, (std::vector<int>{2, 2, 3, 3})) << appl;
        EXPECT_NE(out.out_flags & PF_OutFlag_FORCE_RERENDER, 0u);
        EXPECT_FALSE(d.editor()) << "the window is gone";
        // The reset contrast is written to the host's parameter (After Effects: through its stream) and kept in
        // the flattened state.
        const int contrast = d.target->index_of("Global Contrast");
        std::vector<int> written;
        for (const auto& w : d.host->stream_writes)
            written.push_back(w.parameter);
        EXPECT_EQ(written, appl == PF_APPL_ID_AFTER_EFFECTS ? std::vector<int>{contrast} : std::vector<int>{});
        const auto stored = aex_test::state_value(d.host->block_of(d.target->sequence_data), "Global Contrast");
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->value.continuous, 0.0f);
        EXPECT_EQ(d.host->render_options_alive(), 0);
        EXPECT_EQ(d.host->receipts_alive(), 0);
        EXPECT_EQ(d.host->pf_worlds_alive(), 0);
        EXPECT_EQ(d.host->params_checked_out(), 0);
        EXPECT_EQ(d.host->worlds_alive(), appl == PF_APPL_ID_AFTER_EFFECTS ? 2 : 0) << "only the lattice";
        aex_test::expect_balanced(*d.host);
        if (appl == PF_APPL_ID_AFTER_EFFECTS) {
            EXPECT_EQ(d.host->layer_renders, 1);
            EXPECT_TRUE(d.host->checkouts.empty());
        } else {
            EXPECT_EQ(d.host->layer_renders, 0);
            EXPECT_EQ(d.host->checkouts, (std::vector<std::tuple<int32_t, int32_t, uint32_t>>{{0, 1, 25}}));
        }
    }
}

TEST(aex_editor_dialog, the_preview_shows_the_frame_through_the_views_colour_transform)
{
    for (const bool transform : {true, false}) {
        dialog_host d(PF_APPL_ID_AFTER_EFFECTS, false);
        d.host->upstream = uniform(false, 64);
        d.host->view_has_transform = transform;
        VSTGUI::CColor seen;
        // A turn's events come before its paint: the first turn's picture is shown at the second.
        d.turns = {[] {}, [&] { seen = shown(d, preview_x, preview_y); }};
        ASSERT_EQ(d.dialog(), PF_Err_NONE);
        // sqrt(64 / 255) · 255 = 127.75
        const int want = transform ? 128 : 64;
        EXPECT_NEAR(seen.red, want, 1) << transform;
        EXPECT_NEAR(seen.green, want, 1) << transform;
        EXPECT_NEAR(seen.blue, want, 1) << transform;
    }
}

// The conversion's world cannot be made: the preview shows the frame unconverted, and nothing is written into a
// world that does not exist.
TEST(aex_editor_dialog, a_conversion_without_its_world_leaves_the_preview_unconverted)
{
    dialog_host d(PF_APPL_ID_AFTER_EFFECTS, false);
    d.host->upstream = uniform(false, 64);
    VSTGUI::CColor seen;
    d.turns = {[&] { d.host->faults.world_new_fails = 1; }, [&] { seen = shown(d, preview_x, preview_y); }};
    ASSERT_EQ(d.dialog(), PF_Err_NONE);
    EXPECT_EQ(d.host->faults.world_new_fails, 0) << "the conversion asked for its world";
    EXPECT_NEAR(seen.red, 64, 1);
    EXPECT_EQ(d.host->worlds_alive(), 2);
    aex_test::expect_balanced(*d.host);
}

TEST(aex_editor_dialog, without_a_frame_or_lattice_the_editor_still_opens_and_closes)
{
    struct case_ {
        const char* what;
        std::function<void(ae_host::simulated_host&)> fault;
    };
    const std::vector<case_> cases = {
        {"no effect reference", [](auto& h) { h.faults.effect_for_effect_fails = true; }},
        {"no active item", [](auto& h) { h.faults.no_active_item = true; }},
        {"failing transform", [](auto& h) { h.faults.view_transform_fails = true; }},
        {"failing layer render", [](auto& h) { h.faults.layer_render_fails = true; }},
        {"no output world", [](auto& h) { h.faults.world_new_fails = 1; }},
        {"no upstream frame", [](auto& h) { h.upstream.reset(); }},
    };
    for (const case_& c : cases) {
        dialog_host d;
        c.fault(*d.host);
        bool opened = false;
        d.turns = {[&] { opened = d.editor().has_value(); }};
        PF_OutData out{};
        EXPECT_EQ(d.dialog(&out), PF_Err_NONE) << c.what;
        EXPECT_TRUE(opened) << c.what;
        EXPECT_NE(out.out_flags & PF_OutFlag_FORCE_RERENDER, 0u) << c.what;
        EXPECT_EQ(d.host->render_options_alive(), 0) << c.what;
        EXPECT_EQ(d.host->receipts_alive(), 0) << c.what;
        EXPECT_EQ(d.host->worlds_alive(), 2) << c.what;
        aex_test::expect_balanced(*d.host, c.what);
    }
    dialog_host premiere(PF_APPL_ID_PREMIERE);
    premiere.host->faults.checkout_fails = true;
    EXPECT_EQ(premiere.dialog(), PF_Err_NONE);
    EXPECT_EQ(premiere.host->pf_worlds_alive(), 0);
    EXPECT_EQ(premiere.host->params_checked_out(), 0);
    aex_test::expect_balanced(*premiere.host);
}

// A host render on another thread while the dialog runs: it leaves the edits alone (its values reach the
// component only after the dialog) and renders with the LUT the preview published last.
TEST(aex_editor_dialog, a_host_render_during_the_dialog_keeps_the_edits_and_the_previews_lut)
{
    dialog_host d(PF_APPL_ID_AFTER_EFFECTS, false);
    ae_host::instance& t = *d.target;
    t.param("Source Color 0").u.color.value = {255, 200, 100, 50};
    t.param("Target Color 0").u.color.value = {255, 40, 200, 240};
    t.param("Radius 0").u.float_slider.value = 150;
    t.param("Global Contrast").u.float_slider.value = 40;
    ae_host::frame input = aex_test::pattern(false), looked(64, 32, false), during(64, 32, false);
    ASSERT_EQ(d.host->render(t, input, looked), PF_Err_NONE);
    ASSERT_FALSE(looked == input);

    std::vector<int> renders;
    // The toolbar's first tick shows the effect as on; the click then switches it off.
    d.turns = {[&] { d.display.advance(40); },
               [&] { click(d, bypass_x, bypass_y); },
               [&] {
                   renders.push_back(d.host->iterations());
                   std::thread host_thread([&] {
                       ae_host::instance frame_copy(t);
                       EXPECT_EQ(d.host->render(frame_copy, input, during), PF_Err_NONE);
                   });
                   host_thread.join();
                   renders.push_back(d.host->iterations());
               },
               [&] { renders.push_back(d.host->iterations()); }};
    ASSERT_EQ(d.dialog(), PF_Err_NONE);
    EXPECT_EQ(renders, (std::vector<int>{3, 4, 4})) << "the host's render made no preview render";

    // The bypassed look the preview published, as a render with the host's bypass on gives it.
    t.param("Global Bypass").u.checkbox.value = 1;
    ae_host::frame bypassed(64, 32, false);
    ASSERT_EQ(d.host->render(t, input, bypassed), PF_Err_NONE);
    EXPECT_TRUE(during == bypassed);
    aex_test::expect_balanced(*d.host);
}

} // namespace

namespace {

// ae_host's dialog frame: 64 × 48, 16 bits.
ae_host::frame host_program_frame()
{
    ae_host::frame f(64, 48, true);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            f.at16(x, y) = {32768, uint16_t(x * 520), uint16_t(y * 697), uint16_t((x + y) * 294)};
    return f;
}

// A started program, terminated by its own process id when the test leaves.
struct child_process {
    pid_t pid = -1;
    child_process(const std::vector<std::string>& argv, const std::vector<std::string>& environment)
    {
        std::vector<char*> args, env;
        for (const std::string& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        for (const std::string& e : environment)
            env.push_back(const_cast<char*>(e.c_str()));
        env.push_back(nullptr);
        if (posix_spawn(&pid, args[0], nullptr, nullptr, args.data(), env.data()) != 0)
            pid = -1;
    }
    ~child_process()
    {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }
};

} // namespace

// The editor in a real X window: ae_host's dialog on an Xvfb of its own, the window found by its title, shot with
// ImageMagick's import and compared with the same editor drawn on the headless display: the same apart from text.
TEST(aex_editor_dialog, a_real_window_shows_what_the_headless_display_draws)
{
    std::vector<uint8_t> reference;
    int width = 0, height = 0;
    {
        dialog_host d(PF_APPL_ID_AFTER_EFFECTS, true);
        d.host->upstream = host_program_frame();
        d.turns = {[] {}, [&] {
            cairo_surface_t* shot = d.display.snapshot(*d.editor());
            width = cairo_image_surface_get_width(shot);
            height = cairo_image_surface_get_height(shot);
            for (int y = 0; y < height; ++y) {
                const uint8_t* row = cairo_image_surface_get_data(shot) + y * cairo_image_surface_get_stride(shot);
                reference.insert(reference.end(), row, row + width * 4);
            }
            cairo_surface_destroy(shot);
        }};
        ASSERT_EQ(d.dialog(), PF_Err_NONE);
    }
    ASSERT_EQ(width, 1728);
    ASSERT_EQ(height, 923);

    const vexora_test::xvfb_display server(1920, 1080);
    ASSERT_TRUE(server.ok()) << "Xvfb is missing (tools/install-deps.sh installs it)";
    std::vector<std::string> environment;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "DISPLAY=", 8) != 0 && std::strncmp(*e, "VEXORA_WINDOW_BACKEND=", 22) != 0 &&
            std::strncmp(*e, "ASAN_OPTIONS=", 13) != 0)
            environment.emplace_back(*e);
    environment.push_back("DISPLAY=" + server.name());
    environment.push_back("VEXORA_WINDOW_BACKEND=xcb");
    environment.push_back("ASAN_OPTIONS=detect_leaks=0");
    child_process program({VEXORA_AE_HOST, "dialog", VEXORA_AEX_MODULE}, environment);
    ASSERT_GT(program.pid, 0);

    // reference: B, G, R, A (cairo); shot: R, G, B, A
    const auto pixels_apart = [&](const std::string& pixels) {
        size_t different = 0;
        for (size_t i = 0; i < reference.size(); i += 4) {
            const bool same = std::abs(int(uint8_t(pixels[i])) - int(reference[i + 2])) <= 2 &&
                              std::abs(int(uint8_t(pixels[i + 1])) - int(reference[i + 1])) <= 2 &&
                              std::abs(int(uint8_t(pixels[i + 2])) - int(reference[i])) <= 2;
            different += !same;
        }
        return different;
    };

    // The window appears once the module has built the editor, and its parts are drawn one after another (the
    // preview last, once the frame is rendered): it is shot until it agrees with the reference, or for at most
    // twenty seconds, and the last shot is what is judged.
    const size_t allowed = reference.size() / 4 / 50;
    std::string id;
    const std::string shot = vexora_test::binary_dir() + "/tests/aex_editor_dialog_screenshot.rgba";
    std::string pixels;
    size_t different = reference.size() / 4;
    for (int attempt = 0; attempt < 100 && different >= allowed; ++attempt) {
        if (id.empty()) {
            std::string found;
            if (vexora_test::run_program(
                    {"env", "DISPLAY=" + server.name(), "xdotool", "search", "--name", "^Orvane - Vexora$"},
                    &found) == 0)
                id = found.substr(0, found.find('\n'));
        }
        if (!id.empty() &&
            vexora_test::run_program({"import", "-display", server.name(), "-window", id, "-depth", "8",
                                      "rgba:" + shot}) == 0) {
            const std::string got = vexora_test::read_file(shot);
            if (got.size() == reference.size()) {
                pixels = got;
                different = pixels_apart(pixels);
            }
        }
        if (different >= allowed)
            usleep(200 * 1000);
    }
    ASSERT_FALSE(pixels.empty()) << "no editor window of the reference's size";
    EXPECT_LT(different, allowed) << "more than text differs";
}
