#pragma once
// Shared by the benchmarks: the one application object of the process and the 24-megapixel pictures the
// loading benchmarks read.

#include <QTemporaryDir>

#include <iostream>
#include <sstream>
#include <string>

namespace vexora_bench {

constexpr int picture_width = 6000;
constexpr int picture_height = 4000;

/// Makes the process's QApplication once, on the offscreen platform, so widget benchmarks and the ExifTool
/// bridge (which needs an application and its thread) can share it; the bridge is stopped at exit, before the
/// application goes.
void ensure_application();

/// A 24-megapixel camera-like JPEG and a 16-bit TIFF, each also as a copy whose Orientation asks for a
/// quarter turn; made once in a temporary folder that lives as long as the process.
struct load_files {
    QTemporaryDir folder;
    std::string jpeg, jpeg_turned, tiff16, tiff16_turned;
    load_files();
};
const load_files& files();

/// Swallows std::cout and std::cerr while it lives (the loaders' log lines).
class quiet_output {
public:
    quiet_output() : out(std::cout.rdbuf(sink.rdbuf())), err(std::cerr.rdbuf(sink.rdbuf())) {}
    ~quiet_output()
    {
        std::cout.rdbuf(out);
        std::cerr.rdbuf(err);
    }
    quiet_output(const quiet_output&) = delete;
    quiet_output& operator=(const quiet_output&) = delete;

private:
    std::ostringstream sink;
    std::streambuf* out;
    std::streambuf* err;
};

} // namespace vexora_bench
