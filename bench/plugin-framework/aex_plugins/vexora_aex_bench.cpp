// Frames per second of Vexora.aex in the simulated host: a 3840 × 2160 frame through FRAME_SETUP, RENDER and
// FRAME_SETDOWN at 8 and 16 bits, the host iterating on one thread and on every hardware thread (goals: at least
// 6 frames per second on one, 30 on eight, and 1.5 × ffmpeg's lut3d with the look's .cube at equal threads).
// Beside it ffmpeg's trilinear lut3d on the same frame, ten frames per run.
#include "bench_support.h"

#include "simulated_host.h"
#include "framework/host.h"
#include "vexora/lut3d.h"
#include "vexora/vexora.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <memory>

namespace {

// Times the loaded module and ffmpeg's lut3d over one generated picture and one look. The object
// behind module() is built once and holds the host, the effect instance, its parameter values and
// the input frames at both depths. The module's runs render straight from it. The ffmpeg runs use
// files derived from it: the pixels are written out raw, and the parameter values are copied into
// a second component, made in this process, that exports the .cube.
constexpr int width = 3840, height = 2160;

struct loaded_module {
    // Declared before target so that it is destroyed after it: members go in reverse order, and
    // the instance came from this host.
    std::unique_ptr<ae_host::simulated_host> host;
    // Stays null when a start step fails, which is what aex_frame tests before it renders.
    std::unique_ptr<ae_host::instance> target;
    ae_host::frame input8{width, height, false}, input16{width, height, true};

    loaded_module()
    {
        host = std::make_unique<ae_host::simulated_host>(VEXORA_AEX_MODULE);
        // The steps run in this order and stop at the first that fails; the instance is made only
        // after all three succeed.
        if (!host->load() || host->global_setup() != 0 || host->params_setup() != 0)
            return;
        target = host->new_instance();
        // A look with points and every amount, so the LUT build is the full one.
        target->param("Source Color 0").u.color.value = {255, 200, 100, 50};
        target->param("Target Color 0").u.color.value = {255, 220, 90, 40};
        target->param("Source Color 1").u.color.value = {255, 30, 60, 200};
        target->param("Target Color 1").u.color.value = {255, 40, 40, 220};
        target->param("Protect Skin Tones").u.float_slider.value = 40;
        target->param("Global Contrast").u.float_slider.value = 20;
        target->param("Global Chroma").u.float_slider.value = -30;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                // The running index gives each channel its own pattern. At (1, 1) it is 3841: the
                // 8-bit red is 26887 mod 256 = 7, green 15 and blue 3120 mod 256 = 48; the 16-bit
                // values are 26887, 240 and 17164.
                const uint32_t i = uint32_t(y) * width + uint32_t(x);
                input8.at8(x, y) = {255, uint8_t(i * 7), uint8_t(i >> 8), uint8_t(i * 13 >> 4)};
                // Full scale at this depth is 32768, not 65535, so the remainder is taken by 32769
                // to reach both 0 and 32768.
                input16.at16(x, y) = {32768, uint16_t(i * 7 % 32769), uint16_t((i >> 4) % 32769),
                                      uint16_t(i * 13 % 32769)};
            }
    }
};

loaded_module& module()
{
    // Built on the first call rather than at program start, so listing the benchmarks loads no
    // module. A failed start is kept too and is not tried again.
    static loaded_module m;
    return m;
}

