// The filter's pixel path on a 24-megapixel document (6000 × 4000) at 8 and 16 bits, with a look played from a
// descriptor: the adapter's read_pixels, render and write_pixels called in this process with the simulated host's
// records, at the editor's preview size (1400 × 933) and at the document's; a turn of the editor dialog after an
// edit; and whole Starts of Vexora.8bf as the host loads it. Goals: a preview turn under 40 ms; a whole
// 24-megapixel 16-bit Start under 2 s; a Start on all cores at least 4 × as fast as on one (on 8 cores).
#include "bench_support.h"
#include "simulated_host.h"

#include "filter_entry.h"
#include "filter_resources.h"
#include "ps_host_interface.h"
#include "saved_state.h"
#include "vstgui/headless_window_system.h"

#include <benchmark/benchmark.h>

#include <sched.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace {

constexpr int32_t width = 6000, height = 4000;

// The document of a depth, made once: samples of many values in every channel.
const ps_host::document& document(int32_t depth)
{
    static std::map<int32_t, ps_host::document> made;
    auto found = made.find(depth);
    if (found != made.end())
        return found->second;
    ps_host::document d(width, height, depth);
    const uint32_t top = depth == 8 ? 255 : 32768;
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            const uint32_t i = uint32_t(y) * uint32_t(width) + uint32_t(x);
            d.channels[0].set(x, y, i * 7 % (top + 1));
            d.channels[1].set(x, y, (i >> 4) % (top + 1));
            d.channels[2].set(x, y, i * 13 % (top + 1));
        }
    return made.emplace(depth, std::move(d)).first->second;
}

// A look with a point and several amounts, so that the render's LUT build is a full one.
ps_host::descriptor look()
{
    const auto key = [](const char* name) { return ov1::scripting_key(hash_id(name)); };
    const auto colour = [](int32_t r, int32_t g, int32_t b) {
        auto c = std::make_shared<ps_host::descriptor>();
        c->integer(ov1::colour_red_key, r).integer(ov1::colour_green_key, g).integer(ov1::colour_blue_key, b);
        return c;
    };
    ps_host::descriptor d;
    d.object(key("Source Color 0"), ov1::colour_class, colour(200, 100, 50))
        .object(key("Target Color 0"), ov1::colour_class, colour(220, 90, 40))
        .number(key("Protect Skin Tones"), 40)
        .number(key("Global Contrast"), 20)
        .number(key("Global Chroma"), -30);
    return d;
}

// The adapter of this process in a Start's place: globals as the selector sets them up, the look applied to the
// component from the scripting descriptor, the component's own host object.
struct direct_start {
    ps_host::simulated_host host{PluginMain, PiPL.data(), PiPL.size()};
    int16_t result = 0;
    ov1::filter_globals globals;
    ov1::ps_host_interface* host_object = nullptr;

    explicit direct_start(int32_t depth)
    {
        host.doc = document(depth);
        host.set_scripting(look());
        FilterRecord& record = host.filter_record();
        globals.result = &result;
        globals.record = &record;
        globals.document = record.documentInfo;
        const void* ports = nullptr;
        if (host.basic()->AcquireSuite(kPSChannelPortsSuite, 3, &ports) == 0)
            globals.channel_ports = static_cast<const PSChannelPortsSuite3*>(ports);
        ov1::basic_suite = host.basic();
        ov1::current_globals = &globals;
        void* found = nullptr;
        if (ov1::icomponent_v1* component = ov1::get_component())
            component->get_host()->query_interface("ps_host_interface", &found);
        host_object = static_cast<ov1::ps_host_interface*>(found);
        ov1::read_script_parameters(globals);
    }
    ~direct_start()
    {
        if (globals.channel_ports != nullptr)
            ov1::basic_suite->ReleaseSuite(kPSChannelPortsSuite, 3);
        ov1::current_globals = nullptr;
    }
    direct_start(const direct_start&) = delete;
    direct_start& operator=(const direct_start&) = delete;

    // False, with the benchmark skipped, when the set-up or the read before the loop failed.
    bool ready(benchmark::State& state, bool read_first, bool preview)
    {
        if (host_object == nullptr || globals.channel_ports == nullptr || result != 0)
            state.SkipWithError("the adapter could not be set up");
        else if (read_first && !host_object->read_pixels(globals, preview))
            state.SkipWithError("read_pixels failed");
        else
            return true;
        return false;
    }
};

