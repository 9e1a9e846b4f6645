/*
 * Prepares what the benchmarks share: one offscreen QApplication and a set of generated picture
 * files, each built on first request and reused afterwards. The pictures are a JPEG and a 16-bit
 * TIFF of synthetic patterns, each with a copy made to differ in its orientation tag.
 */
#include "bench_application.h"

#include "ov/exiftool.h"
#include "ov/image_freeimage.h"

#include <QApplication>

#include <cstdlib>

namespace vexora_bench {

void ensure_application()
{
    // QApplication keeps using argc and argv after construction, so they must outlive it.
    static int argc = 1;
    static char name[] = "vexora_bench";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        // Set before the constructor, which picks the platform plugin; the 1 overrides a value
        // already in the environment.
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        auto* created = new QApplication(argc, argv);
        std::atexit([] { ov::exiftool::shutdown(); });
        return created;
    }();
    (void)app;
}

load_files::load_files()
{
    const std::string dir = folder.path().toStdString();
    jpeg = dir + "/camera.jpg";
    tiff16 = dir + "/scan16.tif";
    jpeg_turned = dir + "/camera_turned.jpg";
    tiff16_turned = dir + "/scan16_turned.tif";

    const int width = picture_width;
    const int height = picture_height;
    FIBITMAP* rgb8 = FreeImage_Allocate(width, height, 24);
    FIBITMAP* rgb16 = FreeImage_AllocateT(FIT_RGB16, width, height, 48);
    for (int y = 0; y < height; ++y) {
        BYTE* line = FreeImage_GetScanLine(rgb8, y);
        auto* words = reinterpret_cast<FIRGB16*>(FreeImage_GetScanLine(rgb16, y));
        for (int x = 0; x < width; ++x) {
            line[3 * x + FI_RGBA_RED] = BYTE(x * 255 / width);
            line[3 * x + FI_RGBA_GREEN] = BYTE(y * 255 / height);
            line[3 * x + FI_RGBA_BLUE] = BYTE((x ^ y) & 0xFF);
            words[x] = {WORD(x * 65535 / width), WORD(y * 65535 / height), WORD((x * 7 + y * 13) & 0xFFFF)};
        }
    }
    FreeImage_Save(FIF_JPEG, rgb8, jpeg.c_str(), 90);
    FreeImage_Save(FIF_TIFF, rgb16, tiff16.c_str(), TIFF_NONE);
    FreeImage_Unload(rgb8);
    FreeImage_Unload(rgb16);
    // The # passes 6 as the raw tag value, a quarter turn; -o writes a new file and leaves the
    // source as it was.
    run_program({"exiftool", "-q", "-Orientation#=6", "-o", jpeg_turned, jpeg});
    run_program({"exiftool", "-q", "-Orientation#=6", "-o", tiff16_turned, tiff16});
}

const load_files& files()
{
    // Must precede the static, whose constructor already calls FreeImage.
    ov::freeimage_init();
    static const load_files made;
    return made;
}

} // namespace vexora_bench
