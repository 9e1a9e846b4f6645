/*
 * Turns an image by an angle in degrees into a new image of the same width and height. The calling
 * thread settles everything the stripes share (the source rows, the target rows, the angle and the
 * kernel) in a plain job, and image_threaded_process then has bands of result rows filled by the
 * AVX2 or SSE2 kernel.
 */
#include "ov/image_rotation.h"

#include "ov/image_kind_name.h"
#include "ov/image_threaded_process.h"
#include "ov/simd_support.h"
#include "ov/timer.h"

#include <cmath>

namespace ov {

template <typename Impl>
image_unified<Impl> image_unified<Impl>::rotated(float degrees, bool bilinear) const
{
    const int w = pixel_width();
    const int h = pixel_height();
    timer watch(image_operation_text<Impl>("rotated(float, bool) const"), true,
                uint64_t(std::max(w, 0)) * uint64_t(std::max(h, 0)) * uint64_t(std::max(this->bytes_per_pixel(), 0)));
    // No turn means a plain copy, with no conversion or resampling.
    if (degrees == 0.0f)
        return *this;
    if (!std::isfinite(degrees))
        throw exception("ERROR: rotated: the angle is not a finite number of degrees.");
    if constexpr (std::is_same_v<Impl, image_freeimage>) {
        // The pixel accessor's own check, made here before any stripe reads a bitmap of another depth.
        if (this->bitmap != nullptr && this->bytes_per_pixel() != 4)
            (void)this->get(0, 0);
    }
    // For example, 90 degrees become about 1.5708.
    const float radians = float(double(degrees / 180.0f) * 3.141592653589793);

    // A crossbreed image made from a QImage of another format is turned as its ARGB32 conversion.
    image_unified converted;
    // Points at this image or at converted, which is declared outside the branch so that its
    // pixels live until the stripes are done.
    const image_unified* source = this;
    if constexpr (std::is_same_v<Impl, image_crossbreed>) {
        if (!this->isNull() && this->depth() != 32) {
            converted = image_unified(this->convertToFormat(QImage::Format_ARGB32));
            source = &converted;
        }
    }
    image_unified result(w, h, false);
    const pixel_rows from = source->readable_rows();
    const pixel_rows to = result.writable_rows();
    if (from.first == nullptr || to.first == nullptr)
        return result;
    // Captured by value below; the row pointers in it stay valid because source and result outlive
    // the call.
    const rotation_job job{from.first, from.stride, to.first, to.stride, w, h, radians, bilinear};
    // Asked once, so all bands of a picture use the same kernel and round alike.
    const bool avx2 = use_avx2();
    image_threaded_process<Impl>(result, result.rect(), [job, avx2](image_unified&, const QRect& band) {
        if (avx2)
            rotated_avx2<Impl>(job, band.top(), band.bottom());
        else
            rotated_sse2<Impl>(job, band.top(), band.bottom());
    });
    return result;
}

template image_unified<image_simple<1>> image_unified<image_simple<1>>::rotated(float, bool) const;
template image_unified<image_simple<3>> image_unified<image_simple<3>>::rotated(float, bool) const;
template image_unified<image_simple<4>> image_unified<image_simple<4>>::rotated(float, bool) const;
template image_unified<image_freeimage> image_unified<image_freeimage>::rotated(float, bool) const;
template image_unified<image_crossbreed> image_unified<image_crossbreed>::rotated(float, bool) const;

} // namespace ov
