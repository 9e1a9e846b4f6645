// The LUT document reader (.ovlut), through a file as the program reads one.
#include "fuzz_support.h"

#include "ov/exception.h"
#include "ov/lut_document.h"

#include <new>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString file = QString::fromStdString(fuzz::input_file(data, size, "input.ovlut"));
    ov::lut_float table;
    try {
        ov::load_ovlut(table, file);
    } catch (const ov::exception&) {
    } catch (const std::bad_alloc&) {
    }
    return 0;
}
