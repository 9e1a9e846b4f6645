// The windowed image operations on 24 MP pictures, per member (SSE2 forced or the probe's choice) and at one
// band or one per hardware thread. Goals (checked by eye, never by a test):
// - box blur: r = 100 within 1.25x of r = 1; the AVX2 vertical pass at least 1.5x the SSE2 one; one-byte at all
//   threads at least 5x `scalar_box_blur_1` on one thread;
// - transparent-adjacent blur and shrink: r = 1 and r = 50 about the same time;
// - artificial shadow on 1920 x 1080: under 50 ms at all threads.
#include "bench_support.h"

#include "ov/blur_box.h"
#include "ov/blur_transparent_adjacent.h"
#include "ov/image_threaded_process.h"
#include "ov/named_registry.h"
#include "ov/shadow_artificial.h"
#include "ov/shrink_from_transparent.h"
#include "ov/simd_support.h"
#include "ov/window_kernels.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>
#include <initializer_list>
#include <thread>
#include <vector>

namespace {

constexpr int big_w = 6000;
constexpr int big_h = 4000;

int hardware_threads()
{
    const unsigned n = std::thread::hardware_concurrency();
    return n == 0 ? 1 : int(n);
}

// Bands (range 0: 1 = one, 0 = one per hardware thread) and member (range 1: 1 = SSE2 forced, 0 = the
// probe's choice) for one benchmark; the pools are made first with a worker per hardware thread.
class setting {
public:
    explicit setting(const benchmark::State& state)
        : bands(state.range(0) == 0 ? hardware_threads() : int(state.range(0))), sse2(state.range(1) == 1)
    {
        ov::image_threaded_pool<ov::image_simple<1>, 0>();
        ov::image_threaded_pool<ov::image_simple<4>, 0>();
        ov::set_named_int("custom_core_count", bands);
        ov::force_sse2(sse2);
    }
    ~setting()
    {
        ov::erase_named_int("custom_core_count");
        ov::force_sse2(false);
    }
    void label(benchmark::State& state) const
    {
        state.SetLabel(std::string(sse2 || !ov::host_simd_support().avx2 ? "sse2" : "avx2") + ", " +
                       std::to_string(bands) + " bands");
    }
    const int bands;
    const bool sse2;
};

template <int N>
ov::image_unified<ov::image_simple<N>> big_picture(bool covered)
{
    ov::image_unified<ov::image_simple<N>> image(big_w, big_h, false);
    auto* bytes = reinterpret_cast<uint8_t*>(image.data);
    for (int64_t i = 0; i < int64_t(image.byte_count()); ++i)
        bytes[i] = uint8_t(i * 2654435761u >> 13);
    if (covered) {
        // Transparent holes every so often, so that the coverage kernels have edges to work on.
        for (int64_t i = 0; i < image.pixel_count; i += 97)
            bytes[i * N + N - 1] = 0;
    }
    return image;
}

void box_blur(benchmark::State& state, int bytes, bool rows, bool columns)
{
    const setting s(state);
    const int r = int(state.range(2));
    auto one = bytes == 1 ? big_picture<1>(false) : ov::image_unified<ov::image_simple<1>>();
    auto four = bytes == 4 ? big_picture<4>(false) : ov::image_unified<ov::image_simple<4>>();
    for (auto _ : state) {
        if (bytes == 1)
            ov::blur_box_bpp1(one, r, rows, columns);
        else
            ov::blur_box_bpp4(four, r, rows, columns);
    }
    s.label(state);
    state.SetBytesProcessed(int64_t(state.iterations()) * big_w * big_h * bytes);
}

// Every band count and member (ranges 0 and 1, as `setting` reads them) at each radius (range 2).
void args_radii(benchmark::internal::Benchmark* b, std::initializer_list<int> radii)
{
    for (const int bands : {1, 0})
        for (const int sse2 : {1, 0})
            for (const int r : radii)
                b->Args({bands, sse2, r});
    b->UseRealTime()->Unit(benchmark::kMillisecond);
}
void args_box(benchmark::internal::Benchmark* b) { args_radii(b, {1, 10, 100}); }

void box_blur_1(benchmark::State& state) { box_blur(state, 1, true, true); }
void box_blur_4(benchmark::State& state) { box_blur(state, 4, true, true); }
// The four-byte horizontal pass is one task by design, whatever the band count.
void box_blur_4_rows(benchmark::State& state) { box_blur(state, 4, true, false); }
void box_blur_1_columns(benchmark::State& state) { box_blur(state, 1, false, true); }
void box_blur_4_columns(benchmark::State& state) { box_blur(state, 4, false, true); }
BENCHMARK(box_blur_1)->Apply(args_box);
BENCHMARK(box_blur_4)->Apply(args_box);
BENCHMARK(box_blur_4_rows)->Apply(args_box);
BENCHMARK(box_blur_1_columns)->Apply(args_box);
BENCHMARK(box_blur_4_columns)->Apply(args_box);

// The yardstick: a plain separable running-sum box blur of a one-byte picture on one thread.
void scalar_box_blur_1(benchmark::State& state)
{
    const int r = int(state.range(0));
    auto image = big_picture<1>(false);
    std::vector<uint8_t> temp(size_t(big_w) * big_h);
    auto* p = reinterpret_cast<uint8_t*>(image.data);
    const int d = 2 * r + 1;
    for (auto _ : state) {
        for (int y = 0; y < big_h; ++y) {
            const uint8_t* row = p + int64_t(y) * big_w;
            int sum = 0;
            for (int k = -r; k < r; ++k)
                sum += row[std::clamp(k, 0, big_w - 1)];
            for (int x = 0; x < big_w; ++x) {
                sum += row[std::min(x + r, big_w - 1)];
                temp[size_t(y) * big_w + x] = uint8_t(sum / d);
                sum -= row[std::max(x - r, 0)];
            }
        }
        std::vector<int> sums(big_w, 0);
        for (int k = -r; k < r; ++k)
            for (int x = 0; x < big_w; ++x)
                sums[size_t(x)] += temp[size_t(std::clamp(k, 0, big_h - 1)) * big_w + x];
        for (int y = 0; y < big_h; ++y) {
            const uint8_t* in = temp.data() + size_t(std::min(y + r, big_h - 1)) * big_w;
            const uint8_t* out = temp.data() + size_t(std::max(y - r, 0)) * big_w;
            uint8_t* target = p + int64_t(y) * big_w;
            for (int x = 0; x < big_w; ++x) {
                sums[size_t(x)] += in[x];
                target[x] = uint8_t(sums[size_t(x)] / d);
                sums[size_t(x)] -= out[x];
            }
        }
        benchmark::DoNotOptimize(p);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * big_w * big_h);
}
BENCHMARK(scalar_box_blur_1)->Arg(1)->Arg(10)->Arg(100)->UseRealTime()->Unit(benchmark::kMillisecond);

void args_coverage(benchmark::internal::Benchmark* b) { args_radii(b, {1, 50}); }

// `operation(image, radius)` on a fresh copy of a picture with holes each time (the copy is not timed): the
// coverage operations work in place and would find nothing left to do on a second run.
template <int N, typename Operation>
void on_fresh_copies(benchmark::State& state, Operation operation)
{
    const setting s(state);
    const auto original = big_picture<N>(true);
    for (auto _ : state) {
        state.PauseTiming();
        auto image = original;
        state.ResumeTiming();
        operation(image, int(state.range(2)));
    }
    s.label(state);
}
void transparent_adjacent_1(benchmark::State& state)
{
    on_fresh_copies<1>(state, [](auto& image, int r) { ov::blur_transparent_adjacent_bpp1(image, r); });
}
void transparent_adjacent_4(benchmark::State& state)
{
    on_fresh_copies<4>(state, [](auto& image, int r) { ov::blur_transparent_adjacent_bpp4(image, r); });
}
void shrink_1(benchmark::State& state)
{
    on_fresh_copies<1>(state, [](auto& image, int r) { ov::shrink_from_transparent_bpp1(image, r); });
}
BENCHMARK(transparent_adjacent_1)->Apply(args_coverage);
BENCHMARK(transparent_adjacent_4)->Apply(args_coverage);
BENCHMARK(shrink_1)->Apply(args_coverage);

// The same erosion by ImageMagick (its own threads), for scale: the whole run of `convert` on a 24 MP PGM,
// reading and writing included.
void imagemagick_erode(benchmark::State& state)
{
    const QString dir = QDir::tempPath() + "/vexora_bench_erode";
    QDir().mkpath(dir);
    const QString in = dir + "/in.pgm";
    {
        const auto image = big_picture<1>(true);
        QFile file(in);
        if (!file.open(QIODevice::WriteOnly)) {
            state.SkipWithError("cannot write the picture");
            return;
        }
        file.write(QByteArray("P5\n") + QByteArray::number(big_w) + " " + QByteArray::number(big_h) + "\n255\n");
        file.write(reinterpret_cast<const char*>(image.data), qint64(image.byte_count()));
    }
    const QString program = QStandardPaths::findExecutable("convert");
    if (program.isEmpty()) {
        state.SkipWithError("ImageMagick's convert is not installed");
        return;
    }
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        const int code = QProcess::execute(program, {in, "-virtual-pixel", "edge", "-morphology", "Erode",
                                                     "Square:" + QString::number(state.range(0)), dir + "/out.pgm"});
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        if (code != 0)
            state.SkipWithError("convert failed");
    }
    QDir(dir).removeRecursively();
}
BENCHMARK(imagemagick_erode)->Arg(1)->Arg(50)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

