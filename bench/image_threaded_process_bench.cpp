#include "ov/image_threaded_process.h"
#include "ov/named_registry.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <iostream>
#include <memory>
#include <sstream>
#include <thread>

namespace {

int hardware_threads()
{
    const unsigned n = std::thread::hardware_concurrency();
    return n == 0 ? 1 : static_cast<int>(n);
}

// Runs with the timers' reports of the image operations kept off the benchmark's own output.
class quiet_cout {
public:
    quiet_cout() : previous(std::cout.rdbuf(sink.rdbuf())) {}
    ~quiet_cout() { std::cout.rdbuf(previous); }

private:
    std::ostringstream sink;
    std::streambuf* previous;
};

using argb = ov::image_unified<ov::image_simple<4>>;

// Sets the band count for the calls of one benchmark, after making sure the instance's pool exists with one
// worker per hardware thread (a pool keeps the worker count of its first call).
template <typename Impl>
class band_count {
public:
    explicit band_count(int64_t arg) : count(arg == 0 ? hardware_threads() : int(arg))
    {
        ov::image_threaded_pool<Impl, 0>();
        ov::set_named_int("custom_core_count", count);
    }
    ~band_count() { ov::erase_named_int("custom_core_count"); }
    const int count;
};

// One call's overhead on a small image (the interactive render of a small view) at 1, 2, 4 and 8 bands, the
// pool having a worker per hardware thread. Goal: under 15 µs at one band on an idle machine.
void rectangle_form_call_64x64(benchmark::State& state)
{
    const band_count<ov::image_simple<4>> bands(state.range(0));
    argb image(64, 64, true);
    auto touch = [](argb& target, const QRect& band) { target.get(band.left(), band.top()).v[0] ^= 1; };
    for (auto _ : state)
        ov::image_threaded_process<ov::image_simple<4>>(image, image.rect(), touch);
    state.counters["bands"] = bands.count;
}
BENCHMARK(rectangle_form_call_64x64)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->UseRealTime()->Unit(benchmark::kMicrosecond);

// The pixel form starts and joins one thread per band on every call.
void pixel_form_call_64x64(benchmark::State& state)
{
    const band_count<ov::image_simple<4>> bands(state.range(0));
    argb image(64, 64, true);
    for (auto _ : state)
        ov::image_threaded_process<ov::image_simple<4>>(image, [](argb&, auto begin, auto, uint32_t) { *begin.pixel ^= 1; });
    state.counters["bands"] = bands.count;
}
BENCHMARK(pixel_form_call_64x64)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->UseRealTime()->Unit(benchmark::kMicrosecond);

// Throughput on a 24-megapixel picture (6000 × 4000, 32 bits): fill through the rectangle form and gamma
// through the pixel form, at one band and at all hardware threads.
void fill_24mp(benchmark::State& state)
{
    argb image(6000, 4000, true);
    const band_count<ov::image_simple<4>> bands(state.range(0));
    for (auto _ : state)
        image.fill(ov::pixel<4>{{1, 2, 3, 4}});
    state.SetBytesProcessed(state.iterations() * int64_t(image.byte_count()));
    state.counters["bands"] = bands.count;
}
BENCHMARK(fill_24mp)->Arg(1)->Arg(0)->UseRealTime()->Unit(benchmark::kMillisecond);

void gamma_24mp(benchmark::State& state)
{
    argb image(6000, 4000, true);
    const band_count<ov::image_simple<4>> bands(state.range(0));
    quiet_cout quiet;
    for (auto _ : state)
        image.gamma(0.45454544f);
    state.SetBytesProcessed(state.iterations() * int64_t(image.byte_count()));
    state.counters["bands"] = bands.count;
}
BENCHMARK(gamma_24mp)->Arg(1)->Arg(0)->UseRealTime()->Unit(benchmark::kMillisecond);

// A quarter turn of a 24-megapixel 32-bit FreeImage picture, the turn a portrait photograph takes at load.
// x_copy: the turn over a plain copy of the same bytes into fresh memory, best of a few of each in this run.
void quarter_turn_24mp(benchmark::State& state)
{
    ov::image_unified<ov::image_freeimage> image(6000, 4000, true);
    const band_count<ov::image_freeimage> bands(state.range(0));
    for (auto _ : state)
        image.correct_orientation(8);
    const auto best_of = [](auto&& run) {
        double best = 1e9;
        for (int round = 0; round < 5; ++round) {
            const auto start = std::chrono::steady_clock::now();
            run();
            best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        }
        return best;
    };
    const size_t bytes = size_t(image.byte_count());
    const double turn = best_of([&] { image.correct_orientation(8); });
    const double copy = best_of([&] {
        std::unique_ptr<uint8_t[]> fresh(new uint8_t[bytes]);
        std::memcpy(fresh.get(), image.readable_rows().first, bytes);
        benchmark::DoNotOptimize(fresh.get());
    });
    state.counters["x_copy"] = turn / copy;
    state.SetBytesProcessed(state.iterations() * image.byte_count());
    state.counters["bands"] = bands.count;
}
BENCHMARK(quarter_turn_24mp)->Arg(1)->Arg(0)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
