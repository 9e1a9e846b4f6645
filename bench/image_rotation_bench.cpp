// Turning a 24-megapixel picture by 17°, bilinear and nearest, four-byte and one-byte, with the SSE2 kernel
// forced and with the AVX2 kernel where the processor runs it; at one worker and at one per hardware thread.
#include "ov/image_threaded_process.h"
#include "ov/named_registry.h"
#include "ov/simd_support.h"

#include "bench_support.h"

#include <iostream>
#include <sstream>

namespace {

constexpr int width = 6000;
constexpr int height = 4000;

// Returns the source picture for one pixel layout, built on the first call and then shared by the
// benchmarks of that layout.
template <typename Impl>
const ov::image_unified<Impl>& picture()
{
    static const ov::image_unified<Impl> image = [] {
        ov::image_unified<Impl> made(width, height, true);
        const ov::pixel_rows rows = made.writable_rows();
        // Each byte is the low eight bits of the sum, so neighbours differ and bilinear has
        // something to blend: x = 100, y = 50 gives 700 + 650 + 86 = 1436, stored as 156.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width * rows.bytes_per_pixel; ++x)
                rows.row(y)[x] = uint8_t(x * 7 + y * 13 + (x ^ y));
        return made;
    }();
    return image;
}

template <typename Impl>
void BM_rotated(benchmark::State& state, bool avx2, bool bilinear)
{
    // Checked before any process-wide setting is changed, so this return has nothing to put back.
    if (avx2 && !ov::host_simd_support().avx2) {
        state.SkipWithError("no AVX2 on this processor");
        return;
    }
    // Fetched ahead of the loop, which keeps the building of the picture out of the timing.
    const auto& image = picture<Impl>();
    ov::set_named_int("custom_core_count", int(state.range(0)));
    // For the AVX2 variants this passes false, which leaves the faster kernel available; the check
    // above has established that the processor has it.
    ov::force_sse2(!avx2);
    // The timer's report of every call is not part of what is measured here.
    std::ostringstream sink;
    std::streambuf* previous = std::cout.rdbuf(sink.rdbuf());
    for (auto _ : state) {
        auto turned = image.rotated(17.0f, bilinear);
        benchmark::DoNotOptimize(turned.readable_rows().first);
        // Emptied each time so the captured text does not grow with the number of iterations.
        sink.str({});
    }
    // std::cout must get its own buffer back before `sink` is destroyed, or it would write into a
    // dead object.
    std::cout.rdbuf(previous);
    ov::force_sse2(false);
    ov::erase_named_int("custom_core_count");
    // Counts source pixels, 24 million per iteration, whatever the size of the turned picture.
    state.SetItemsProcessed(state.iterations() * int64_t(width) * height);
}

void BM_rotated_four_bytes(benchmark::State& state, bool avx2, bool bilinear)
{
    BM_rotated<ov::image_simple<4>>(state, avx2, bilinear);
}

void BM_rotated_one_byte(benchmark::State& state, bool avx2, bool bilinear)
{
    BM_rotated<ov::image_simple<1>>(state, avx2, bilinear);
}

// Registers one variant at both worker counts. Wall-clock time is used because the main thread's
// CPU time would leave out what other workers do.
#define OV_ROTATION_BENCHMARK(FUNCTION, NAME, AVX2, BILINEAR)                                                     \
    BENCHMARK_CAPTURE(FUNCTION, NAME, AVX2, BILINEAR)                                                              \
        ->Apply(vexora_bench::worker_counts)                                                                     \
        ->Unit(benchmark::kMillisecond)                                                                          \
        ->UseRealTime()

OV_ROTATION_BENCHMARK(BM_rotated_four_bytes, bilinear_sse2, false, true);
OV_ROTATION_BENCHMARK(BM_rotated_four_bytes, bilinear_avx2, true, true);
OV_ROTATION_BENCHMARK(BM_rotated_four_bytes, nearest_sse2, false, false);
OV_ROTATION_BENCHMARK(BM_rotated_four_bytes, nearest_avx2, true, false);
OV_ROTATION_BENCHMARK(BM_rotated_one_byte, bilinear_sse2, false, true);
OV_ROTATION_BENCHMARK(BM_rotated_one_byte, bilinear_avx2, true, true);

} // namespace
