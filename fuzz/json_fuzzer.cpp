// The JSON text reader, which takes .ovlut documents, .vxpr presets and the legacy presets setting: any bytes
// give a value, and what it gives can be written out again.
#include "ov/json.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const ov::json::value document = ov::json::parse(std::string(reinterpret_cast<const char*>(data), size));
    document.to_json(true, 0, "%f");
    return 0;
}
