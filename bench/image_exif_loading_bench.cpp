#include "bench_application.h"

#include "ov/exiftool.h"
#include "ov/image_threaded_process.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <string>

namespace {

using vexora_bench::ensure_application;
using vexora_bench::files;
using vexora_bench::load_files;
using vexora_bench::quiet_output;

constexpr int width = vexora_bench::picture_width;
constexpr int height = vexora_bench::picture_height;

// Resident memory in MiB: the current figure, or the highest since the last reset_peak().
double resident_mib(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0)
            return std::stod(line.substr(std::string(field).size())) / 1024.0;
    return 0.0;
}

void reset_peak() { std::ofstream("/proc/self/clear_refs") << "5"; }

// The decoder alone, as FreeImage's own load of the file with the flags the toolkit uses.
FIBITMAP* freeimage_load(const std::string& file)
{
    const FREE_IMAGE_FORMAT format = FreeImage_GetFileType(file.c_str(), 0);
    return FreeImage_Load(format, file.c_str(), format == FIF_JPEG ? JPEG_ACCURATE : 0);
}

// Seconds of the best of a few runs of `run`, and the most memory one of them added at its peak (MiB).
template <typename F>
std::pair<double, double> best_of(F&& run)
{
    double best = 1e9, peak = 0.0;
    for (int round = 0; round < 3; ++round) {
        const double before = resident_mib("VmRSS:");
        reset_peak();
        const auto start = std::chrono::steady_clock::now();
        run();
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        peak = std::max(peak, resident_mib("VmHWM:") - before);
    }
    return {best, peak};
}

// From the file name to upright pixels: the tags from ExifTool, the decode, the profile, the turn. Beside it,
// in the same run: x_freeimage, the best load over the best FreeImage_Load of the same file (goal: at most
// 1.3), and the peak memory each adds (goal: at most the final image twice over plus what the decoder holds).
void load_to_first_pixels(benchmark::State& state, const std::string& (*pick)(const load_files&), bool plain)
{
    ensure_application();
    const QString file = QString::fromStdString(pick(files()));
    quiet_output quiet;
    // The first request starts ExifTool; that start is not part of a load.
    ov::exiftool::read_tags(file, false, false);
    int64_t image_bytes = 0;
    const auto load = [&] {
        ov::image_unified<ov::image_freeimage> image;
        if (!image.load_with_exif(file, plain, false, true))
            state.SkipWithError("the picture did not load");
        image_bytes = image.byte_count();
        benchmark::DoNotOptimize(image.bitmap);
    };
    for (auto _ : state)
        load();
    const auto [ours, our_peak] = best_of(load);
    const auto [decoder, decoder_peak] = best_of([&] { FreeImage_Unload(freeimage_load(pick(files()))); });
    state.counters["x_freeimage"] = ours / decoder;
    state.counters["best_ms"] = ours * 1e3;
    state.counters["freeimage_ms"] = decoder * 1e3;
    state.counters["peak_MiB"] = our_peak;
    state.counters["freeimage_peak_MiB"] = decoder_peak;
    state.counters["image_MiB"] = double(image_bytes) / (1024.0 * 1024.0);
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
