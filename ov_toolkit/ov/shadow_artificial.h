#pragma once

#include "ov/pixel.h"

namespace ov {

/// Adds a soft black shadow around and mainly below the covered shape of a four-byte image, in place: the
/// alpha plane is blurred (radius `shadow_blur` · L, L the longer side), scaled by `strength` and blurred again,
/// then cut away where a copy of the shape raised by `mask_offset` · L rows (negative lowers it), widened
/// sideways by `mask_spread` · L and softened by `mask_blur` · L lies; the colour is premultiplied by alpha and
/// what remains of the shadow is added to alpha. Lengths are the products' integer parts, radii at most L and
/// the offset within ± the height; NaN counts as 0. A strength that is not above 0 changes nothing. Prints the
/// reports of its three timers. The SSE2 and AVX2 variants may differ by one in single bytes. Calling thread
/// blocks; two calls may run at once on different images.
void shadow_artificial_sse2(image_access<pixel_argb> image, float strength, float shadow_blur, float mask_blur,
                            float mask_offset, float mask_spread);
void shadow_artificial_avx2(image_access<pixel_argb> image, float strength, float shadow_blur, float mask_blur,
                            float mask_offset, float mask_spread);

} // namespace ov
