// The packet's byte form: any bytes are read or refused, and what was read writes back to bytes that read the
// same again.
#include "ov/exception.h"
#include "ov/packet.h"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ov::packet packet;
    try {
        packet.from_bytes(std::string(reinterpret_cast<const char*>(data), size));
    } catch (const ov::exception&) {
        return 0;
    }
    packet.to_string(true, false);
    for (const bool element_wise : {false, true}) {
        const std::string bytes = packet.to_bytes(element_wise);
        ov::packet again(bytes);
        if (again.to_bytes(element_wise) != bytes)
            std::abort();
    }
    return 0;
}