void read_pixels(benchmark::State& state, int32_t depth, bool preview)
{
    direct_start d(depth);
    if (!d.ready(state, false, preview))
        return;
    for (auto _ : state)
        if (!d.host_object->read_pixels(d.globals, preview)) {
            state.SkipWithError("read_pixels failed");
            break;
        }
}

// An edit counts a change; the render then builds the LUT afresh and runs every pixel through it.
void render(benchmark::State& state, int32_t depth, bool preview)
{
    direct_start d(depth);
    if (!d.ready(state, true, preview))
        return;
    for (auto _ : state) {
        d.host_object->request_update();
        d.host_object->render(d.globals, preview);
    }
}

void write_pixels(benchmark::State& state, int32_t depth)
{
    direct_start d(depth);
    if (!d.ready(state, true, false))
        return;
    d.host_object->request_update();
    d.host_object->render(d.globals, false);
    for (auto _ : state)
        if (!d.host_object->write_pixels(d.globals)) {
            state.SkipWithError("write_pixels failed");
            break;
        }
}

// Start as a played action runs it: the saved state and the descriptor read, the document read, rendered and
// written. Before each Start (not timed) the host hands the descriptor over anew and the document is the
// original again.
// Vexora.8bf loaded and prepared on the document of a depth; false, with the benchmark skipped, when it failed.
bool prepared(benchmark::State& state, ps_host::simulated_host& host, int32_t depth)
{
    if (!host.load()) {
        state.SkipWithError(host.error.c_str());
        return false;
    }
    host.doc = document(depth);
    if (host.call(filterSelectorPrepare) != 0) {
        state.SkipWithError("Prepare failed");
        return false;
    }
    return true;
}

void start(benchmark::State& state, int32_t depth)
{
    ps_host::simulated_host host(VEXORA_8BF_MODULE);
    if (!prepared(state, host, depth))
        return;
    for (auto _ : state) {
        state.PauseTiming();
        host.doc = document(depth);
        host.set_scripting(look());
        state.ResumeTiming();
        if (host.call(filterSelectorStart) != 0) {
            state.SkipWithError("Start failed");
            break;
        }
    }
}

// A Start on every core the process may use, beside the same Start held to one core (the filter's row loops then
// run there alone): x_one_core is all cores' time over one core's, at most 0.25 for the goal. The host's own
// copying in its channel ports runs on one thread, as a host's does, and takes its time in both: host_ms and
// one_core_host_ms are its medians, and filter_x_one_core (with filter_x_min and filter_x_max) is the ratio of
// the rest, the module's own work.
void start_all_cores_beside_one(benchmark::State& state, int32_t depth)
{
    ps_host::simulated_host host(VEXORA_8BF_MODULE);
    if (!prepared(state, host, depth))
        return;
    cpu_set_t all;
    if (sched_getaffinity(0, sizeof all, &all) != 0) {
        state.SkipWithError("the usable cores are not known");
        return;
    }
    cpu_set_t one;
    CPU_ZERO(&one);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &all)) {
            CPU_SET(cpu, &one);
            break;
        }
    // The processor time of each Start, all threads together: on a busy machine the wall-clock ratio shows what
    // share of the cores the process got, this one what the threads cost (the cache-line sharing showed here).
    struct runs {
        std::vector<double> cpu, wall, host;
    } all_cores, one_core;
    const auto cpu_seconds = [] {
        timespec t{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
    };
    const auto played = [&](runs& r) {
        const double before = cpu_seconds(), copied = host.pixel_copy_seconds;
        const auto start = std::chrono::steady_clock::now();
        const bool done = host.call(filterSelectorStart) == 0;
        r.wall.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        r.cpu.push_back(cpu_seconds() - before);
        r.host.push_back(host.pixel_copy_seconds - copied);
        return done;
    };
    const auto on_all_cores = [&] { return played(all_cores); };
    const auto on_one_core = [&] {
        // Threads started from here inherit this thread's cores.
        sched_setaffinity(0, sizeof one, &one);
        const bool done = played(one_core);
        sched_setaffinity(0, sizeof all, &all);
        return done;
    };
    vexora_bench::beside_peer(state, on_all_cores, on_one_core, "one_core", "Start failed", [&] {
        host.doc = document(depth);
        host.set_scripting(look());
    });
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    };
    state.counters["cpu_ms"] = median(all_cores.cpu) * 1e3;
    state.counters["one_core_cpu_ms"] = median(one_core.cpu) * 1e3;
    state.counters["host_ms"] = median(all_cores.host) * 1e3;
    state.counters["one_core_host_ms"] = median(one_core.host) * 1e3;
    // Round by round, as beside_peer pairs them.
    std::vector<double> filter_ratios;
    for (size_t i = 0; i < all_cores.wall.size() && i < one_core.wall.size(); ++i)
        filter_ratios.push_back((all_cores.wall[i] - all_cores.host[i]) / (one_core.wall[i] - one_core.host[i]));
    if (!filter_ratios.empty()) {
        state.counters["filter_x_one_core"] = median(filter_ratios);
        state.counters["filter_x_min"] = *std::min_element(filter_ratios.begin(), filter_ratios.end());
        state.counters["filter_x_max"] = *std::max_element(filter_ratios.begin(), filter_ratios.end());
    }
}

