/*
 * Times copy_through_display_lut on a synthetic 6000 × 4000 picture, with a table that inverts
 * colours or with a null table for the plain copy. Picture, table and destination are built before
 * the timed loop, so an iteration holds the copy alone. The stripe count is set through the named
 * integer custom_core_count, not passed as an argument.
 */
#include "display_copy.h"

#include "ov/named_registry.h"

#include <thread>

#include <benchmark/benchmark.h>

#include <vector>

// The external view's refresh: a 24-megapixel picture copied through its 2²⁴-entry display table (or plainly,
// while picking), on one stripe and on all of them.

namespace {

void external_view_copy(benchmark::State& state)
{
    const int threads = state.range(0) != 0 ? int(std::thread::hardware_concurrency()) : 1;
    const bool mapped = state.range(1) != 0;
    QImage picture(6000, 4000, QImage::Format_ARGB32);
    for (int y = 0; y < picture.height(); ++y) {
        auto* row = reinterpret_cast<uint32_t*>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x)
            row[x] = 0xFF000000u | uint32_t(x * 2797 + y * 7919) % 0x1000000u;
    }
    // Entry i is the opaque inverse of colour i: 0x102030 gives 0xFFEFDFCF.
    std::vector<uint32_t> table(size_t(1) << 24);
    for (size_t i = 0; i < table.size(); ++i)
        table[i] = 0xFF000000u | uint32_t(0xFFFFFF - i);
    ov::image_unified<ov::image_crossbreed> displayed(picture.width(), picture.height(), false);
    ov::set_named_int("custom_core_count", threads);
    for (auto _ : state) {
        copy_through_display_lut(displayed, picture, mapped ? table.data() : nullptr);
        benchmark::ClobberMemory();
    }
    // Removed again so that the setting does not carry over into benchmarks run later in the
    // process.
    ov::erase_named_int("custom_core_count");
    state.SetItemsProcessed(state.iterations() * int64_t(picture.width()) * picture.height());
}
BENCHMARK(external_view_copy)->ArgsProduct({{0, 1}, {1, 0}})->ArgNames({"all_threads", "mapped"})
    ->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
