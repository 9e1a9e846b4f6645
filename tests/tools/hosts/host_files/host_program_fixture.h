#pragma once

// The simulated host programs as a user runs them: on pictures made and read by ffmpeg, with a look's preset, and
// with the editor on an X display of their own, found, shot and closed with xdotool and ImageMagick.
#include "look_fixture.h"
#include "support/test_environment.h"
#include "support/test_files.h"
#include "support/xvfb_display.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <future>
#include <string>
#include <vector>

namespace host_test {

/// The programs' environment without the test's display settings, with `extra` added: for `env`.
inline std::vector<std::string> with_environment(const std::vector<std::string>& extra,
                                                 const std::vector<std::string>& argv)
{
    std::vector<std::string> command = {"env", "-u", "DISPLAY", "-u", "VEXORA_WINDOW_BACKEND"};
    command.insert(command.end(), extra.begin(), extra.end());
    command.insert(command.end(), argv.begin(), argv.end());
    return command;
}

/// An RGB picture file made by ffmpeg from samples, 8-bit (rgb24) or 16-bit (rgb48).
inline void ffmpeg_write(const std::string& file, int width, int height, int depth, const std::vector<uint16_t>& rgb)
{
    std::string raw;
    for (const uint16_t v : rgb) {
        raw += char(v & 0xFF);
        if (depth == 16)
            raw += char(v >> 8);
    }
    ASSERT_EQ(vexora_test::run_program({"ffmpeg", "-v", "error", "-y", "-f", "rawvideo", "-pix_fmt",
                                        depth == 16 ? "rgb48le" : "rgb24", "-s",
                                        std::to_string(width) + "x" + std::to_string(height), "-i", "-", file},
                                       nullptr, raw),
              0);
}

/// The RGB samples of a picture file as ffmpeg decodes it, through `filter` when one is given.
inline std::vector<uint16_t> ffmpeg_read(const std::string& file, int depth, const std::string& filter = {})
{
    std::vector<std::string> argv = {"ffmpeg", "-v", "error", "-i", file};
    if (!filter.empty())
        argv.insert(argv.end(), {"-vf", filter});
    argv.insert(argv.end(), {"-f", "rawvideo", "-pix_fmt", depth == 16 ? "rgb48le" : "rgb24", "-"});
    std::string raw;
    EXPECT_EQ(vexora_test::run_program(argv, &raw), 0) << file;
    std::vector<uint16_t> samples(depth == 16 ? raw.size() / 2 : raw.size());
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = depth == 16 ? uint16_t(uint8_t(raw[2 * i]) | uint8_t(raw[2 * i + 1]) << 8) : uint8_t(raw[i]);
    return samples;
}

/// Every colour on a grid of 52 steps a channel (52² × 52 pixels); at 16 bits with low bits of their own.
inline std::vector<uint16_t> colour_grid(int depth)
{
    std::vector<uint16_t> rgb;
    for (int b = 0; b < 52; ++b)
        for (int r = 0; r < 52; ++r)
            for (int g = 0; g < 52; ++g)
                for (const int v : {r, g, b})
                    rgb.push_back(depth == 16 ? uint16_t(v * 5 * 257 + (r + g + b) % 7 * 13) : uint16_t(v * 5));
    return rgb;
}
inline constexpr int grid_width = 52 * 52, grid_height = 52;

/// Runs `host` (a program, its command and its module) on the colour grid at `depth` bits with the exported look's
/// preset, and expects the picture it writes to be the grid through ffmpeg's lut3d with the look's .cube, within
/// one step of 8 bits.
inline void expect_rendered_as_ffmpeg_renders(const std::vector<std::string>& host, int depth)
{
    const std::string dir = vexora_test::make_temp_dir("render");
    const exported_look look = export_look(dir);
    const std::vector<uint16_t> grid = colour_grid(depth);
    ffmpeg_write(dir + "/in.png", grid_width, grid_height, depth, grid);
    std::vector<std::string> argv = host;
    argv.insert(argv.end(), {"--image", dir + "/in.png", "--preset", look.preset, "--output", dir + "/out.png"});
    std::string output;
    ASSERT_EQ(vexora_test::run_program(argv, &output), 0) << output;
    EXPECT_NE(output.find("wrote " + dir + "/out.png\n"), std::string::npos) << output;

    std::string format;
    ASSERT_EQ(vexora_test::run_program({"identify", "-format", "%z", dir + "/out.png"}, &format), 0);
    EXPECT_EQ(format, std::to_string(depth)) << "the picture's own depth";
    const std::vector<uint16_t> ours = ffmpeg_read(dir + "/out.png", depth);
    const std::vector<uint16_t> theirs =
        ffmpeg_read(dir + "/in.png", depth, "lut3d=file=" + look.cube + ":interp=trilinear");
    ASSERT_EQ(ours.size(), grid.size());
    ASSERT_EQ(theirs.size(), grid.size());
    const int step = depth == 16 ? 257 : 1;
    int far = 0, changed = 0;
    for (size_t i = 0; i < grid.size(); ++i) {
        if (std::abs(int(ours[i]) - int(theirs[i])) > step && ++far <= 5)
            ADD_FAILURE() << "sample " << i << " (pixel " << i / 3 << "): ours " << ours[i] << ", ffmpeg " << theirs[i];
        changed += std::abs(int(ours[i]) - int(grid[i])) > step;
    }
    EXPECT_EQ(far, 0);
    EXPECT_GT(changed, int(grid.size()) / 10) << "the look changes the picture";
}

/// A one-colour RGB picture of `width` × `height` at 8 bits, written by ffmpeg.
inline void plain_picture(const std::string& file, int width, int height, uint16_t r, uint16_t g, uint16_t b)
{
    std::vector<uint16_t> rgb;
    for (int i = 0; i < width * height; ++i)
        rgb.insert(rgb.end(), {r, g, b});
    ffmpeg_write(file, width, height, 8, rgb);
}

/// What a session of the editor in a real window gave.
struct dialog_result {
    int exit_code = -1;
    std::string output;       ///< the program's standard output
    std::vector<uint8_t> rgb; ///< the editor window as last shot before it was closed: R, G, B per pixel
    int width = 0, height = 0;
};

/// Runs `argv`, a host program that opens the plug-in's editor, on an Xvfb of its own. Once the window shows and
/// two shots of it in a row are the same, the last shot is kept and the window is closed, as a window manager
/// closes a window the user is done with; then the program's end is awaited.
inline dialog_result run_dialog(const std::vector<std::string>& argv)
{
    dialog_result result;
    const vexora_test::xvfb_display server(1920, 1080);
    EXPECT_TRUE(server.ok()) << "Xvfb is missing (tools/install-deps.sh installs it)";
    if (!server.ok())
        return result;
    auto program = std::async(std::launch::async, [&] {
        std::string output;
        const int code = vexora_test::run_program(
            with_environment({"DISPLAY=" + server.name(), "VEXORA_WINDOW_BACKEND=xcb", "ASAN_OPTIONS=detect_leaks=0"},
                             argv),
            &output);
        return std::pair{code, output};
    });
    const auto x = [&](std::vector<std::string> command, std::string* out = nullptr) {
        command.insert(command.begin(), {"env", "DISPLAY=" + server.name()});
        return vexora_test::run_program(command, out);
    };
    std::string id, shot, last;
    const std::string file = vexora_test::make_temp_dir("shot") + "/window.rgb";
    for (int attempt = 0; attempt < 150; ++attempt) {
        if (program.wait_for(std::chrono::milliseconds(200)) == std::future_status::ready)
            break;
        if (id.empty()) {
            std::string found;
            if (x({"xdotool", "search", "--name", "^Orvane - Vexora$"}, &found) == 0)
                id = found.substr(0, found.find('\n'));
            continue;
        }
        std::string size;
        if (x({"xdotool", "getwindowgeometry", "--shell", id}, &size) != 0 ||
            x({"import", "-window", id, "-depth", "8", "rgb:" + file}) != 0)
            continue;
        shot = vexora_test::read_file(file);
        if (!shot.empty() && shot == last) {
            result.width = std::atoi(size.substr(size.find("WIDTH=") + 6).c_str());
            result.height = std::atoi(size.substr(size.find("HEIGHT=") + 7).c_str());
            result.rgb.assign(shot.begin(), shot.end());
            break;
        }
        last = shot;
    }
    if (!id.empty())
        x({"xdotool", "windowclose", id});
    const auto [code, output] = program.get();
    result.exit_code = code;
    result.output = output;
    return result;
}

} // namespace host_test
