#pragma once
// Shared by the Qt benchmarks: the one application object of the process, and the 24-megapixel pictures the
// loading benchmarks read.
#include "bench_support.h"

#include <QTemporaryDir>

#include <string>

namespace vexora_bench {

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

} // namespace vexora_bench
