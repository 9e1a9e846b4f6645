// Shrinking a 24-megapixel picture to 6 megapixels by area averaging (scaled_bilinear), at one worker and at one
// per hardware thread, beside ImageMagick's -scale on the same pixels.
#include "ov/image_threaded_process.h"
#include "ov/named_registry.h"

#include "bench_support.h"

#include <QTemporaryDir>

#include <fstream>

namespace {

constexpr int width = 6000;
constexpr int height = 4000;

const ov::image_unified<ov::image_simple<4>>& picture()
{
    static const ov::image_unified<ov::image_simple<4>> image = [] {
        ov::image_unified<ov::image_simple<4>> made(width, height, true);
        const ov::pixel_rows rows = made.writable_rows();
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width * 4; ++x)
                rows.row(y)[x] = x % 4 == 3 ? 255 : uint8_t(x * 7 + y * 13 + (x ^ y));
        return made;
    }();
    return image;
}

void BM_scaled_bilinear_24_to_6_megapixels(benchmark::State& state)
{
    const auto& image = picture();
    ov::set_named_int("custom_core_count", int(state.range(0)));
    for (auto _ : state) {
        auto smaller = image.scaled_bilinear(3000, 2000);
        benchmark::DoNotOptimize(smaller.readable_rows().first);
    }
    ov::erase_named_int("custom_core_count");
    state.SetItemsProcessed(state.iterations() * int64_t(width) * height);
}
BENCHMARK(BM_scaled_bilinear_24_to_6_megapixels)
    ->Apply(vexora_bench::worker_counts)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// ImageMagick reads the raw pixels from a file and discards its result; its reading is part of its time.
void BM_imagemagick_scale_24_to_6_megapixels(benchmark::State& state)
{
    static QTemporaryDir folder;
    const std::string path = folder.path().toStdString() + "/picture.bgra";
    {
        const ov::pixel_rows rows = picture().readable_rows();
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(rows.first), std::streamsize(int64_t(width) * height * 4));
    }
    for (auto _ : state) {
        if (!vexora_bench::run_program({"/usr/bin/convert", "-size", "6000x4000", "-depth", "8", "bgra:" + path,
                                        "-scale", "3000x2000!", "null:"}))
            state.SkipWithError("convert failed");
    }
    state.SetItemsProcessed(state.iterations() * int64_t(width) * height);
}
BENCHMARK(BM_imagemagick_scale_24_to_6_megapixels)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
