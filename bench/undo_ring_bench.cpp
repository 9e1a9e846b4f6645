#include "preset_document.h"
#include "undo_ring.h"

#include <benchmark/benchmark.h>

#include <vector>

// What every recalculation without a held mouse button costs for undo: the look's document built from the
// points and compared with the last state (unchanged), or also recorded (changed). Goal: under 100 µs with 50
// points, inside the look calculation's 2 ms.

namespace {

std::vector<preset_point> points(int count)
{
    std::vector<preset_point> result(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        preset_point& p = result[size_t(i)];
        p.source_r = uint16_t(i * 1237);
        p.source_g = uint16_t(i * 4099);
        p.source_b = uint16_t(i * 7919);
        p.target_r = uint16_t(65535 - p.source_r);
        p.radius = 21845 + i;
        p.falloff = uint8_t(i % 3);
        p.selected = i == 0;
    }
    return result;
}

void push_undo_state(benchmark::State& state)
{
    const std::vector<preset_point> look = points(int(state.range(0)));
    const bool changed = state.range(1) != 0;
    look_settings settings{10, 20, 30, 400, 1250, -300, true, false, true};
    undo_ring history;
    for (auto _ : state) {
        if (changed)
            settings.chroma = settings.chroma == 400 ? 401 : 400;
        benchmark::DoNotOptimize(history.push(preset_document(settings, look)));
    }
}
BENCHMARK(push_undo_state)->ArgsProduct({{6, 50}, {0, 1}})->ArgNames({"points", "changed"})->Unit(benchmark::kMicrosecond);

} // namespace
