#include "ov/cone_lut.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// `count` points of one falloff spread over the cube with the default radius, as a user's look might have.
std::vector<ov::cone_point> spread_points(int count, ov::falloff_type falloff)
{
    std::vector<ov::cone_point> points;
    for (int i = 0; i < count; ++i) {
        ov::cone_point p;
        const auto at = [&](int k) { return uint16_t((i * k * 7919) % 65536); };
        p.source = {at(3), at(5), at(7), 0};
        p.target = {uint16_t(p.source.b / 2), uint16_t(65535 - p.source.g / 3), p.source.r, 0};
        p.radius = 21845;
        p.falloff = falloff;
        points.push_back(p);
    }
    return points;
}

// Runs on every drag step on the GUI thread: well under 1 ms at 6 points is the goal.
void fill_lut(benchmark::State& state)
{
    const auto points = spread_points(int(state.range(0)), ov::falloff_type(state.range(1)));
    ov::lut3d lut;
    for (auto _ : state) {
        ov::fill_cone_lut(lut, points.data(), points.size(), false);
        benchmark::DoNotOptimize(lut.lattice.data());
    }
    state.SetItemsProcessed(state.iterations() * ov::lut3d::entry_count * int64_t(points.size()));
}
BENCHMARK(fill_lut)
    ->ArgNames({"points", "falloff"})
    ->ArgsProduct({{1, 6, 32}, {0, 1, 2}})
    ->Unit(benchmark::kMicrosecond);

} // namespace
