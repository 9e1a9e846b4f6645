#include "ov/cone_lut.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <numbers>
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

// The plain computation the toolkit's must match bit for bit: every node against every point, in one loop,
// the lattice only (no cells). Points that show their influence are not handled; the benchmark has none.
void reference_lattice(const std::vector<ov::cone_point>& points, std::vector<ov::pixel_argb16>& lattice)
{
    ov::for_each_lattice_node(ov::lut3d::edge, [&](int r, int g, int b, size_t i) {
        const int R = ov::lut3d::node_value(r), G = ov::lut3d::node_value(g), B = ov::lut3d::node_value(b);
        int acc_r = R, acc_g = G, acc_b = B;
        for (const ov::cone_point& p : points) {
            const int64_t er = p.source.r - R, eg = p.source.g - G, eb = p.source.b - B;
            const int64_t dist2 = er * er + eg * eg + eb * eb;
            const int rad = p.radius > 0 ? p.radius : 1;
            if (p.disabled || dist2 >= int64_t(rad) * rad)
                continue;
            const int d = int(std::sqrt(double(dist2)));
            float w;
            if (p.falloff == ov::falloff_type::linear)
                w = 1.0f - float(d) / float(rad);
            else if (p.falloff == ov::falloff_type::constant)
                w = d < (rad >> 1) ? 1.0f : 0.0f;
            else {
                const float s = float(std::sin(double(float(d) / float(rad)) * std::numbers::pi / 2.0));
                w = std::clamp(1.0f - s * s * s * s, 0.0f, 1.0f);
            }
            acc_r = int(float(int(p.target.r) - int(p.source.r)) * w + float(acc_r));
            acc_g = int(float(int(p.target.g) - int(p.source.g)) * w + float(acc_g));
            acc_b = int(float(int(p.target.b) - int(p.source.b)) * w + float(acc_b));
        }
        lattice[i] = {uint16_t(std::clamp(acc_b, 0, 65535)), uint16_t(std::clamp(acc_g, 0, 65535)),
                      uint16_t(std::clamp(acc_r, 0, 65535)), 65535};
    });
}

// Runs on every drag step on the GUI thread. Goal: under 50 µs at 6 points for every falloff, and at most
// 1.2× the plain loop above (counter x_reference, both timed in the same run; lattice and cells included).
void fill_lut(benchmark::State& state)
{
    const auto points = spread_points(int(state.range(0)), ov::falloff_type(state.range(1)));
    ov::lut3d lut;
    std::vector<ov::pixel_argb16> reference(ov::lut3d::entry_count);
    reference_lattice(points, reference);
    ov::fill_cone_lut(lut, points.data(), points.size(), false);
    if (lut.lattice != reference) {
        state.SkipWithError("the lattice differs from the plain loop's");
        return;
    }

    const auto timed = [&](auto&& run) {
        const auto start = std::chrono::steady_clock::now();
        for (int k = 0; k < 200; ++k) {
            run();
            benchmark::ClobberMemory();
        }
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    const auto fill = [&] { ov::fill_cone_lut(lut, points.data(), points.size(), false); };
    const auto plain = [&] { reference_lattice(points, reference); };
    for (auto _ : state) {
        fill();
        benchmark::DoNotOptimize(lut.lattice.data());
    }
    // Interleaved rounds, the best of each, so load from others on the machine hits both alike.
    double best_fill = 1e9, best_plain = 1e9;
    for (int round = 0; round < 5; ++round) {
        best_fill = std::min(best_fill, timed(fill));
        best_plain = std::min(best_plain, timed(plain));
    }
    state.counters["x_reference"] = best_fill / best_plain;
    state.counters["reference_us"] = best_plain / 200 * 1e6;
    state.SetItemsProcessed(state.iterations() * ov::lut3d::entry_count * int64_t(points.size()));
}
BENCHMARK(fill_lut)
    ->ArgNames({"points", "falloff"})
    ->ArgsProduct({{1, 6, 32}, {0, 1, 2}})
    ->Unit(benchmark::kMicrosecond);

} // namespace
