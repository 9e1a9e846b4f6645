#include "display_lut.h"

#include "ov/timer.h"

#include <iostream>

void set_identity_display_lut(uint32_t* table)
{
    for (int64_t i = 0; i < display_lut_entries; ++i)
        table[i] = 0xFF000000u + uint32_t(i);
}

void update_icc_lut(uint32_t* table, cmsHTRANSFORM transform, const char* label)
{
    ov::timer timer(label);
    set_identity_display_lut(table);
    // The table holds 8-bit BGRA pixels; a transform for other pixels would read and write it wrongly. (Little
    // CMS marks an optimised output format with a flag of its own.)
    const cmsUInt32Number layout = ~cmsUInt32Number(OPTIMIZED_SH(1));
    if (transform == nullptr || (cmsGetTransformInputFormat(transform) & layout) != TYPE_BGRA_8 ||
        (cmsGetTransformOutputFormat(transform) & layout) != TYPE_BGRA_8) {
        std::cerr << "apply_icc_profile" << " No icc_profile_transform" << std::endl;
        return;
    }
    const cmsUInt32Number row_bytes = display_lut_side * 4;
    cmsDoTransformLineStride(transform, table, table, display_lut_side, display_lut_side, row_bytes, row_bytes, 0, 0);
}
