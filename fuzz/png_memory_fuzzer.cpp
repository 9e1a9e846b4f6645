// A PNG held in memory (the LUT document's full table, pasted pictures), decoded into a four-byte store.
#include "ov/image_simple.h"
#include "ov/image_unified.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ov::image_unified<ov::image_simple<4>> image;
    image.load_png_from_memory(data, size);
    return 0;
}