void shadow_1920x1080(benchmark::State& state)
{
    const setting s(state);
    ov::image_unified<ov::image_simple<4>> original(1920, 1080, true);
    for (int y = 300; y < 800; ++y)
        for (int x = 600; x < 1300; ++x)
            original.get(x, y) = ov::pixel<4>{{200, 100, 50, 255}};
    for (int y = 0; y < 1080; ++y)
        for (int x = 0; x < 1920; ++x)
            if (y < 300 || y >= 800 || x < 600 || x >= 1300)
                original.get(x, y).v[3] = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto image = original;
        state.ResumeTiming();
        // The three timer reports of every call are not what is measured here.
        vexora_bench::quiet_output quiet;
        image.shadow_artificial(2.0f, 0.02f, 0.01f, 0.02f, 0.01f);
    }
    s.label(state);
}
BENCHMARK(shadow_1920x1080)->Args({1, 1, 0})->Args({1, 0, 0})->Args({0, 1, 0})->Args({0, 0, 0})->UseRealTime()
    ->Unit(benchmark::kMillisecond);

void stack_blur(benchmark::State& state)
{
    auto image = big_picture<4>(false);
    vexora_bench::quiet_output quiet;
    for (auto _ : state)
        image.blur(int(state.range(0)));
    state.SetBytesProcessed(int64_t(state.iterations()) * big_w * big_h * 4);
}
BENCHMARK(stack_blur)->Arg(1)->Arg(10)->Arg(100)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