// One turn of the editor dialog after an edit, the document previewed at 1400 × 933: the click reaches the
// editor, the turn renders the preview through the component (the LUT built afresh), hands it to the view and
// paints. The edit is the toolbar's bypass switch. The dialog runs in a played Start on a thread of its own, as on
// the host's main thread, with the adapter of this process on its headless display; reset-and-close ends it
// without the document-size run.
constexpr int toolbar_left = 1728 - 494; // the editor of a 1920 × 1080 screen is 1728 units wide
constexpr int bypass_x = toolbar_left + 462, reset_and_close_x = toolbar_left + 408, button_y = 48;

enum class order { none, edit, close };

void dialog_turn_after_an_edit(benchmark::State& state, int32_t depth)
{
    window_system::headless_backend& display = window_system::install_headless();
    ps_host::simulated_host host(PluginMain, PiPL.data(), PiPL.size());
    host.doc = document(depth);
    const auto editor = [&]() -> std::optional<window_system::handle> {
        for (window_system::handle w : display.windows())
            if (display.window(w)->title == "Orvane - Vexora")
                return w;
        return std::nullopt;
    };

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
        if (const auto w = editor()) {
            const int x = now == order::edit ? bypass_x : reset_and_close_x;
            display.mouse_down(*w, x, button_y);
            display.mouse_up(*w, x, button_y);
        }
    });
    const auto tell = [&](order what) {
        {
            std::lock_guard lock(mutex);
            next = what;
        }
        changed.notify_all();
    };
    bool ended = false;
    // False when the dialog ended instead.
    const auto wait_for_turn = [&](int turn) {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return turns >= turn || ended; });
        return turns >= turn;
    };

    int16_t result = 0;
    std::thread dialog([&] {
        const int16_t played = host.play(look(), plugInDialogDisplay);
        std::lock_guard lock(mutex);
        result = played;
        ended = true;
        changed.notify_all();
    });
    bool turning = wait_for_turn(1);
    int turn = 1;
    for (auto _ : state) {
        if (!turning)
            break;
        tell(order::edit);
        turning = wait_for_turn(++turn);
    }
    tell(order::close);
    dialog.join();
    display.on_each_turn(nullptr);
    window_system::reset();
    if (!turning || result != ps_error_user_cancelled)
        state.SkipWithError("the dialog did not turn until the user closed it");
}

// A document-size run takes about a second: three of each, averaged, not one that a busy moment can spoil.
#define PIXEL_PATH(depth)                                                                                          \
    BENCHMARK_CAPTURE(read_pixels, preview_##depth##_bit, depth, true)->Unit(benchmark::kMillisecond);             \
    BENCHMARK_CAPTURE(render, preview_##depth##_bit, depth, true)->Unit(benchmark::kMillisecond);                  \
    BENCHMARK_CAPTURE(dialog_turn_after_an_edit, preview_##depth##_bit, depth)                                     \
        ->UseRealTime()->Unit(benchmark::kMillisecond);                                                            \
    BENCHMARK_CAPTURE(read_pixels, document_##depth##_bit, depth, false)                                           \
        ->Unit(benchmark::kMillisecond)->Iterations(3);                                                            \
    BENCHMARK_CAPTURE(render, document_##depth##_bit, depth, false)->Unit(benchmark::kMillisecond)->Iterations(3); \
    BENCHMARK_CAPTURE(write_pixels, document_##depth##_bit, depth)->Unit(benchmark::kMillisecond)->Iterations(3);  \
    BENCHMARK_CAPTURE(start, document_##depth##_bit, depth)->Unit(benchmark::kMillisecond)->Iterations(3);
PIXEL_PATH(8)
PIXEL_PATH(16)
BENCHMARK_CAPTURE(start_all_cores_beside_one, document_8_bit, 8)
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(start_all_cores_beside_one, document_16_bit, 16)
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
