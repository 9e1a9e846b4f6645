// The camera RAW loader over a stream in memory, as the program loads a RAW file: the header first, then,
// for a picture that can be held, the pixels. The first byte picks the load flags, so the preview, the 8-bit,
// half-size and unprocessed paths are reached as well as the program's own.
#include "ov/image_freeimage.h"
#include "ov/out_of_memory.h"
#include "ov/raw_loader.h"

#include <FreeImage.h>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const int flag_choices[] = {ov::raw_program_flags, ov::raw_preview, ov::raw_display | ov::raw_half_size,
                                       ov::raw_unprocessed};
    if (size < 1)
        return 0;
    const int flags = flag_choices[data[0] % 4];
    FIMEMORY* stream = FreeImage_OpenMemory(const_cast<BYTE*>(data + 1), DWORD(size - 1));
    const FREE_IMAGE_FORMAT format = ov::raw_loader_format();
    if (FIBITMAP* header = FreeImage_LoadFromMemory(format, stream, flags | FIF_LOAD_NOPIXELS)) {
        const bool fits = ov::image_fits_in_memory(FreeImage_GetWidth(header), FreeImage_GetHeight(header), 6 + 8);
        FreeImage_Unload(header);
        FreeImage_SeekMemory(stream, 0, SEEK_SET);
        if (fits)
            FreeImage_Unload(FreeImage_LoadFromMemory(format, stream, flags));
    }
    FreeImage_CloseMemory(stream);
    return 0;
}
