#include "calc_lut.h"

#include "ov/cone_lut.h"

#include <benchmark/benchmark.h>

#include <vector>

// The whole look calculation as a drag step runs it on the GUI thread: the cone's points, then every skin-tone
// and global stage. Goal: under 2 ms with 6 points.

namespace {

void calc_lut(benchmark::State& state)
{
    std::vector<ov::cone_point> points;
    for (int i = 0; i < state.range(0); ++i) {
        ov::cone_point p;
        const auto at = [&](int k) { return uint16_t((i * k * 7919 + 12345) % 65536); };
        p.source = {at(3), at(5), at(7), 0};
        p.target = {uint16_t(p.source.b / 2), uint16_t(65535 - p.source.g / 3), p.source.r, 0};
        p.radius = 21845;
        p.falloff = ov::falloff_type(i % 3);
        points.push_back(p);
    }
    const look_settings every_stage{60, 45, -30, 250, 1500, 120, true, false, true};
    const skin_tone_tables& tables = program_skin_tone_tables();
    ov::lut3d working;
    for (auto _ : state) {
        ov::fill_cone_lut(working, points.data(), points.size(), false);
        calc_lut_stages(working, every_stage, tables);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(calc_lut)->Arg(6)->Arg(50)->Unit(benchmark::kMicrosecond);

} // namespace
