// One turn of Vexora.aex's editor dialog after an edit, with a 1920 × 1080 16-bit frame in the simulated host
// (goal: under 50 ms): the click reaches the editor, the next turn renders the preview (message 5, the frame
// through the component, message 6 with the images, the preview's conversion) and paints. The edit is the
// toolbar's bypass switch, the control whose place the editor's geometry fixes. Argument: the host's view has a
// colour transform (1) or not (0). The dialog runs on a thread of
// its own, as on the host's user-interface thread; the module draws on this program's headless display.
#include "simulated_host.h"
#include "vstgui/headless_window_system.h"

#include <benchmark/benchmark.h>

#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <algorithm>
#include <mutex>
#include <thread>

namespace {
window_system::headless_backend* lent_display = nullptr;
}

extern "C" __attribute__((visibility("default"))) window_system::backend* vexora_host_display()
{
    return lent_display;
}

namespace {

constexpr int width = 1920, height = 1080;
// The editor of a 1920 × 1080 screen is 1728 units wide; the bypass switch sits at the toolbar's right end.
constexpr int bypass_x = 1728 - 494 + 462, bypass_y = 48;

enum class order { none, edit, close };

void aex_dialog_turn_after_an_edit(benchmark::State& state)
{
    if (ae_host::simulated_host::current != nullptr) {
        state.SkipWithError("one simulated host per process: run with --benchmark_filter=aex_dialog");
        return;
    }
    setenv("VEXORA_WINDOW_BACKEND", "host", 1);
    window_system::headless_backend& display = window_system::install_headless();
    lent_display = &display;
    auto host = std::make_unique<ae_host::simulated_host>(VEXORA_AEX_MODULE);
    if (!host->load() || host->global_setup() != 0 || host->params_setup() != 0) {
        state.SkipWithError("the module did not start");
        return;
    }
    // Hosts run a pixel iteration on every core.
    host->threads = int(std::max(1u, std::thread::hardware_concurrency()));
    auto target = host->new_instance();
    target->param("Source Color 0").u.color.value = {255, 200, 100, 50};
    target->param("Target Color 0").u.color.value = {255, 220, 90, 40};
    target->param("Global Contrast").u.float_slider.value = 20;
    ae_host::frame upstream(width, height, true);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            upstream.at16(x, y) = {32768, uint16_t(x * 17 % 32769), uint16_t(y * 30 % 32769),
                                   uint16_t((x + y) * 11 % 32769)};
    host->upstream = upstream;
    // With the view's transform the preview also goes through the host's conversion (the simulated host's is a
    // plain per-channel square root, slow beside a host's own).
    host->view_has_transform = state.range(0) != 0;

    std::mutex mutex;
    std::condition_variable changed;
    int turns = 0;
    order next = order::none;
    display.on_each_turn([&] {
        std::unique_lock lock(mutex);
        ++turns;
        changed.notify_all();
        changed.wait(lock, [&] { return next != order::none; });
        const order now = std::exchange(next, order::none);
        lock.unlock();
        window_system::handle editor = display.windows().empty() ? nullptr : display.windows().front();
        if (now == order::edit) {
            display.mouse_down(editor, bypass_x, bypass_y);
            display.mouse_up(editor, bypass_x, bypass_y);
        } else {
            display.close_by_user(editor);
        }
    });
    PF_Err result = PF_Err_NONE;
    std::thread dialog([&] { result = host->send(PF_Cmd_DO_DIALOG, target.get()); });
    auto wait_for_turn = [&](int turn) {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return turns >= turn; });
    };
    wait_for_turn(1);
    int turn = 1;
    for (auto _ : state) {
        {
            std::lock_guard lock(mutex);
            next = order::edit;
        }
        changed.notify_all();
        wait_for_turn(++turn);
    }
    {
        std::lock_guard lock(mutex);
        next = order::close;
    }
    changed.notify_all();
    dialog.join();
    display.on_each_turn(nullptr);
    if (result != PF_Err_NONE)
        state.SkipWithError("the dialog failed");
    target.reset();
    host->global_setdown();
    host->unload();
    window_system::reset();
    lent_display = nullptr;
}
BENCHMARK(aex_dialog_turn_after_an_edit)->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
