// The program's camera RAW load (flags 0x140: AHD, FBDD level 2, wavelet threshold 150, 16-bit linear) of a
// generated 24-megapixel DNG, beside LibRaw's own dcraw_emu with the same options.
#include "ov/image_freeimage.h"
#include "ov/raw_loader.h"

#include "bench_support.h"

#include <QTemporaryDir>

#include <fstream>
#include <iterator>

namespace {

struct raw_file {
    QTemporaryDir folder;
    std::string path;
    std::string bytes;

    raw_file()
    {
        const std::string dir = folder.path().toStdString();
        vexora_bench::run_program({"/usr/bin/python3", std::string(VEXORA_SOURCE_DIR) +
                                                            "/tests/ov_toolkit/ov/make_raw_fixtures.py",
                                   dir, "6000", "4000"});
        path = dir + "/cfa.dng";
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
};

const raw_file& dng()
{
    static const raw_file file;
    return file;
}

void BM_raw_program_flags_load(benchmark::State& state)
{
    ov::freeimage_init();
    std::string bytes = dng().bytes;
    for (auto _ : state) {
        FIMEMORY* memory = FreeImage_OpenMemory(reinterpret_cast<BYTE*>(bytes.data()), DWORD(bytes.size()));
        FIBITMAP* bitmap = FreeImage_LoadFromMemory(ov::raw_loader_format(), memory, ov::raw_program_flags);
        FreeImage_CloseMemory(memory);
        if (bitmap == nullptr)
            state.SkipWithError("the DNG did not decode");
        FreeImage_Unload(bitmap);
    }
    state.SetItemsProcessed(state.iterations() * 6000 * 4000);
}
BENCHMARK(BM_raw_program_flags_load)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same decode by LibRaw's program; it also writes its 144 MB TIFF, which the loader does not.
void BM_dcraw_emu_same_options(benchmark::State& state)
{
    const std::string path = dng().path;
    for (auto _ : state) {
        if (!vexora_bench::run_program(
                {"dcraw_emu", "-4", "-T", "-q", "3", "-w", "-a", "-n", "150", "-fbdd", "2", path}))
            state.SkipWithError("dcraw_emu failed (is libraw-bin installed?)");
    }
    state.SetItemsProcessed(state.iterations() * 6000 * 4000);
}
BENCHMARK(BM_dcraw_emu_same_options)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
