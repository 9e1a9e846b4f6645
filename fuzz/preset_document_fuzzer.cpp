// The program's preset document (.vxpr files, the legacy presets setting and undo entries): its text read as
// the preset store does, then taken apart into elements.
#include "preset_document.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const ov::json::value document = ov::json::parse(std::string(reinterpret_cast<const char*>(data), size));
    read_preset_document(document);
    return 0;
}
