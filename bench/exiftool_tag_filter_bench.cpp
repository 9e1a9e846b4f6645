#include "ov/exiftool.h"

#include <benchmark/benchmark.h>

namespace {

// A camera JPEG's map: a few hundred tags, about half of them in the never-written table.
exif_tag_map camera_tags()
{
    exif_tag_map tags;
    for (int i = 0; i < 200; ++i)
        tags.insert(QStringLiteral("MakerTag%1").arg(i), QStringLiteral("value %1").arg(i));
    for (const char* name : {"ExifToolVersion", "FileSize", "FileType", "MIMEType", "ImageSize", "Megapixels",
                             "Orientation", "Artist", "Copyright", "FileModifyDate", "Compression", "LookName"})
        tags.insert(QString::fromLatin1(name), QStringLiteral("x"));
    return tags;
}

// Once per saved image, on the GUI thread.
void filter_for_writing(benchmark::State& state)
{
    const exif_tag_map tags = camera_tags();
    for (auto _ : state)
        benchmark::DoNotOptimize(ov::exiftool::filter_tags_for_writing(tags, false));
}
BENCHMARK(filter_for_writing)->Unit(benchmark::kMicrosecond);

} // namespace
