// The cone effect's per-render and per-pixel costs: the LUT build of a render begin with six points and every
// amount set (goal: below 1 ms), and process_pixel over a 3840 × 2160 float frame on one and on all hardware
// threads (goal: at least 80 Mpx/s per thread), beside ffmpeg's trilinear lut3d on the same frame and the .cube
// the effect exports.
#include "bench_support.h"
#include "framework/host.h"
#include "vexora/lut3d.h"
#include "vexora/vexora.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Measures the component directly, with no plug-in host around it, and sets ffmpeg beside it. A
// look owns a configured component with its host object, and its render_begin has to run before
// pixels are processed or the LUT is exported. The generated picture from frame() is built once
// and feeds both the per-pixel loop and the raw file that ffmpeg reads. The ffmpeg runs come in
// two kinds, with and without the filter, over the same input.
constexpr int frame_width = 3840, frame_height = 2160;

struct look {
    std::shared_ptr<ov1::icomponent_v1> component;
    std::shared_ptr<ov1::chost_v1> host;

    // Members are initialised in declaration order, so component must stay declared before host,
    // whose constructor receives it.
    look() : component(create_ccomponent()), host(std::make_shared<ov1::chost_v1>(component))
    {
        component->attach_host(host);
        const ov1::color4f sources[6] = {{1, 0.85f, 0.6f, 0.45f}, {1, 0.1f, 0.2f, 0.9f}, {1, 0.2f, 0.8f, 0.3f},
                                         {1, 0.9f, 0.9f, 0.1f},   {1, 0.05f, 0.05f, 0.05f}, {1, 1, 1, 1}};
        const ov1::color4f targets[6] = {{1, 0.95f, 0.45f, 0.4f}, {1, 0.3f, 0.1f, 0.7f}, {1, 0.1f, 0.9f, 0.5f},
                                         {1, 0.7f, 1.0f, 0.0f},   {1, 0.2f, 0.1f, 0.0f}, {1, 0.8f, 0.9f, 1}};
        for (int n = 0; n < 6; ++n) {
            const std::string num = std::to_string(n);
            color("Source Color " + num).set(sources[n], true);
            color("Target Color " + num).set(targets[n], true);
            // The radii run from 30 to 230 in steps of 40, and the fall-offs go 1, 2, 3, 1, 2, 3,
            // so the six points differ in both.
            continuous("Radius " + num).set(30.0f + 40 * n, true);
            dynamic_cast<ov1::cparameter_integral_v1&>(*component->get_parameter_by_name("Fall Off " + num))
                .set(1 + n % 3, true);
        }
        const std::pair<const char*, float> amounts[] = {{"Protect Skin Tones", 35}, {"Boost Skin Tones", -60},
                                                         {"Skin Tone Hue", 45},      {"Global Contrast", 30},
                                                         {"Global Chroma", 25},      {"Global Luminance", -15}};
        for (const auto& [name, value] : amounts)
            continuous(name).set(value, true);
    }
    ov1::cparameter_color_v1& color(const std::string& name)
    {
        // The name must belong to a colour parameter: a cast to a reference throws std::bad_cast
        // on another type. The reference returned relies on the component keeping the parameter
        // alive.
        return dynamic_cast<ov1::cparameter_color_v1&>(*component->get_parameter_by_name(name));
    }
    ov1::cparameter_continuous_v1& continuous(const std::string& name)
    {
        return dynamic_cast<ov1::cparameter_continuous_v1&>(*component->get_parameter_by_name(name));
    }
    void render_begin() { host->on_message(framework_message(message_type::render_begin, ov1::invalid_id)); }
};

const std::vector<ov1::color4f>& frame()
{
    // Threads that arrive together wait here until the first has built the picture, and then they
    // all read the same one.
    static const std::vector<ov1::color4f> pixels = [] {
        // A picture rather than noise: smooth gradients over the frame with a little grain, so neighbouring
        // pixels fall into nearby lattice cells as they do in footage.
        std::vector<ov1::color4f> p(size_t(frame_width) * frame_height);
        // The fixed seed gives the same grain on each run of the program.
        std::mt19937 random(5);
        std::uniform_real_distribution<float> grain(-0.02f, 0.02f);
        const auto unit = [](float v) { return std::min(std::max(v, 0.0f), 1.0f); };
        for (int y = 0; y < frame_height; ++y)
            for (int x = 0; x < frame_width; ++x) {
                const float u = float(x) / frame_width, v = float(y) / frame_height;
                // Red rises to the right, blue falls towards the bottom and green follows the mean
                // of both positions: the top left corner is near (0, 0, 1), the centre near 0.5 in
                // all three. The clamp matters at the edges, where grain would leave 0 to 1.
                // Braces evaluate left to right, so the order of the grain draws is fixed.
                p[size_t(y) * frame_width + x] = {1, unit(u + grain(random)), unit(0.5f * (u + v) + grain(random)),
                                                  unit(1 - v + grain(random))};
            }
        return p;
    }();
    return pixels;
}

void render_begin_with_six_points(benchmark::State& state)
{
    // The parameters are set once, outside the loop, so only the render begin message is timed.
    look l;
    for (auto _ : state)
        l.render_begin();
}
BENCHMARK(render_begin_with_six_points)->Unit(benchmark::kMicrosecond);