void aex_frame(benchmark::State& state, bool deep)
{
    loaded_module& m = module();
    if (!m.target) {
        state.SkipWithError(m.host->error.empty() ? "the module did not start" : m.host->error.c_str());
        return;
    }
    // The host is shared between runs and keeps the last count, so each run sets its own.
    m.host->threads = int(state.range(0));
    // Allocated before the loop, so that the timing holds no allocation of the output frame.
    ae_host::frame output(width, height, deep);
    for (auto _ : state)
        if (m.host->render(*m.target, deep ? m.input16 : m.input8, output) != 0) {
            state.SkipWithError("render failed");
            break;
        }
    state.SetItemsProcessed(int64_t(state.iterations()));
    // A rate counter is divided by the elapsed time: 50 iterations in 2 s show as 25.
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
void aex_frame_8_bit(benchmark::State& state) { aex_frame(state, false); }
void aex_frame_16_bit(benchmark::State& state) { aex_frame(state, true); }
// Real time is needed because the host may iterate on other threads, whose work the calling
// thread's processor time would leave out.
BENCHMARK(aex_frame_8_bit)->Apply(vexora_bench::worker_counts)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(aex_frame_16_bit)->Apply(vexora_bench::worker_counts)->UseRealTime()->Unit(benchmark::kMillisecond);

// The same frames as raw rgb24 / rgb48, and the look as the effect exports it (.cube).
struct ffmpeg_files {
    std::string dir, frame8, frame16, cube;
    ffmpeg_files()
    {
        loaded_module& m = module();
        char pattern[] = "/tmp/vexora-aex-bench-XXXXXX";
        dir = mkdtemp(pattern);
        frame8 = dir + "/frame.rgb24", frame16 = dir + "/frame.rgb48", cube = dir + "/look.cube";
        std::ofstream out8(frame8, std::ios::binary), out16(frame16, std::ios::binary);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const PF_Pixel8 p = m.input8.at8(x, y);
                const char rgb[3] = {char(p.red), char(p.green), char(p.blue)};
                out8.write(rgb, 3);
                const PF_Pixel16 q = m.input16.at16(x, y);
                const uint16_t rgb16[3] = {uint16_t(q.red * 2), uint16_t(q.green * 2), uint16_t(q.blue * 2)};
                // The samples go out in the machine's byte order, which is the rgb48le that ffmpeg
                // is told to read only on a little-endian processor.
                out16.write(reinterpret_cast<const char*>(rgb16), 6);
            }
        std::shared_ptr<ov1::icomponent_v1> effect(create_ccomponent());
        const auto host = std::make_shared<ov1::chost_v1>(effect);
        effect->attach_host(host);
        // The component takes channels as fractions with alpha first, so a red of 200 becomes 200
        // / 255, about 0.784.
        const auto colour = [&](const char* name, const PF_Pixel8& p) {
            std::dynamic_pointer_cast<ov1::cparameter_color_v1>(effect->get_parameter_by_name(name))
                ->set({p.alpha / 255.0f, p.red / 255.0f, p.green / 255.0f, p.blue / 255.0f}, true);
        };
        const auto amount = [&](const char* name) {
            std::dynamic_pointer_cast<ov1::cparameter_continuous_v1>(effect->get_parameter_by_name(name))
                ->set(float(m.target->param(name).u.float_slider.value), true);
        };
        // These two lists must name the parameters that loaded_module sets. One set there but left
        // out here would give ffmpeg a different look from the module's.
        for (const char* name : {"Source Color 0", "Target Color 0", "Source Color 1", "Target Color 1"})
            colour(name, m.target->param(name).u.color.value);
        for (const char* name : {"Protect Skin Tones", "Global Contrast", "Global Chroma"})
            amount(name);
        // The LUT is built at render begin, so this comes after the parameters are set and before
        // the export.
        host->on_message(framework_message(message_type::render_begin, ov1::invalid_id));
        ov1::lut3d lut(2);
        void* exporter = nullptr;
        effect->query_interface("lut_exporter", &exporter);
        static_cast<ov1::lut_exporter*>(exporter)->export_lut(&lut);
        lut.write_cube(cube, 17, "", "");
    }
    ~ffmpeg_files()
    {
        // The files go first, since rmdir removes only an empty directory.
        std::remove(frame8.c_str());
        std::remove(frame16.c_str());
        std::remove(cube.c_str());
        rmdir(dir.c_str());
    }
};

void ffmpeg_lut3d(benchmark::State& state, bool deep)
{
    // Shared by both depths and made before the timed loop, so writing the files is not measured.
    // They are removed at program exit.
    static ffmpeg_files files;
    for (auto _ : state)
        if (!vexora_bench::run_program({"ffmpeg", "-hide_banner", "-loglevel", "error", "-stream_loop", "9", "-f",
                                        "rawvideo", "-pix_fmt", deep ? "rgb48le" : "rgb24", "-s",
                                        std::to_string(width) + "x" + std::to_string(height), "-i",
                                        deep ? files.frame16 : files.frame8, "-filter_threads",
                                        std::to_string(state.range(0)), "-vf",
                                        "lut3d=file=" + files.cube + ":interp=trilinear", "-f", "null", "-"})) {
            state.SkipWithError("ffmpeg failed");
            break;
        }
    // Looping the input nine times after its first pass gives ten frames per run, so three
    // iterations count as 30. Starting the process and reading the file are part of the time.
    state.SetItemsProcessed(int64_t(state.iterations()) * 10);
    state.counters["fps"] = benchmark::Counter(double(state.iterations()) * 10, benchmark::Counter::kIsRate);
}
void ffmpeg_lut3d_8_bit(benchmark::State& state) { ffmpeg_lut3d(state, false); }
void ffmpeg_lut3d_16_bit(benchmark::State& state) { ffmpeg_lut3d(state, true); }
BENCHMARK(ffmpeg_lut3d_8_bit)->Apply(vexora_bench::worker_counts)->UseRealTime()->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(ffmpeg_lut3d_16_bit)->Apply(vexora_bench::worker_counts)->UseRealTime()->Unit(benchmark::kMillisecond)
    ->Iterations(3);

} // namespace
