#include "display_lut.h"

#include "memory/huge_pages.h"
#include "ov/image_simple.h"
#include "ov/image_threaded_process.h"
#include "ov/timer.h"

#include <iostream>

namespace {

void set_identity_row(uint32_t* line, int row)
{
    const uint32_t first = 0xFF000000u + uint32_t(row) * uint32_t(display_lut_side);
    for (int x = 0; x < display_lut_side; ++x)
        line[x] = first + uint32_t(x);
}

} // namespace

void set_identity_display_lut(uint32_t* table)
{
    for (int row = 0; row < display_lut_side; ++row)
        set_identity_row(table + int64_t(row) * display_lut_side, row);
}

namespace {

// The table is 8-bit BGRA pixels; a transform for other pixels would read and write it wrongly. (Little CMS marks
// an optimised output format with a flag of its own.)
bool serves_the_table(cmsHTRANSFORM transform)
{
    const cmsUInt32Number layout = ~cmsUInt32Number(OPTIMIZED_SH(1));
    return transform != nullptr && (cmsGetTransformInputFormat(transform) & layout) == TYPE_BGRA_8 &&
           (cmsGetTransformOutputFormat(transform) & layout) == TYPE_BGRA_8;
}

void say_no_transform()
{
    std::cerr << "apply_icc_profile" << " No icc_profile_transform" << std::endl;
}

// The identity's rows run through the transform, in bands on every core: each row is made and transformed while
// it is in the cache, and a fresh table's first writes are spread over the cores. The same per-pixel results as
// one transform of the whole identity picture.
void transform_identity(uint32_t* table, cmsHTRANSFORM transform)
{
    // The band helper wants an image for its pool; the bands write the table only.
    ov::image_unified<ov::image_simple<1>> no_image;
    ov::image_threaded_process<ov::image_simple<1>>(
        no_image, QRect(0, 0, 1, display_lut_side), [table, transform](auto&, const QRect& band) {
            for (int row = band.top(); row <= band.bottom(); ++row) {
                uint32_t* line = table + int64_t(row) * display_lut_side;
                set_identity_row(line, row);
                cmsDoTransform(transform, line, line, display_lut_side);
            }
        });
}

} // namespace

void update_icc_lut(uint32_t* table, cmsHTRANSFORM transform, const char* label)
{
    ov::timer timer(label);
    if (!serves_the_table(transform)) {
        set_identity_display_lut(table);
        say_no_transform();
        return;
    }
    transform_identity(table, transform);
}

display_lut_table make_display_lut()
{
    // A 64 MiB table first written in 4 KiB pages costs tens of milliseconds.
    return display_lut_table(
        static_cast<uint32_t*>(huge_pages::allocate(size_t(display_lut_entries) * sizeof(uint32_t))));
}

void update_display_lut(display_lut_table& table, cmsHTRANSFORM transform, const char* label)
{
    ov::timer timer(label);
    if (serves_the_table(transform) && !table)
        table = make_display_lut();
    if (!serves_the_table(transform) || !table) {
        table.reset();
        say_no_transform();
        return;
    }
    transform_identity(table.get(), transform);
}