// Each thread maps its own band of rows of the frame; items are pixels.
void process_pixel_frame(benchmark::State& state)
{
    // One look for all threads of a run. Thread 0 makes it before the loop and deletes it after;
    // the library holds the threads together at the loop's start and end, so the others may use it
    // only inside the loop.
    static look* shared = nullptr;
    if (state.thread_index() == 0) {
        shared = new look;
        shared->render_begin();
    }
    const std::vector<ov1::color4f>& in = frame();
    // Each thread writes to its own buffer, indexed from 0. The extra row is slack, as the
    // division alone already covers count.
    std::vector<ov1::color4f> out(in.size() / state.threads() + frame_width);
    // Rows left over by the division are not mapped: seven threads take 308 rows each, 2156 of the
    // 2160. With 16 threads the bands are 135 rows, and thread 3 starts at row 405.
    const size_t rows = size_t(frame_height) / state.threads();
    const size_t first = rows * state.thread_index() * frame_width, count = rows * frame_width;
    for (auto _ : state) {
        ov1::icomponent_v1& effect = *shared->component;
        for (size_t i = 0; i < count; ++i)
            effect.process_pixel(0, 0, in[first + i], out[i]);
        // Keeps the compiler from dropping the writes to out, which nothing else reads.
        benchmark::DoNotOptimize(out.data());
    }
    // Each thread reports only its own band; the library adds the counts up.
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(count));
    if (state.thread_index() == 0) {
        delete shared;
        shared = nullptr;
    }
}
// hardware_concurrency may return 0 when the number is not known, and a benchmark needs at least
// one thread.
BENCHMARK(process_pixel_frame)->Threads(1)->Threads(int(std::max(1u, std::thread::hardware_concurrency())))
    ->UseRealTime()->Unit(benchmark::kMillisecond);

// ffmpeg's trilinear lut3d on the same frame (planar float) with the exported .cube; the frame is read ten times
// per run. Beside it the same run without the filter, so the difference is the filter's.
struct ffmpeg_input {
    std::string dir, frame_file, cube_file;
    ffmpeg_input()
    {
        char pattern[] = "/tmp/vexora-bench-XXXXXX";
        dir = mkdtemp(pattern);
        frame_file = dir + "/frame.gbrpf32le";
        cube_file = dir + "/look.cube";
        const std::vector<ov1::color4f>& pixels = frame();
        std::ofstream raw(frame_file, std::ios::binary);
        // The gbrpf32le format stores whole planes in the order green, blue, red, so the picture
        // is walked three times. Alpha is not written, which leaves 12 bytes a pixel, 99,532,800
        // in all.
        for (float ov1::color4f::*channel : {&ov1::color4f::g, &ov1::color4f::b, &ov1::color4f::r})
            for (const ov1::color4f& p : pixels)
                raw.write(reinterpret_cast<const char*>(&(p.*channel)), sizeof(float));
        look l;
        // Has to precede the export, which hands over the LUT built here.
        l.render_begin();
        ov1::lut3d lut(2);
        void* exporter = nullptr;
        l.component->query_interface("lut_exporter", &exporter);
        static_cast<ov1::lut_exporter*>(exporter)->export_lut(&lut);
        lut.write_cube(cube_file, 17, "", "");
    }
    ~ffmpeg_input()
    {
        // Both files must be gone before rmdir, which fails on a directory that still holds
        // something.
        std::remove(frame_file.c_str());
        std::remove(cube_file.c_str());
        rmdir(dir.c_str());
    }
};

void ffmpeg_frames(benchmark::State& state, bool with_lut)
{
    // Made on the first call and used by both benchmarks, so they read the same frame file.
    static ffmpeg_input input;
    // ffmpeg's null filter passes frames through unchanged, so the two command lines differ in
    // nothing but the filter. Runs of 900 ms and 400 ms would put lut3d at 500 ms for ten frames,
    // or 50 ms each.
    const std::string filter = with_lut ? "lut3d=file=" + input.cube_file + ":interp=trilinear" : "null";
    for (auto _ : state)
        if (!vexora_bench::run_program({"ffmpeg", "-hide_banner", "-loglevel", "error", "-stream_loop", "9", "-f",
                                        "rawvideo", "-pix_fmt", "gbrpf32le", "-s",
                                        std::to_string(frame_width) + "x" + std::to_string(frame_height), "-i",
                                        input.frame_file, "-filter_threads", std::to_string(state.range(0)), "-vf",
                                        filter, "-f", "null", "-"})) {
            state.SkipWithError("ffmpeg failed");
            break;
        }
    // Items are pixels, 82,944,000 for each run of ten frames. The product starts in 64 bits
    // because 26 runs would already pass the 32-bit limit.
    state.SetItemsProcessed(int64_t(state.iterations()) * 10 * frame_width * frame_height);
}
void ffmpeg_lut3d(benchmark::State& state) { ffmpeg_frames(state, true); }
void ffmpeg_without_filter(benchmark::State& state) { ffmpeg_frames(state, false); }
// The work is done in a child process, so only real time shows it. The count is fixed at three
// because one run already covers ten frames.
BENCHMARK(ffmpeg_lut3d)->Apply(vexora_bench::worker_counts)->UseRealTime()->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(ffmpeg_without_filter)->Apply(vexora_bench::worker_counts)->UseRealTime()->Unit(benchmark::kMillisecond)
    ->Iterations(3);

} // namespace
