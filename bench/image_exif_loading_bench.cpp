#include "bench_application.h"

#include "ov/exiftool.h"
#include "ov/image_threaded_process.h"

#include <benchmark/benchmark.h>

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

// The most memory one run of `run` adds at its peak (MiB).
template <typename F>
double peak_of(F&& run)
{
    const double before = resident_mib("VmRSS:");
    reset_peak();
    run();
    return resident_mib("VmHWM:") - before;
}

// From the file name to upright pixels: the tags from ExifTool, the decode, the profile, the turn; beside it, in
// interleaved rounds, FreeImage_Load alone of the same file (x_freeimage; goals: at most 1.5 for upright pictures,
// 2 for turned ones). Then the peak memory each adds in one run (goal: at most the final image twice over plus
// what the decoder holds).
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
        const bool loaded = image.load_with_exif(file, plain, false, true);
        image_bytes = image.byte_count();
        benchmark::DoNotOptimize(image.bitmap);
        return loaded;
    };
    const auto decoder = [&] {
        FIBITMAP* decoded = freeimage_load(pick(files()));
        FreeImage_Unload(decoded);
        return decoded != nullptr;
    };
    vexora_bench::beside_peer(state, load, decoder, "freeimage", "the picture did not load");
    state.counters["peak_MiB"] = peak_of(load);
    state.counters["freeimage_peak_MiB"] = peak_of(decoder);
    state.counters["image_MiB"] = double(image_bytes) / (1024.0 * 1024.0);
    state.SetItemsProcessed(state.iterations() * int64_t(width) * height);
}

const std::string& jpeg(const load_files& f) { return f.jpeg; }
const std::string& jpeg_turned(const load_files& f) { return f.jpeg_turned; }
const std::string& tiff16(const load_files& f) { return f.tiff16; }
const std::string& tiff16_turned(const load_files& f) { return f.tiff16_turned; }

#define LOAD(name, pick, plain)                                                                                    \
    BENCHMARK_CAPTURE(load_to_first_pixels, name, pick, plain)                                                     \
        ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(9);
LOAD(jpeg_24mp, jpeg, false)
LOAD(jpeg_24mp_turned, jpeg_turned, false)
LOAD(jpeg_24mp_decode_only, jpeg, true)
LOAD(tiff16_24mp, tiff16, false)
LOAD(tiff16_24mp_turned, tiff16_turned, false)

} // namespace
