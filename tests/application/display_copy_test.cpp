#include "display_copy.h"

#include "ov/named_registry.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Every pixel goes through the table by its RGB with its own alpha kept, or is copied as it is without one,
// whatever the number of stripes (more than the picture has rows included).
TEST(display_copy, maps_every_pixel_and_keeps_alpha)
{
    std::vector<uint32_t> table(size_t(1) << 24);
    for (size_t i = 0; i < table.size(); ++i)
        table[i] = 0x5A000000u | uint32_t(0xFFFFFF - i);
    for (int stripes : {1, 3, 64}) {
        ov::set_named_int("custom_core_count", stripes);
        for (QSize size : {QSize(1, 1), QSize(7, 5), QSize(33, 70)}) {
            QImage picture(size, QImage::Format_ARGB32);
            for (int y = 0; y < size.height(); ++y)
                for (int x = 0; x < size.width(); ++x)
                    picture.setPixel(x, y, qRgba(x * 7, y * 3, 200 - x, 255 - (x + y) % 256));
            ov::image_unified<ov::image_crossbreed> displayed(size.width(), size.height(), false);
            copy_through_display_lut(displayed, picture, table.data());
            for (int y = 0; y < size.height(); ++y)
                for (int x = 0; x < size.width(); ++x) {
                    const QRgb in = picture.pixel(x, y);
                    ASSERT_EQ(displayed.pixel(x, y), (in & 0xFF000000u) | (0xFFFFFFu - (in & 0xFFFFFFu)))
                        << stripes << " " << x << "," << y;
                }
            copy_through_display_lut(displayed, picture, nullptr);
            EXPECT_EQ(static_cast<const QImage&>(displayed), picture) << stripes;
        }
    }
    ov::erase_named_int("custom_core_count");
}

} // namespace
