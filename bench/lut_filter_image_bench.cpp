#include "ov/cone_lut.h"
#include "ov/lut_filter_image.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// The whole 4096 × 4096 filter image of a graded look, single-threaded as on the GUI thread (budget ~0.3 s).
void filter_image(benchmark::State& state)
{
    ov::cone_point p;
    p.source = {20000, 30000, 45000, 0};
    p.target = {18000, 33000, 52000, 0};
    p.radius = 40000;
    ov::lut3d lut;
    ov::fill_cone_lut(lut, &p, 1, false);
    std::vector<uint32_t> pixels(size_t(1) << 24);
    for (auto _ : state) {
        ov::render_zl_filter(lut, pixels.data());
        benchmark::DoNotOptimize(pixels.data());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(pixels.size()));
    state.SetBytesProcessed(state.iterations() * int64_t(pixels.size() * 4));
}
BENCHMARK(filter_image)->Unit(benchmark::kMillisecond)->UseRealTime();

// The whole export as the "To ZL" command runs it: image, render and PNG file.
void filter_image_png(benchmark::State& state)
{
    ov::cone_point p;
    p.source = {20000, 30000, 45000, 0};
    p.target = {18000, 33000, 52000, 0};
    p.radius = 40000;
    ov::lut3d lut;
    ov::fill_cone_lut(lut, &p, 1, false);
    const QTemporaryDir folder;
    const QString file = folder.filePath("filter.png");
    for (auto _ : state)
        lut.write_zl_filter_png(file);
    state.SetItemsProcessed(state.iterations() * (int64_t(1) << 24));
}
BENCHMARK(filter_image_png)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace
