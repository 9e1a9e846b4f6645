/*
 * Fills the displayed image from a picture in parallel stripes, each of which finds its part of
 * the source by pixel index and writes only its own range.
 */
#include "display_copy.h"

#include "ov/image_threaded_process.h"

#include <algorithm>

void copy_through_display_lut(ov::image_unified<ov::image_crossbreed>& displayed, const QImage& picture,
                              const uint32_t* display_lut)
{
    // Both are 32-bit pictures of one size, whose rows have no padding: a pixel has the same index in each.
    const auto* source = reinterpret_cast<const uint32_t*>(picture.constBits());
    ov::image_threaded_process<ov::image_crossbreed>(
        displayed, [source, display_lut](ov::image_unified<ov::image_crossbreed>&,
                                         ov::unified_pixel_iterator<ov::image_crossbreed> begin,
                                         ov::unified_pixel_iterator<ov::image_crossbreed> end, uint32_t) {
            auto* out = reinterpret_cast<uint32_t*>(&begin.as<ov::pixel_argb>());
            const uint32_t* in = source + begin.index();
            const int64_t count = end.index() - begin.index();
            // Without a table the words are copied whole, alpha included.
            if (display_lut == nullptr) {
                std::copy(in, in + count, out);
                return;
            }
            // The mask drops alpha so that the index stays within the 2²⁴ entries: 0x80102030
            // reads entry 0x102030 and puts 0x80 back on top.
            for (int64_t i = 0; i < count; ++i)
                out[i] = (display_lut[in[i] & 0xFFFFFFu] & 0xFFFFFFu) | (in[i] & 0xFF000000u);
        });
}
