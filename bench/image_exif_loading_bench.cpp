#include "bench_support.h"

#include "ov/exiftool.h"
#include "ov/image_threaded_process.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using vexora_bench::ensure_application;
using vexora_bench::files;
using vexora_bench::load_files;
using vexora_bench::quiet_output;

constexpr int width = vexora_bench::picture_width;
constexpr int height = vexora_bench::picture_height;

// From the file name to upright pixels: the tags from ExifTool, the decode, the profile, the turn.
void load_to_first_pixels(benchmark::State& state, const std::string& (*pick)(const load_files&), bool plain)
{
    ensure_application();
    const QString file = QString::fromStdString(pick(files()));
    quiet_output quiet;
    // The first request starts ExifTool; that start is not part of a load.
    ov::exiftool::read_tags(file, false, false);
    for (auto _ : state) {
        ov::image_unified<ov::image_freeimage> image;
        if (!image.load_with_exif(file, plain, false, true))
            state.SkipWithError("the picture did not load");
        benchmark::DoNotOptimize(image.bitmap);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(width) * height);
}

const std::string& jpeg(const load_files& f) { return f.jpeg; }
const std::string& jpeg_turned(const load_files& f) { return f.jpeg_turned; }
const std::string& tiff16(const load_files& f) { return f.tiff16; }
const std::string& tiff16_turned(const load_files& f) { return f.tiff16_turned; }

BENCHMARK_CAPTURE(load_to_first_pixels, jpeg_24mp, jpeg, false)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(load_to_first_pixels, jpeg_24mp_turned, jpeg_turned, false)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(load_to_first_pixels, jpeg_24mp_decode_only, jpeg, true)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(load_to_first_pixels, tiff16_24mp, tiff16, false)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(load_to_first_pixels, tiff16_24mp_turned, tiff16_turned, false)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
