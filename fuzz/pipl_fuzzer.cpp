// The PiPL reader of the simulated hosts, with the properties they pick out.
#include "pipl_reader.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const pipl::property_list list = pipl::read_properties(data, size);
    for (const pipl::property& p : list.properties) {
        pipl::zero_terminated(p.data);
        if (p.data.size() >= 14) {
            pipl::le16(p.data.data() + 12);
            pipl::zero_terminated(p.data, 14);
        }
    }
    return 0;
}
