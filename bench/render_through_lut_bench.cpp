#include "display_lut.h"
#include "render_through_lut.h"

#include "ov/image_freeimage.h"
#include "ov/image_threaded_process.h"
#include "ov/named_registry.h"
#include "ov/simd_support.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

// The look's per-pixel kernel. Goals: the final form of a 24-megapixel picture at ≥ 100 Mpx/s on one thread,
// aiming at 150 (anchors: a general colour library's CPU path 36, a plain C trilinear loop 63 Mpx/s), and the
// live view (2560 × 1440 of that picture, hatching and the screen's display table) alongside.

namespace {

constexpr int source_width = 6000, source_height = 4000;

struct fixture {
    std::vector<uint8_t> pixels;
    std::vector<ov::pixel_argb16> lattice;
    std::vector<uint32_t> display;

    fixture() : pixels(size_t(source_width) * source_height * 4), lattice(ov::lut3d::entry_count), display(size_t(1) << 24)
    {
        std::mt19937 random(1);
        // A photograph-like picture: smooth gradients with some noise, not a constant that would stay in one cell.
        for (int y = 0; y < source_height; ++y)
            for (int x = 0; x < source_width; ++x) {
                uint8_t* p = pixels.data() + (size_t(y) * source_width + x) * 4;
                const int n = int(random() & 15);
                p[0] = uint8_t((x * 255 / source_width + n) & 255);
                p[1] = uint8_t((y * 255 / source_height + n) & 255);
                p[2] = uint8_t(((x + y) * 255 / (source_width + source_height) + n) & 255);
                p[3] = 255;
            }
        // A non-identity look: every node moved a little.
        ov::for_each_lattice_node(17, [&](int r, int g, int b, size_t i) {
            auto node = [](int v, int shift) { return uint16_t(std::min(65535, std::max(0, ov::lut3d::node_value(v) + shift))); };
            lattice[i] = {node(b, 900 - 37 * g), node(g, -700 + 41 * r), node(r, 1200 - 55 * b), 65535};
        });
        set_identity_display_lut(display.data());
        for (uint32_t& e : display)
            e ^= 0x00030201u;
    }

    render_job job(bool final) const
    {
        render_job j;
        j.lut = lattice.data();
        j.source.first = const_cast<uint8_t*>(pixels.data());
        j.source.stride = int64_t(source_width) * 4;
        j.source.bytes_per_pixel = 4;
        j.source.width = source_width;
        j.source.height = source_height;
        j.window = {0, 0, source_width - 1, source_height - 1, 0, 0, 1};
        j.final = final;
        if (!final) {
            j.hatching = true;
            j.display_lut = display.data();
        }
        return j;
    }
};

const fixture& data()
{
    static const fixture f;
    return f;
}

using member = void (*)(const render_job&, ov::pixel_argb*, int64_t, int64_t, int);
const member members[] = {render_through_lut_scalar, render_through_lut_sse2, render_through_lut_avx2};
const char* const member_names[] = {"scalar", "sse2", "avx2"};

bool runnable(int m) { return m != 2 || ov::host_simd_support().avx2; }

// One thread, the whole picture in one range.
void kernel_one_thread(benchmark::State& state)
{
    const int m = int(state.range(0));
    const bool final = state.range(1) != 0;
    if (!runnable(m)) {
        state.SkipWithError("no AVX2 here");
        return;
    }
    render_job job = data().job(final);
    int width = source_width, height = source_height;
    if (!final) {
        width = 2560;
        height = 1440;
        job.window.scale = float(source_width) / float(width);
    }
    std::vector<ov::pixel_argb> out(size_t(width) * height);
    for (auto _ : state) {
        members[m](job, out.data(), 0, int64_t(out.size()), width);
        benchmark::ClobberMemory();
    }
    state.SetLabel(std::string(member_names[m]) + (final ? ", final" : ", view"));
    state.counters["Mpx/s"] = benchmark::Counter(double(out.size()) * 1e-6 * double(state.iterations()),
                                                 benchmark::Counter::kIsRate);
}
BENCHMARK(kernel_one_thread)->ArgsProduct({{0, 1, 2}, {1, 0}})->Unit(benchmark::kMillisecond)->UseRealTime();

// Every hardware thread through the striped render; the SIMD member as dispatched (1) or forced to SSE2 (0).
void kernel_all_threads(benchmark::State& state)
{
    const bool avx2 = state.range(0) != 0;
    const bool final = state.range(1) != 0;
    if (avx2 && !ov::host_simd_support().avx2) {
        state.SkipWithError("no AVX2 here");
        return;
    }
    ov::force_sse2(!avx2);
    render_job job = data().job(final);
    const int width = final ? source_width : 2560, height = final ? source_height : 1440;
    job.window.scale = float(source_width) / float(width);
    ov::image_unified<ov::image_crossbreed> destination(width, height, false);
    for (auto _ : state) {
        render_image(destination, job);
        benchmark::ClobberMemory();
    }
    ov::force_sse2(false);
    state.SetLabel(std::string(avx2 ? "avx2" : "sse2") + (final ? ", final" : ", view") + ", " +
                   std::to_string(ov::stripe_count()) + " threads");
    state.counters["Mpx/s"] = benchmark::Counter(double(width) * height * 1e-6 * double(state.iterations()),
                                                 benchmark::Counter::kIsRate);
}
BENCHMARK(kernel_all_threads)->ArgsProduct({{0, 1}, {1, 0}})->Unit(benchmark::kMillisecond)->UseRealTime();

// The display table of an sRGB picture on a screen with a real (AdobeRGB) profile: once per image load or
// profile change.
void display_table(benchmark::State& state)
{
    cmsHPROFILE screen = ov::load_adobe_rgb_profile();
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    cmsHTRANSFORM transform = cmsCreateTransform(srgb, TYPE_BGRA_8, screen, TYPE_BGRA_8, INTENT_PERCEPTUAL, 0);
    cmsCloseProfile(srgb);
    cmsCloseProfile(screen);
    std::vector<uint32_t> table(display_lut_entries);
    for (auto _ : state) {
        update_icc_lut(table.data(), transform);
        benchmark::ClobberMemory();
    }
    cmsDeleteTransform(transform);
}
BENCHMARK(display_table)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
