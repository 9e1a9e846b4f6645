#include "image_saving.h"

#include "bench_support.h"

#include "ov/image_threaded_process.h"

#include <benchmark/benchmark.h>

#include <random>

// Saving a 24-megapixel picture: the render for output and the one block copy into the image the encoder
// takes, against the bare striped kernel over the same picture. Goal: render and copy within 1.3 × the bare
// kernel, with no full-size picture beyond the render target and the output image.

namespace {

struct fixture {
    ov::image_unified<ov::image_freeimage> loaded;
    ov::lut3d lut;

    fixture()
    {
        static_cast<ov::image_freeimage&>(loaded) =
            ov::image_freeimage(vexora_bench::picture_width, vexora_bench::picture_height);
        std::mt19937 random(1);
        const ov::pixel_rows rows = loaded.writable_rows();
        for (int y = 0; y < rows.height; ++y) {
            uint8_t* p = rows.row(y);
            for (int x = 0; x < rows.width; ++x, p += 4) {
                const int n = int(random() & 15);
                p[0] = uint8_t((x * 255 / rows.width + n) & 255);
                p[1] = uint8_t((y * 255 / rows.height + n) & 255);
                p[2] = uint8_t(((x + y) * 255 / (rows.width + rows.height) + n) & 255);
                p[3] = 255;
            }
        }
        lut.set_identity();
        ov::for_each_lattice_node(17, [&](int r, int g, int b, size_t i) {
            auto node = [](int v, int shift) { return uint16_t(std::clamp(ov::lut3d::node_value(v) + shift, 0, 65535)); };
            lut.lattice[i] = {node(b, 900 - 37 * g), node(g, -700 + 41 * r), node(r, 1200 - 55 * b), 65535};
        });
    }
};

const fixture& data()
{
    static const fixture f;
    return f;
}

void report(benchmark::State& state)
{
    state.SetLabel(std::to_string(ov::stripe_count()) + " threads");
    state.counters["Mpx/s"] =
        benchmark::Counter(double(vexora_bench::picture_width) * vexora_bench::picture_height * 1e-6 *
                               double(state.iterations()),
                           benchmark::Counter::kIsRate);
}

// The reference: the final-output kernel alone into a render target made once.
void save_bare_kernel(benchmark::State& state)
{
    const fixture& f = data();
    ov::image_unified<ov::image_crossbreed> target(f.loaded.pixel_width(), f.loaded.pixel_height(), false);
    render_job job;
    job.lut = f.lut.lattice.data();
    job.source = f.loaded.readable_rows();
    job.window = {0, 0, f.loaded.pixel_width() - 1, f.loaded.pixel_height() - 1, 0, 0, 1};
    job.final = true;
    for (auto _ : state) {
        render_image(target, job);
        benchmark::ClobberMemory();
    }
    report(state);
}
BENCHMARK(save_bare_kernel)->Unit(benchmark::kMillisecond)->UseRealTime();

// What a save does before encoding: both pictures made, the render, the block copy.
void save_render_and_copy(benchmark::State& state)
{
    const fixture& f = data();
    render_window window;
    for (auto _ : state) {
        ov::timer stopwatch("save_image", false);
        ov::image_unified<ov::image_freeimage> output;
        if (render_output_image(f.loaded, f.lut, window, stopwatch, {}, output) != save_outcome::saved) {
            state.SkipWithError("no output picture");
            return;
        }
        benchmark::DoNotOptimize(output.bitmap);
    }
    report(state);
}
BENCHMARK(save_render_and_copy)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
