// The .3dl reader, through a file as the program reads one.
#include "fuzz_support.h"

#include "ov/exception.h"
#include "ov/lut_3dl.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString file = QString::fromStdString(fuzz::input_file(data, size, "input.3dl"));
    ov::lut_float table;
    try {
        ov::read_3dl(table, file);
    } catch (const ov::exception&) {
    }
    return 0;
}
